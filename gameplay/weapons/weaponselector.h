#pragma once
// The player's guns: one child object per gun, the gun in hand, switching with the guns' retract and
// ready messages, each gun's reserve ammunition, the inventory toggle, the 30-second picked gun and
// the HUD ammo and grenade counters.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"

namespace engine {
class AudioSource;
struct AudioClip;
class Text;
}  // namespace engine

class playercontroller;

class weaponselector : public engine::Component {
  public:
    static weaponselector* instance();

    // ---- scene-set
    std::vector<engine::Transform*> Weapons;
    std::vector<int32_t> WeaponsAmmo;  // reserve per gun; -1 unlimited
    int32_t grenade = 0;
    float selectInterval = 2;
    float nextselect = 2;
    engine::Text* ammotext = nullptr;
    engine::Text* grenadetext = nullptr;
    engine::GameObject* AIM = nullptr;
    engine::GameObject* AimBtn = nullptr;
    std::shared_ptr<engine::AudioClip> switchsound;
    engine::AudioSource* myaudio = nullptr;
    engine::AudioSource* myaudioSource = nullptr;

    // ---- run-time
    std::vector<bool> HaveWeapons;
    int32_t currentweapon = 0;
    int32_t currentammo = 10;
    int32_t previousWeapon = 0;
    int32_t weaponIndex = 0;
    int32_t lastWeapon = 0;
    int32_t oldAmmo = -1;
    int32_t oldTotalAmmo = -1;
    bool canswitch = false;
    bool inventoryOn = false;
    bool oldinventoryOn = false;
    bool isTimerStart = false;
    int32_t time = 0;
    float lastGrenade = 0;
    playercontroller* playercontrol = nullptr;

    // ---- called by the gun scripts
    void InitCurrentWeaponAmmo(int32_t amountAmmo);
    void UpdateCurrentWeaponAmmo(int32_t amountAmmo);
    void showAIM(bool show);
    // The current gun's reserve entry; null while the list does not cover it.
    int32_t* CurrentReserve();

    // ---- operations
    void NewGunUnlock();
    void selectPickedWeapons(int32_t index);
    void NextWeapons();
    void playSwithSound();
    // True when gun `index` (0-based) is owned in the saved progress.
    static bool IsOwned(int32_t index);

    // True while a switch routine is between its retract and its show.
    bool switching() const { return switch_.IsRunning(); }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine selectWeapon(int32_t index);
    engine::Routine ChangeWeapon2(int32_t next);
    engine::Routine HideWeapon(int32_t index);
    // One switch at a time: a new one replaces the one still waiting.
    void RunSwitch(engine::Routine r);
    void PickedGunTick();
    engine::GameObject* Gun(int32_t index) const;
    void Show(int32_t index, bool on) const;
    int32_t count() const { return static_cast<int32_t>(Weapons.size()); }

    engine::RoutineHandle switch_;
};
