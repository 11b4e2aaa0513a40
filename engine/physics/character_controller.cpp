/*
 * Reports capsule changes only when a value differs, and adds a gravity-driven move on top of
 * Move().
 */
#include "engine/physics/character_controller.h"

namespace engine {

void CharacterController::radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

void CharacterController::height(float h) {
    if (h == height_) return;
    height_ = h;
    ShapeChanged();
}

void CharacterController::center(const Vector3& c) {
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = engine().time().deltaTime();
    const Vector3 g = PhysicsWorld::Of(engine()).gravity();
    // On the ground the fall speed restarts at one frame of gravity; in the air it adds up. With
    // g.y = -10 and dt = 0.02: -0.2, then -0.4.
    simpleMoveFall_ = isGrounded() ? g.y * dt : simpleMoveFall_ + g.y * dt;
    Move(Vector3(speed.x * dt, simpleMoveFall_ * dt, speed.z * dt));
    return isGrounded();
}

}  // namespace engine
