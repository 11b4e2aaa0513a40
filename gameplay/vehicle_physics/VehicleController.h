#pragma once
// The least of a vehicle-physics package: a bike or a car on the engine's rigid-body physics, driven
// by a throttle and a steering axis while a driver sits in it, and a camera that follows it.
//
// The model is arcade-like: each physics step the body's forward speed moves toward what the throttle
// asks (accelerating, braking or coasting), sideways sliding dies out by the tyres' grip, and steering
// turns the body about the vertical, more the faster it goes. A ray down stands for the wheels: with
// ground within reach the body's origin is held on it (the chassis collider sits above the origin, clear
// of the ground), without it the body falls. Collisions stay with the physics world; the body is kept
// upright.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Rigidbody;
}

class VehicleController : public engine::Component {
  public:
    // The vehicle the player drives now (the last one got into and not yet left); null on foot.
    static VehicleController* Driven();

    float maxSpeed = 20;           // units per second, forward
    float maxReverseSpeed = 5;     // units per second, backward
    float acceleration = 8;        // units per second², at full throttle
    float brakeDeceleration = 20;  // units per second², throttle against the motion
    float coastDeceleration = 3;   // units per second², no throttle
    float steerSpeed = 60;         // degrees per second at full lock, from `fullSteerSpeed` up
    float fullSteerSpeed = 5;      // units per second
    float grip = 8;                // share of the sideways speed lost per second
    float groundReach = 1;         // units below the origin where ground still carries the wheels
    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    bool canControl = false;  // a driver sits in it
    // Shown while driven (pedals, the exit button) and hidden again on leaving.
    engine::GameObject* controls = nullptr;
    engine::GameObject* vehicleCamera = nullptr;

    void GetIn();
    void GetOut();
    bool driven() const { return canControl; }

    // Speed along the heading, units per second (negative when reversing).
    float speed() const;
    // The inputs read in the last physics step.
    float throttle() const { return throttle_; }
    float steer() const { return steer_; }
    engine::Rigidbody* body() const { return rb_; }
    bool grounded() const { return grounded_; }

  protected:
    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

  private:
    engine::Rigidbody* rb_ = nullptr;
    float throttle_ = 0, steer_ = 0;
    bool grounded_ = false;
};

// A motorbike: quick and sharp-steering, no reverse gear.
class BikeController : public VehicleController {
  public:
    BikeController();
};

// A car (the buggy, the targets): steadier, with a reverse gear.
class CarController : public VehicleController {
  public:
    CarController();
};

// A chase camera: stays `distance` behind and `height` above its target's heading, looking at it.
class VehicleCamera : public engine::Component {
  public:
    engine::Transform* target = nullptr;
    float distance = 7;
    float height = 3;
    float damping = 6;  // how fast it catches up, per second

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    engine::Vector3 Wanted() const;
};
