#pragma once
// A character body: an upright capsule moved by Move(), which slides along whatever solid collider it
// meets (level geometry, bodies, other characters) and climbs steps up to `stepOffset`. It is not
// pushed by the simulation. For other bodies it is a kinematic capsule; it enters triggers.
#include "engine/physics/colliders.h"

namespace engine {

namespace CollisionFlags {
inline constexpr int None = 0;
inline constexpr int Sides = 1;
inline constexpr int Above = 2;
inline constexpr int Below = 4;
}  // namespace CollisionFlags

class CharacterController : public Collider {
  public:
    CharacterController() : Collider(Kind::Character) {}

    // Moves by `motion` (world units, not per second); returns the CollisionFlags touched.
    int Move(const Vector3& motion);
    // Moves horizontally by speed × deltaTime with gravity; returns isGrounded.
    bool SimpleMove(const Vector3& speed);

    // Touched ground (a surface no steeper than slopeLimit) during the last Move.
    bool isGrounded() const { return (collisionFlags_ & CollisionFlags::Below) != 0; }
    int collisionFlags() const { return collisionFlags_; }
    // Displacement of the last Move divided by that frame's delta time.
    Vector3 velocity() const { return velocity_; }

    float radius() const { return radius_; }
    void radius(float r);
    float height() const { return height_; }
    void height(float h);
    // Capsule centre relative to the object's position.
    Vector3 center() const { return center_; }
    void center(const Vector3& c);
    float slopeLimit() const { return slopeLimit_; }  // degrees
    void slopeLimit(float degrees) { slopeLimit_ = degrees; }
    float stepOffset() const { return stepOffset_; }
    void stepOffset(float s) { stepOffset_ = s < 0 ? 0 : s; }
    // Gap kept between the capsule and what it touches.
    float skinWidth() const { return skinWidth_; }
    void skinWidth(float s) { skinWidth_ = s < 0.001f ? 0.001f : s; }
    float minMoveDistance() const { return minMoveDistance_; }
    void minMoveDistance(float d) { minMoveDistance_ = d < 0 ? 0 : d; }

  private:
    friend class PhysicsWorld;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vector3 center_{0};
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.02f;
    float minMoveDistance_ = 0.001f;
    int collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_{0};
    float simpleMoveFall_ = 0;
};

}  // namespace engine
