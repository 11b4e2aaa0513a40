/*
 * Collects pushes and turns on a body as running sums, one linear and one angular for each force
 * mode, for the physics step to use later. Vectors given in the body's own axes are rotated first,
 * so the sums are all in world axes. ConstantForce feeds its four vectors through the same calls.
 */
#include "engine/physics/rigidbody.h"

namespace engine {

void Rigidbody::AccumulateLinear(const Vector3& v, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            force_ += v;
            break;
        case ForceMode::Acceleration:
            acceleration_ += v;
            break;
        case ForceMode::Impulse:
            impulse_ += v;
            break;
        case ForceMode::VelocityChange:
            deltaV_ += v;
            break;
    }
}

void Rigidbody::AccumulateAngular(const Vector3& v, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += v;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += v;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += v;
            break;
        case ForceMode::VelocityChange:
            deltaW_ += v;
            break;
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    AccumulateLinear(force, mode);
}
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // Rotated with the pose at the time of the call; turning the body afterwards does not redirect
    // what is already summed.
    AccumulateLinear(rotation() * force, mode);
}
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    AccumulateAngular(torque, mode);
}
void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AccumulateAngular(rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    AccumulateLinear(force, mode);
    // The lever arm starts at the object's origin, which is the centre of mass. An arm of (2,0,0)
    // with force (0,3,0) adds torque (0,0,6).
    AccumulateAngular(glm::cross(worldPoint - position(), force), mode);
}

void ConstantForce::FixedUpdate() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    rb->AddForce(force_);
    rb->AddRelativeForce(relativeForce_);
    rb->AddTorque(torque_);
    rb->AddRelativeTorque(relativeTorque_);
}

}  // namespace engine
