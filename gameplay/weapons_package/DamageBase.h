#pragma once
// What every projectile of the weapons package carries: the damage it deals and the tags it is meant
// for. Launchers fill it when they fire; objects a projectile spawns on impact inherit the tags.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

class DamageBase : public engine::Component {
  public:
    int32_t Damage = 10;
    // Tags this damage is meant for (an object or one of its parents carries one); empty: anything.
    std::vector<std::string> TargetTag;
    // The shooter; never damaged by its own projectiles.
    engine::Ref<engine::GameObject> Owner;

    // The package's damage test.
    bool DoDamageCheck(const engine::GameObject& target) const;
};

// Where a shot went, drawn as a line from the muzzle to the aim point (no renderer headless).
class LineTrail : public engine::Component {
  public:
    std::vector<engine::Vector3> positions{engine::Vector3(0), engine::Vector3(0)};
    void SetPosition(size_t index, const engine::Vector3& p);
};
