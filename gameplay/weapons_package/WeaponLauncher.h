#pragma once
// The muzzle of a gun: creates one projectile (a hit-scan shot, a rocket) per call, turned by a random
// spread, and hands it the gun's damage, the target tags and the shooter.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scenedata/registry.h"

class WeaponLauncher : public engine::Component {
  public:
    engine::TemplateRef Missile;
    std::vector<std::string> TargetTag;
    // The shooter whose colliders its projectiles pass; the root of this object when not set.
    engine::GameObject* Owner = nullptr;

    // `spreadDegrees`: the largest turn off the muzzle's forward direction, each way, on both axes.
    // `damage` above 0 replaces the projectile's own. Returns the projectile (null without Missile).
    engine::GameObject* Shoot(float spreadDegrees, int32_t damage = 0);
    int32_t shotsFired() const { return shots_; }

  private:
    int32_t shots_ = 0;
};
