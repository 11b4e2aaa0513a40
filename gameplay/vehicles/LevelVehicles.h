#pragma once
// Vehicles that are the level's business rather than the player's ride: car targets, the helicopter,
// the escorted armoured car and the rocket that hits a cart.
#include <cstdint>

#include "engine/component.h"
#include "engine/scenedata/registry.h"

class StartShake;

// A car to destroy: 50 hits or one grenade; smokes from 4 health down; leaves a wreck.
class CarTriggerDetection : public engine::Component {
  public:
    engine::GameObject* POINTINGPARTICLE = nullptr;
    int32_t Health = 50;
    engine::GameObject* SmokeParticle = nullptr;
    engine::TemplateRef DestroyedVehicle;
    bool IsObjectiveOfLevel = false;

    void TakeDamage(bool IsGernade);
    bool destroyed() const { return destroyed_; }

  protected:
    void OnEnable() override;
    void Start() override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    bool destroyed_ = false;
};

// The ride of Survival level 5; the level start puts the player in it.
class Helicopter : public engine::Component {
  public:
    static Helicopter* Instance();

  protected:
    void Awake() override;
    void OnDestroy() override;
};

// Brings the helicopter down to 4 units above the ground at 1 unit a second.
class ChopperPosition : public engine::Component {
  protected:
    void Update() override;
};

// The escort: once the armoured car has passed this trigger, straying more than 10 units from it
// restarts the level.
class IronCarTrigger : public engine::Component {
  public:
    engine::Transform* player = nullptr;
    engine::Transform* ironcar = nullptr;
    bool chk_dist = false;
    float dist = 0;

    bool retried() const { return retried_; }

  protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool retried_ = false;
};

// A rocket homing on its cart, 5 units a frame.
class RocketTransform : public engine::Component {
  public:
    engine::Transform* cart = nullptr;

  protected:
    void Update() override;
};

// The cart's trigger: the rocket's arrival blows the cart up and shakes the camera.
class Blast : public engine::Component {
  public:
    engine::GameObject* BlastEffect = nullptr;
    engine::GameObject* cart = nullptr;
    engine::GameObject* destroyed_cart = nullptr;
    StartShake* camera_shaker = nullptr;
    engine::GameObject* cube = nullptr;  // not used
    engine::GameObject* missile = nullptr;

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
