/*
 * Records the shotgunreference that Instance hands out, and registers the HUD pieces under the
 * names by which they are reached.
 */
#include "gameplay/weapons/ShootingControll.h"

#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"

namespace {
engine::SingleInstance<shotgunreference> gShotgun;
}  // namespace

shotgunreference* shotgunreference::Instance() {
    return gShotgun.recorded();
}

void shotgunreference::Awake() {
    gShotgun.Record(this);
}

IRONVALE_COMPONENT(ShootingControll) {
    type.Field("Shoot", &ShootingControll::Shoot).Field("EndShoot", &ShootingControll::EndShoot);
    // The string is the name callers bind to, so the method can be renamed freely but the string
    // cannot.
    type.Operation("ShootEvent", &ShootingControll::ShootEvent);
    type.Operation("StopShootEvent", &ShootingControll::StopShootEvent);
}

IRONVALE_COMPONENT(Reload_btn) {
    type.Field("reload_btn", &Reload_btn::reload_btn);
}

IRONVALE_COMPONENT(shotgunreference) {
    type.Instance([] { return shotgunreference::Instance(); });
}
