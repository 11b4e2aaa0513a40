/*
 * Drives a rigid body by rewriting its velocity in the physics step, and moves a chase camera
 * behind a target. GetIn and GetOut switch canControl, the controls and the camera, and keep
 * gDriven on the vehicle in use. FixedUpdate splits the velocity into forward, sideways and
 * vertical parts, changes each on its own, then joins them and turns the body. Without a driver
 * throttle and steering are 0, so the vehicle coasts to a stop.
 */
#include "gameplay/vehicle_physics/VehicleController.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"

namespace {
engine::Ref<VehicleController> gDriven;

engine::Vector3 Flat(engine::Vector3 v) {
    // Gives a unit vector on the ground plane: (3, 9, 4) becomes (0.6, 0, 0.8). A vector pointing
    // straight up has no heading and gives zero, which avoids a division by zero.
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : engine::Vector3(0);
}

}  // namespace

VehicleController* VehicleController::Driven() {
    return gDriven.get();
}

void VehicleController::Awake() {
    rb_ = GetComponent<engine::Rigidbody>();
    // With physics rotation frozen, contacts cannot tip the body; FixedUpdate sets the heading
    // itself.
    if (rb_) rb_->freezeRotation(true);
}

void VehicleController::OnDestroy() {
    if (gDriven.get() == this) gDriven.reset();
}

void VehicleController::GetIn() {
    canControl = true;
    gDriven = this;
    engine::SetActive(controls, true);
    engine::SetActive(vehicleCamera, true);
}

void VehicleController::GetOut() {
    canControl = false;
    // Another vehicle may have been entered since, so the slot is cleared only if it still holds
    // this one.
    if (gDriven.get() == this) gDriven.reset();
    engine::SetActive(controls, false);
    engine::SetActive(vehicleCamera, false);
}

float VehicleController::speed() const {
    if (!rb_) return 0;
    return glm::dot(rb_->velocity(), Flat(transform().forward()));
}

void VehicleController::FixedUpdate() {
    if (!rb_ || rb_->isKinematic()) return;
    const float dt = engine().time().deltaTime();
    const auto& in = engine().input();
    throttle_ = canControl ? engine::Clamp(in.GetAxis(throttleAxis), -1, 1) : 0;
    steer_ = canControl ? engine::Clamp(in.GetAxis(steerAxis), -1, 1) : 0;

    const engine::Vector3 heading = Flat(transform().forward());
    const engine::Vector3 v = rb_->velocity();
    float forward = glm::dot(v, heading);
    // heading is flat, so what remains after the forward part still holds v.y; it is zeroed
    // because rise carries the vertical speed.
    engine::Vector3 sideways = v - heading * forward;
    sideways.y = 0;

    // Throttle -0.5 with a reverse limit of 5 asks for -2.5. A limit of 0, as on the bike, makes
    // reverse throttle a plain brake.
    const float wanted = throttle_ >= 0 ? throttle_ * maxSpeed : throttle_ * maxReverseSpeed;
    // Braking also applies when the wanted speed is merely lower: at 15 units per second with 10
    // wanted, brakeDeceleration is used.
    float rate = acceleration;
    if (throttle_ == 0)
        rate = coastDeceleration;
    else if (forward * wanted < 0 || std::abs(wanted) < std::abs(forward))
        rate = brakeDeceleration;
    forward = engine::MoveTowards(forward, wanted, rate * dt);
    // Grip 8 at a 0.02 s step keeps 0.84 of the slide. The floor of 0 stops a large grip * dt from
    // reversing it.
    sideways *= std::max(0.0f, 1.0f - grip * dt);
    // The wheels: with ground under them the body rides at its origin's height above it (the chassis
    // collider sits clear of the ground, so nothing rubs); off the ground it falls.
    float rise = v.y;
    engine::RaycastHit ground;
    // Starting one unit up lets the ray find ground level with the origin or slightly above it;
    // the extra 1 in the length makes up for that, leaving groundReach below the origin.
    if (engine::Physics::Raycast(transform().position() + engine::kUp, -engine::kUp, ground, 1 + groundReach,
                                 engine::Physics::DefaultRaycastLayers,
                                 engine::QueryTriggerInteraction::Ignore)) {
        grounded_ = true;
        // Closes half the gap per step: 0.1 above the ground with dt 0.02 gives -2.5 units per
        // second. The floor on dt avoids a division by zero.
        rise = (ground.point.y - transform().position().y) * 0.5f / std::max(dt, 1e-4f);
    } else {
        grounded_ = false;
    }
    rb_->velocity(heading * forward + sideways + engine::Vector3(0, rise, 0));

    // Steering bites with speed and turns the other way in reverse.
    const float bite = engine::Clamp(std::abs(forward) / std::max(fullSteerSpeed, 1e-3f), 0, 1);
    // At 2.5 units per second with fullSteerSpeed 5, bite is 0.5, so full lock at 60 degrees per
    // second turns 0.6 degrees in a 0.02 s step. At rest there is no turn.
    const float turn = steer_ * steerSpeed * dt * bite * (forward < 0 ? -1.0f : 1.0f);
    if (turn != 0) rb_->rotation(engine::AngleAxis(turn, engine::kUp) * rb_->rotation());
}

