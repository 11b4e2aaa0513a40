#pragma once
// The pick-ups a soldier drops: the player takes one by walking into its trigger. It is used up only
// when it gives something (a full or unlimited reserve, or full health, leaves it lying).
#include <cstdint>

#include "engine/component.h"

class Pickup : public engine::Component {
  public:
    int32_t amount = 0;

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
    // Gives the pick-up to the player; false when it has nothing to give.
    virtual bool Give(engine::GameObject& player) = 0;
};

// Adds `amount` rounds to the reserve of the gun in hand.
class AmmoPickup : public Pickup {
  public:
    AmmoPickup() { amount = 60; }

  protected:
    bool Give(engine::GameObject& player) override;
};

// Heals the player by up to `amount`, never above its maximum.
class HealthPickup : public Pickup {
  public:
    HealthPickup() { amount = 250; }

  protected:
    bool Give(engine::GameObject& player) override;
};
