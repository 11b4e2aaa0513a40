#pragma once
// The package's weapon controller for a mounted gun (the tank's cannon): a set of launchers, one of
// them current, fired on request.
#include <cstdint>
#include <vector>

#include "engine/component.h"

class WeaponLauncher;

class WeaponController : public engine::Component {
  public:
    std::vector<WeaponLauncher*> WeaponLists;
    int32_t CurrentWeapon = 0;
    float Spread = 0;  // degrees

    // Fires the current launcher once; false when there is none.
    bool LaunchWeapon();
};
