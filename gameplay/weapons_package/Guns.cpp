/*
 * Drives a gun from input: Update handles aim, reload, fire, grenade and melee in that order, and
 * a reload ends the frame early. Kinds differ in their constructor numbers and in overrides of
 * Shoot or ReadyToShoot, while FireFrom is the shared path to launcher, sound, flash and recoil.
 * The magazine belongs to the gun; the reserve is the weaponselector's entry for the current gun
 * or, without a selector, ownReserve_. A negative reserve is unlimited. The selector's "doRetract"
 * and "doNormal" messages switch the gun's input off and on.
 */
#include "gameplay/weapons_package/Guns.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/Statics.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/weapons/weaponselector.h"
#include "gameplay/weapons_package/CameraRotator.h"
#include "gameplay/weapons_package/WeaponLauncher.h"

namespace {
void PlayOnce(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& clip) {
    if (source && clip && source->isActiveAndEnabled()) source->PlayOneShot(clip);
}
}  // namespace

// ---------------------------------------------------------------- Gun

void Gun::Awake() {
    // The gun object stays active during the selector's wait, so this flag is what stops it firing
    // while it is put away.
    OnMessage("doRetract", [this](const engine::MessageArg&) {
        retracted = true;
        SetAiming(false);
    });
    OnMessage("doNormal", [this](const engine::MessageArg&) { retracted = false; });
}

void Gun::Start() {
    ammo = magazineSize;
    rotator_ = GetComponentInParent<CameraRotator>();
    if (aimCamera) normalFieldOfView_ = aimCamera->fieldOfView;
    // The selector adds the amount to whichever gun is current, so this must run while this gun is
    // the current one.
    if (weaponselector* sel = weaponselector::instance())
        sel->InitCurrentWeaponAmmo(reserveAmmo);
    else
        ownReserve_ = reserveAmmo;
}

void Gun::OnDisable() {
    // Update returns early while this is set, so a gun put away in mid-reload would otherwise stay
    // locked if its routine never finished.
    reloading = false;
    SetAiming(false);
}

int32_t* Gun::ReserveSlot() const {
    if (weaponselector* sel = weaponselector::instance()) return sel->CurrentReserve();
    return &ownReserve_;
}

int32_t Gun::Reserve() const {
    const int32_t* slot = ReserveSlot();
    // No slot counts as an empty reserve, so no reload starts.
    return slot ? *slot : 0;
}

bool Gun::WantsToFire() const {
    const auto& in = engine().input();
    return in.GetButton(Statics::attackInput) || in.GetAxis(Statics::attackInput) > 0.1f ||
           GameManager::Instance().isFire;
}

void Gun::Update() {
    weaponselector* sel = weaponselector::instance();
    // Published before the early returns, so the counter stays right while retracted or reloading.
    if (sel) sel->currentammo = ammo;
    if (retracted) return;
    const auto& in = engine().input();
    const float now = engine().time().time();

    SetAiming(canAim && in.GetButton("Aim"));
    if (reloading) return;
    // Testing for not zero, rather than above zero, lets an unlimited reserve of -1 reload.
    if (in.GetButtonDown("Reload") && ammo < magazineSize && Reserve() != 0) {
        StartCoroutine(Reload());
        return;
    }
    const bool fire = WantsToFire();
    // ReadyToShoot stands first so that it also runs when fire is false: Minigun resets its spin
    // there.
    if (ReadyToShoot(fire) && fire && now >= nextFire) {
        if (ammo > 0) {
            Shoot();
            --ammo;
            nextFire = now + fireRate;
            if (sel) sel->currentammo = ammo;
        } else if (Reserve() != 0) {
            StartCoroutine(Reload());
            return;
        }
    }
    // The count and the time of the last throw live in the selector, so changing guns does not
    // shorten the one-second gap.
    if (in.GetButtonDown("ThrowGrenade") && sel && sel->grenade >= 1 && now > sel->lastGrenade + 1) {
        ThrowGrenade();
        sel->grenade -= 1;
        sel->lastGrenade = now;
    }
    if (in.GetButtonDown("Melee") && now >= nextMelee) {
        Melee();
        nextMelee = now + meleeRate;
    }
}

void Gun::Shoot() {
    FireFrom(launcher);
}

void Gun::FireFrom(WeaponLauncher* l, int pellets) {
    // Every pellet is a launcher shot of its own with the full damage value; sound, flash and
    // recoil happen once per call.
    if (l)
        for (int i = 0; i < pellets; ++i) l->Shoot(CurrentSpread(), damage);
    PlayOnce(audioSource, fireSound);
    if (muzzleFlash) {
        muzzleFlash->SetActive(true);
        Invoke("HideFlash", 0.05f, [this] { muzzleFlash->SetActive(false); });
    }
    if (rotator_) rotator_->Kick(recoil);
}

engine::Routine Gun::Reload() {
    reloading = true;
    PlayOnce(audioSource, reloadSound);
    co_await engine::WaitForSeconds(reloadTime);
    reloading = false;
    // Looked up after the wait, so no pointer into the selector's list is held across it.
    int32_t* reserve = ReserveSlot();
    if (!reserve) co_return;
    const int32_t wanted = magazineSize - ammo;
    // With 12 of 30 rounds left, 18 are wanted: a reserve of 10 gives 10 and drops to 0, while -1
    // gives all 18 and stays -1.
    const int32_t taken = *reserve < 0 ? wanted : std::min(wanted, *reserve);
    ammo += taken;
    if (*reserve >= 0) *reserve -= taken;
}

