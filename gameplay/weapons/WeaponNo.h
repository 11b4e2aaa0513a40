#pragma once
// A gun lying in the level: touching it (on foot or on the bike) offers the gun for a rewarded video;
// the level hands the gun number to the weapon selector when the reward is earned.
#include <cstdint>

#include "engine/component.h"

class WeaponNo : public engine::Component {
  public:
    int32_t GunNo = 0;  // gun index

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
