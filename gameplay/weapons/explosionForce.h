#pragma once
// An explosion: when it starts it pushes every body within `radius` away and sends "Damage" and
// "HasPlayerFiredGrenade" up from every collider it reaches, once to each object; the object removes
// itself after `waitTime` seconds (its own audio source plays the blast).
#include "engine/component.h"
#include "engine/math.h"

class explosionForce : public engine::Component {
  public:
    float radius = 5;
    float power = 200;
    float waitTime = 5;
    float damage = 150;
    engine::Vector3 myrotation{0};  // Euler degrees
    bool isPlayerFired = false;

  protected:
    void Start() override;
};
