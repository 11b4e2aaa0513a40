/*
 * Lets a triggering player try to take a pick-up: the base class checks the tag and destroys the
 * object only after the subclass's Give has returned true.
 */
#include "gameplay/enemies/Pickups.h"

#include <algorithm>
#include <cmath>

#include "core/Statics.h"
#include "engine/engine.h"
#include "engine/physics/colliders.h"
#include "engine/scenedata/registry.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/weapons/weaponselector.h"

void Pickup::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(Statics::player)) return;
    if (Give(other.gameObject())) engine().Destroy(&gameObject());
}

bool AmmoPickup::Give(engine::GameObject&) {
    weaponselector* sel = weaponselector::instance();
    const int32_t* reserve = sel ? sel->CurrentReserve() : nullptr;
    // UpdateCurrentWeaponAmmo is handed the new total, not the gain: 30 in reserve plus 60 passes
    // 90.
    if (!reserve || *reserve < 0) return false;
    sel->UpdateCurrentWeaponAmmo(*reserve + amount);
    return true;
}

bool HealthPickup::Give(engine::GameObject& player) {
    auto* pc = player.GetComponentInParent<playercontroller>();
    if (!pc || pc->hitpoints <= 0) return false;
    // Rounds down to whole points: 49.5 missing heals 49, and less than one missing leaves the
    // pick-up.
    const int heal = std::min(amount, static_cast<int>(std::floor(pc->maxhitpoints - pc->hitpoints)));
    if (heal <= 0) return false;
    pc->AddHealth(heal);
    return true;
}

IRONVALE_COMPONENT(Pickup) {
    type.Field("amount", &Pickup::amount);
}
IRONVALE_COMPONENT(AmmoPickup) {
    type.Base<Pickup>();
}
IRONVALE_COMPONENT(HealthPickup) {
    type.Base<Pickup>();
}
