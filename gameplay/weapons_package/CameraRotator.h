#pragma once
// The first-person camera's vertical look and recoil. The body turns left and right on its own; this
// pitches the camera from the look input and kicks it up on recoil ("dorecoil" carries the amount),
// recovering at a steady rate.
#include "engine/component.h"

class CameraRotator : public engine::Component {
  public:
    float sensitivityY = 3;
    float minimumY = -60;
    float maximumY = 60;
    // Degrees of kick recovered per second, and the most kick held at once.
    float recoilRecovery = 20;
    float maxRecoil = 10;

    float rotationY = 0;  // look pitch, degrees up
    float recoilOffset = 0;

    void Kick(float degrees);

  protected:
    void Awake() override;
    void Update() override;
};
