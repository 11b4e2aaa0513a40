#pragma once
// Three small jolts for a camera: positional jitter (Shaker), one strong shake through the camera
// shaker (StartShake) and a short field-of-view punch (CameraShake).
#include "engine/component.h"
#include "engine/math.h"

// Jitters its first child (the camera) around its resting place for a while; "Jump" starts it.
class Shaker : public engine::Component {
  public:
    static Shaker* Instance();

    engine::Transform* camTransform = nullptr;
    float shakeDuration = 0;
    float shakeSpeed = 0;
    float shakeAmount = 0;
    float time = 0;
    float amountchange = 0;
    bool startShake = false;
    float targetShakeAmount = 0;
    engine::Vector3 shakeVelocity{0};
    engine::Vector3 basePosition{0};

    void StartShake();
    void StartShake(float duration, float am);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
};

// The blast shake: one shake of the camera shaker on this object (or below it, or the scene's).
class StartShake : public engine::Component {
  public:
    void Camera_Shake();
};

// Narrows the camera's view for a moment (a shot's punch), then leaves it slightly wider.
class CameraShake : public engine::Component {
  public:
    engine::Transform* camTransform = nullptr;
    float shakeDuration = 0;
    float shakeAmount = 0.7f;  // not used
    float decreaseFactor = 1;
    bool shaketrue = false;
    engine::Vector3 originalPos{0};

    void shakecamera() { shaketrue = true; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
};