void Gun::SetAiming(bool on) {
    // Update calls this every frame; only a real change reaches the selector and the camera.
    if (on == aiming) return;
    aiming = on;
    if (weaponselector* sel = weaponselector::instance()) sel->showAIM(on);
    if (aimCamera) aimCamera->fieldOfView = on ? aimFieldOfView : normalFieldOfView_;
}

void Gun::ThrowGrenade() {
    if (!grenadeTemplate) return;
    const engine::Transform& from = launcher ? launcher->transform() : transform();
    engine::GameObject* g = engine().Instantiate(*grenadeTemplate, from.position(), from.rotation());
    // A quarter of the force is added upward for an arc: a throwForce of 12 gives 12 ahead and 3
    // up.
    if (auto* body = g ? g->GetComponent<engine::Rigidbody>() : nullptr)
        body->velocity(from.forward() * throwForce + engine::kUp * (throwForce * 0.25f));
}

void Gun::Melee() {
    const engine::Transform& from = launcher ? launcher->transform() : transform();
    // The topmost parent stands for the whole player, so the swing passes over the player's own
    // colliders and strikes the first other object only.
    engine::GameObject* self = &transform().root()->gameObject();
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(
             from.position(), from.forward(), meleeRange, engine::Physics::DefaultRaycastLayers,
             engine::QueryTriggerInteraction::Ignore)) {
        engine::GameObject* target = hit.gameObject();
        if (!target || target->transform().IsChildOf(self->transform())) continue;
        target->SendMessage("ApplyDamage", meleeDamage);
        return;
    }
}

// ---------------------------------------------------------------- kinds

Rifle::Rifle() {
    // Seconds between shots: 0.12 allows about eight a second.
    fireRate = 0.12f;
    spread = 1.5f;
    magazineSize = 30;
    reserveAmmo = 120;
    damage = 25;
}

DualPistols::DualPistols() {
    fireRate = 0.2f;
    spread = 2.5f;
    magazineSize = 24;
    // Unlimited: each reload fills the magazine and takes nothing from the reserve.
    reserveAmmo = -1;
    damage = 18;
    canAim = false;
}

void DualPistols::Shoot() {
    // Flipped before the choice, so shots alternate; without a second launcher they all leave from
    // the first.
    left_ = !left_;
    FireFrom(left_ && secondLauncher ? secondLauncher : launcher);
}

Shotgun::Shotgun() {
    fireRate = 0.9f;
    spread = 6;
    aimSpread = 4;
    magazineSize = 6;
    reserveAmmo = 36;
    reloadTime = 2.5f;
    damage = 12;
    recoil = 4;
}

void Shotgun::Shoot() {
    FireFrom(launcher, pellets);
}

MachineGun::MachineGun() {
    fireRate = 0.08f;
    spread = 3;
    aimSpread = 1.5f;
    magazineSize = 100;
    reserveAmmo = 300;
    reloadTime = 3;
    damage = 22;
}

Minigun::Minigun() {
    fireRate = 0.05f;
    spread = 4;
    aimSpread = 3;
    magazineSize = 200;
    reserveAmmo = 600;
    reloadTime = 4;
    damage = 15;
    recoil = 0.5f;
}

bool Minigun::ReadyToShoot(bool fire) {
    // Spin builds up only while fire is held, and one frame without it starts again from 0. Update
    // does not get here while reloading or retracted, so the value is kept meanwhile.
    spin = fire ? spin + engine().time().deltaTime() : 0;
    return spin >= spinUpTime;
}

RocketLauncher::RocketLauncher() {
    fireRate = 1.2f;
    spread = 0;
    aimSpread = 0;
    // With fire held, the empty magazine is noticed once the 1.2-second delay ends, and the
    // 2.5-second reload follows: about 3.7 seconds between rockets.
    magazineSize = 1;
    reserveAmmo = 8;
    reloadTime = 2.5f;
    damage = 0;
    recoil = 5;
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(Gun) {
    type.Field("fireRate", &Gun::fireRate).Field("spread", &Gun::spread).Field("aimSpread", &Gun::aimSpread);
    type.Field("magazineSize", &Gun::magazineSize).Field("reserveAmmo", &Gun::reserveAmmo);
    type.Field("reloadTime", &Gun::reloadTime)
        .Field("damage", &Gun::damage)
        .Field("launcher", &Gun::launcher);
    type.Field("muzzleFlash", &Gun::muzzleFlash).Field("audioSource", &Gun::audioSource);
    type.Field("fireSound", &Gun::fireSound).Field("reloadSound", &Gun::reloadSound);
    type.Field("recoil", &Gun::recoil).Field("canAim", &Gun::canAim).Field("aimCamera", &Gun::aimCamera);
    type.Field("aimFieldOfView", &Gun::aimFieldOfView).Field("grenadeTemplate", &Gun::grenadeTemplate);
    type.Field("throwForce", &Gun::throwForce).Field("meleeDamage", &Gun::meleeDamage);
    type.Field("meleeRange", &Gun::meleeRange).Field("meleeRate", &Gun::meleeRate);
}

// The base entry brings in Gun's fields, so a kind lists only those it adds.
IRONVALE_COMPONENT(Rifle) {
    type.Base<Gun>();
}
IRONVALE_COMPONENT(DualPistols) {
    type.Base<Gun>();
    type.Field("secondLauncher", &DualPistols::secondLauncher);
}
IRONVALE_COMPONENT(Shotgun) {
    type.Base<Gun>();
    type.Field("pellets", &Shotgun::pellets);
}
IRONVALE_COMPONENT(MachineGun) {
    type.Base<Gun>();
}
IRONVALE_COMPONENT(Minigun) {
    type.Base<Gun>();
    type.Field("spinUpTime", &Minigun::spinUpTime);
}
IRONVALE_COMPONENT(RocketLauncher) {
    type.Base<Gun>();
}
