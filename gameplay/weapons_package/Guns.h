#pragma once
// The gun scripts, one per kind. Each fires while "Fire1" is held (or its axis is above 0.1) or while
// the game's auto-fire flag is set, at its own rate and spread, from a magazine refilled by reloading
// from the reserve the weapon selector keeps for the gun in hand; it also throws grenades, strikes
// with melee and zooms while aiming. "doRetract" makes it stop firing until "doNormal".
#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/scenedata/registry.h"

namespace engine {
class AudioSource;
struct AudioClip;
class Camera;
}  // namespace engine

class CameraRotator;
class WeaponLauncher;

class Gun : public engine::Component {
  public:
    // ---- scene-set
    float fireRate = 0.12f;  // seconds between shots
    float spread = 2;        // degrees from the hip
    float aimSpread = 0.5f;  // degrees while aiming
    int32_t magazineSize = 30;
    int32_t reserveAmmo = 120;  // handed to the selector when the gun starts; -1 unlimited
    float reloadTime = 1.8f;
    int32_t damage = 25;  // per projectile; 0 keeps the projectile's own
    WeaponLauncher* launcher = nullptr;
    engine::GameObject* muzzleFlash = nullptr;
    engine::AudioSource* audioSource = nullptr;
    std::shared_ptr<engine::AudioClip> fireSound;
    std::shared_ptr<engine::AudioClip> reloadSound;
    float recoil = 1;  // degrees of camera kick per shot
    bool canAim = true;
    engine::Camera* aimCamera = nullptr;
    float aimFieldOfView = 40;
    engine::TemplateRef grenadeTemplate;
    float throwForce = 12;
    int32_t meleeDamage = 50;
    float meleeRange = 1.5f;
    float meleeRate = 0.8f;

    // ---- run-time
    int32_t ammo = 0;
    bool reloading = false;
    bool retracted = false;
    bool aiming = false;
    float nextFire = 0;
    float nextMelee = 0;

    // The gun's own fire test, or the auto-fire flag.
    bool WantsToFire() const;
    int32_t Reserve() const;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // One trigger pull: the projectiles and the effects.
    virtual void Shoot();
    // Kinds that need a wind-up before the first shot say no until it is done.
    virtual bool ReadyToShoot(bool /*fire*/) { return true; }
    void FireFrom(WeaponLauncher* l, int pellets = 1);
    float CurrentSpread() const { return aiming ? aimSpread : spread; }

  private:
    engine::Routine Reload();
    void SetAiming(bool on);
    void ThrowGrenade();
    void Melee();
    // The reserve lives with the selector when there is one; a gun without one keeps its own.
    int32_t* ReserveSlot() const;

    mutable int32_t ownReserve_ = 0;
    float normalFieldOfView_ = 60;
    CameraRotator* rotator_ = nullptr;
};

class Rifle : public Gun {
  public:
    Rifle();
};

// Two pistols fired in turn; no aiming.
class DualPistols : public Gun {
  public:
    DualPistols();
    WeaponLauncher* secondLauncher = nullptr;

  protected:
    void Shoot() override;

  private:
    bool left_ = false;
};

// A spread of pellets per shell.
class Shotgun : public Gun {
  public:
    Shotgun();
    int32_t pellets = 8;

  protected:
    void Shoot() override;
};

class MachineGun : public Gun {
  public:
    MachineGun();
};

// The barrels spin up while the trigger is held before the first round leaves.
class Minigun : public Gun {
  public:
    Minigun();
    float spinUpTime = 0.5f;
    float spin = 0;

  protected:
    bool ReadyToShoot(bool fire) override;
};

class RocketLauncher : public Gun {
  public:
    RocketLauncher();
};
