/*
 * Creates one projectile at this object's position, turns it at random within the spread and fills
 * in its damage data before it starts.
 */
#include "gameplay/weapons_package/WeaponLauncher.h"

#include "engine/batch.h"
#include "engine/engine.h"
#include "gameplay/weapons_package/DamageBase.h"

engine::GameObject* WeaponLauncher::Shoot(float spreadDegrees, int32_t damage) {
    if (!Missile) return nullptr;
    auto& e = engine();
    const float s = spreadDegrees > 0 ? spreadDegrees : 0;
    // Spread 2 draws pitch and yaw separately from -2 to 2 degrees, with no roll.
    const engine::Quaternion turn = engine::Euler(e.random().Range(-s, s), e.random().Range(-s, s), 0);
    // One batch, so that the projectile wakes and starts with its damage and tags in place.
    engine::BatchScope batch(e);
    engine::GameObject* go = e.Instantiate(*Missile, transform().position(), transform().rotation() * turn);
    if (auto* d = go ? go->GetComponent<DamageBase>() : nullptr) {
        if (damage > 0) d->Damage = damage;
        if (!TargetTag.empty()) d->TargetTag = TargetTag;
        // With no Owner set, the root makes the projectile pass the shooter's whole hierarchy.
        d->Owner = Owner ? Owner : &transform().root()->gameObject();
    }
    batch.Close();
    ++shots_;
    return go;
}

IRONVALE_COMPONENT(WeaponLauncher) {
    type.Field("Missile", &WeaponLauncher::Missile).Field("TargetTag", &WeaponLauncher::TargetTag);
    type.Field("Owner", &WeaponLauncher::Owner);
}