BikeController::BikeController() {
    maxSpeed = 28;
    maxReverseSpeed = 0;
    acceleration = 12;
    steerSpeed = 90;
    grip = 10;
}

CarController::CarController() {
    maxSpeed = 22;
    maxReverseSpeed = 6;
    acceleration = 8;
    steerSpeed = 60;
}

// ---------------------------------------------------------------- camera

engine::Vector3 VehicleCamera::Wanted() const {
    engine::Vector3 back = target->forward();
    back.y = 0;
    // A target facing straight up or down leaves no flat direction to normalize, so a fixed one is
    // used.
    back = glm::length(back) > 1e-6f ? glm::normalize(back) : engine::kForward;
    return target->position() - back * distance + engine::Vector3(0, height, 0);
}

void VehicleCamera::OnEnable() {
    // A camera switched on behind a vehicle starts in place rather than flying in.
    if (!target) return;
    transform().position(Wanted());
    transform().LookAt(target->position() + engine::Vector3(0, 1, 0));
}

void VehicleCamera::LateUpdate() {
    if (!target) return;
    const float dt = engine().time().deltaTime();
    // With damping 6 a 0.02 s frame covers 0.12 of the gap; the clamp keeps a long frame from
    // overshooting.
    transform().position(engine::Lerp(transform().position(), Wanted(), engine::Clamp(dt * damping, 0, 1)));
    transform().LookAt(target->position() + engine::Vector3(0, 1, 0));
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(VehicleController) {
    type.Field("maxSpeed", &VehicleController::maxSpeed)
        .Field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .Field("acceleration", &VehicleController::acceleration)
        .Field("brakeDeceleration", &VehicleController::brakeDeceleration)
        .Field("coastDeceleration", &VehicleController::coastDeceleration)
        .Field("steerSpeed", &VehicleController::steerSpeed)
        .Field("fullSteerSpeed", &VehicleController::fullSteerSpeed)
        .Field("grip", &VehicleController::grip)
        .Field("groundReach", &VehicleController::groundReach)
        .Field("throttleAxis", &VehicleController::throttleAxis)
        .Field("steerAxis", &VehicleController::steerAxis)
        .Field("canControl", &VehicleController::canControl)
        .Field("controls", &VehicleController::controls)
        .Field("vehicleCamera", &VehicleController::vehicleCamera)
        .Operation("GetIn", &VehicleController::GetIn)
        .Operation("GetOut", &VehicleController::GetOut);
}
IRONVALE_COMPONENT(BikeController) {
    type.Base<VehicleController>();
}
IRONVALE_COMPONENT(CarController) {
    type.Base<VehicleController>();
}
IRONVALE_COMPONENT(VehicleCamera) {
    type.Field("target", &VehicleCamera::target)
        .Field("distance", &VehicleCamera::distance)
        .Field("height", &VehicleCamera::height)
        .Field("damping", &VehicleCamera::damping);
}
