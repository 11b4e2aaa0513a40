#pragma once
// Turns the player's body left and right from the look input: slower while aiming, smoothed, with a
// random kick-back offset that recovers, and held along the ladder while climbing.
#include "engine/component.h"
#include "engine/math.h"

class playerrotate : public engine::Component {
  public:
    float aimSens = 0.1f;
    float normalSens = 6;
    float minimumX = -360;
    float maximumX = 360;
    float resetSpeed = 12;
    float smoothFactor = 0.2f;
    float maxKickback = 0;
    float offsetX = 0;  // kick per frame

    float sensitivityX = 6;
    float rotationX = 0;  // heading, degrees
    float totalOffsetX = 0;
    float resetDelay = 0;
    engine::Quaternion originalRotation{1, 0, 0, 0};
    engine::Quaternion tRotation{1, 0, 0, 0};
    bool climbing = false;
    engine::Vector3 ladderforward{0, 0, 1};
    bool stop = false;

  protected:
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
};
