/*
 * Fires the launcher that CurrentWeapon selects from WeaponLists, using the controller's Spread,
 * and registers the same call as an operation that drops the result.
 */
#include "gameplay/weapons_package/WeaponController.h"

#include "engine/scenedata/registry.h"
#include "gameplay/weapons_package/WeaponLauncher.h"

bool WeaponController::LaunchWeapon() {
    if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int32_t>(WeaponLists.size())) return false;
    WeaponLauncher* launcher = WeaponLists[static_cast<size_t>(CurrentWeapon)];
    // An empty slot or a launcher that creates no projectile also gives false.
    return launcher && launcher->Shoot(Spread) != nullptr;
}

IRONVALE_COMPONENT(WeaponController) {
    type.Field("WeaponLists", &WeaponController::WeaponLists)
        .Field("CurrentWeapon", &WeaponController::CurrentWeapon)
        .Field("Spread", &WeaponController::Spread)
        .Operation("LaunchWeapon", [](WeaponController& w) { w.LaunchWeapon(); });
}
