#pragma once
// Rigid bodies. A body moves the colliders of its object and of child objects that have no body of
// their own; its centre of mass is the object's origin. Forces added between steps act in the next
// physics step and are then cleared. Bodies do not fall asleep.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/physics.h"

namespace engine {

namespace detail {
struct BodyBinding;
}

// Bit flags; combine with |.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void mass(float m);
    // Linear and angular damping: each step velocity is divided by (1 + drag * step).
    float drag() const { return drag_; }
    void drag(float d) { drag_ = d < 0 ? 0 : d; }
    float angularDrag() const { return angularDrag_; }
    void angularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
    bool useGravity() const { return useGravity_; }
    void useGravity(bool on);
    // A kinematic body follows its transform (or MovePosition) and pushes dynamic bodies.
    bool isKinematic() const { return isKinematic_; }
    void isKinematic(bool on);
    int constraints() const { return constraints_; }
    void constraints(int flags);
    bool freezeRotation() const {
        return (constraints_ & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
    }
    void freezeRotation(bool on);

    Vector3 velocity() const;
    void velocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second
    void angularVelocity(const Vector3& w);

    // The body's pose (its object's world pose); setting it teleports the body.
    Vector3 position() const;
    void position(const Vector3& p);
    Quaternion rotation() const;
    void rotation(const Quaternion& q);
    void MovePosition(const Vector3& p) { position(p); }
    void MoveRotation(const Quaternion& q) { rotation(q); }

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // A push away from `explosionPosition`: full `explosionForce` at the blast, falling linearly to 0
    // at `explosionRadius` (measured to the nearest point of the body's bounds; radius 0: no
    // fall-off). The direction is taken from a point `upwardsModifier` below the blast, so larger
    // values lift more. Bodies farther than the radius are not pushed.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    bool registered() const { return binding_ != nullptr; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    void AccumulateLinear(const Vector3& v, ForceMode mode);
    void AccumulateAngular(const Vector3& v, ForceMode mode);

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = RigidbodyConstraints::None;
    // Values kept while the body is not in a world (applied when it joins one).
    Vector3 velocity_{0};
    Vector3 angularVelocity_{0};
    // Accumulated until the next step, one per force mode.
    Vector3 force_{0}, acceleration_{0}, impulse_{0}, deltaV_{0};
    Vector3 torque_{0}, angularAcceleration_{0}, angularImpulse_{0}, deltaW_{0};
    PhysicsWorld* world_ = nullptr;
    detail::BodyBinding* binding_ = nullptr;
};

// A force applied to the object's rigid body in every physics step.
class ConstantForce : public Component {
  public:
    Vector3 force() const { return force_; }
    void force(const Vector3& f) { force_ = f; }
    Vector3 relativeForce() const { return relativeForce_; }
    void relativeForce(const Vector3& f) { relativeForce_ = f; }
    Vector3 torque() const { return torque_; }
    void torque(const Vector3& t) { torque_ = t; }
    Vector3 relativeTorque() const { return relativeTorque_; }
    void relativeTorque(const Vector3& t) { relativeTorque_ = t; }

  protected:
    void FixedUpdate() override;

  private:
    Vector3 force_{0}, relativeForce_{0}, torque_{0}, relativeTorque_{0};
};

}  // namespace engine
