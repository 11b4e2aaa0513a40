// Colliders, bodies, character controllers and navigation agents as content can place them.
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"

using namespace engine;

// The collider types below take this property in through Base<Collider>(). The setter ignores mesh
// and character colliders; on a registered collider of another kind a change takes it out of the
// world and puts it back, because its role there depends on the flag.
IRONVALE_COMPONENT_AS(Collider, "Collider") {
    type.Property<bool>(
        "isTrigger", [](const Collider& c) { return c.isTrigger(); }, [](Collider& c, bool on) { c.isTrigger(on); });
}

// Center and size are in the object's own space and are multiplied by its scale when the shape is
// built, so a size of 1 under a scale of 3 makes a box 3 across.
IRONVALE_COMPONENT_AS(BoxCollider, "BoxCollider") {
    type.Base<Collider>();
    type.Property<Vector3>(
        "center", [](const BoxCollider& c) { return c.center(); },
        [](BoxCollider& c, Vector3 v) { c.center(v); });
    type.Property<Vector3>(
        "size", [](const BoxCollider& c) { return c.size(); }, [](BoxCollider& c, Vector3 v) { c.size(v); });
}

IRONVALE_COMPONENT_AS(SphereCollider, "SphereCollider") {
    type.Base<Collider>();
    type.Property<Vector3>(
        "center", [](const SphereCollider& c) { return c.center(); },
        [](SphereCollider& c, Vector3 v) { c.center(v); });
    // The largest axis of the object's scale multiplies the radius: 0.5 under a scale of (1, 3, 2)
    // gives 1.5.
    type.Property<float>(
        "radius", [](const SphereCollider& c) { return c.radius(); },
        [](SphereCollider& c, float r) { c.radius(r); });
}

IRONVALE_COMPONENT_AS(CapsuleCollider, "CapsuleCollider") {
    type.Base<Collider>();
    type.Property<Vector3>(
        "center", [](const CapsuleCollider& c) { return c.center(); },
        [](CapsuleCollider& c, Vector3 v) { c.center(v); });
    type.Property<float>(
        "radius", [](const CapsuleCollider& c) { return c.radius(); },
        [](CapsuleCollider& c, float r) { c.radius(r); });
    // The full height with both round ends, raised to twice the radius where it is less: 0.6 with
    // a radius of 0.5 counts as 1.
    type.Property<float>(
        "height", [](const CapsuleCollider& c) { return c.height(); },
        [](CapsuleCollider& c, float h) { c.height(h); });
    // The axis the capsule lies along: 0 is x, 1 is y and 2 is z. Building the shape clamps other
    // values, so 7 acts as 2.
    type.Property<int>(
        "direction", [](const CapsuleCollider& c) { return c.direction(); },
        [](CapsuleCollider& c, int d) { c.direction(d); });
}

// The inherited isTrigger can be written here but has no effect, since its setter returns early
// for character colliders.
IRONVALE_COMPONENT_AS(CharacterController, "CharacterController") {
    type.Base<Collider>();
    type.Property<float>(
        "radius", [](const CharacterController& c) { return c.radius(); },
        [](CharacterController& c, float r) { c.radius(r); });
    type.Property<float>(
        "height", [](const CharacterController& c) { return c.height(); },
        [](CharacterController& c, float h) { c.height(h); });
    type.Property<Vector3>(
        "center", [](const CharacterController& c) { return c.center(); },
        [](CharacterController& c, Vector3 v) { c.center(v); });
    // In degrees, clamped to 0 to 90 at each move and compared with the normal of the surface met.
    type.Property<float>(
        "slopeLimit", [](const CharacterController& c) { return c.slopeLimit(); },
        [](CharacterController& c, float d) { c.slopeLimit(d); });
    // How far a move may lift the capsule to get over an obstacle; it is used when the motion has
    // a horizontal part.
    type.Property<float>(
        "stepOffset", [](const CharacterController& c) { return c.stepOffset(); },
        [](CharacterController& c, float s) { c.stepOffset(s); });
    // The gap a move leaves in front of the surfaces it meets.
    type.Property<float>(
        "skinWidth", [](const CharacterController& c) { return c.skinWidth(); },
        [](CharacterController& c, float s) { c.skinWidth(s); });
}

// The setters also work on a body that is already in the world: a new mass rebuilds it there, and
// a changed isKinematic refreshes its triggers as well.
IRONVALE_COMPONENT_AS(Rigidbody, "Rigidbody") {
    // Values below 1e-7 are raised to that, so the mass stays above zero.
    type.Property<float>(
        "mass", [](const Rigidbody& r) { return r.mass(); }, [](Rigidbody& r, float m) { r.mass(m); });
    // Each step divides the velocity by 1 + drag * dt.
    type.Property<float>(
        "drag", [](const Rigidbody& r) { return r.drag(); }, [](Rigidbody& r, float d) { r.drag(d); });
    type.Property<float>(
        "angularDrag", [](const Rigidbody& r) { return r.angularDrag(); },
        [](Rigidbody& r, float d) { r.angularDrag(d); });
    type.Property<bool>(
        "useGravity", [](const Rigidbody& r) { return r.useGravity(); },
        [](Rigidbody& r, bool on) { r.useGravity(on); });
    type.Property<bool>(
        "isKinematic", [](const Rigidbody& r) { return r.isKinematic(); },
        [](Rigidbody& r, bool on) { r.isKinematic(on); });
    // Sets or clears the rotation bits of the body's constraints and leaves the other bits alone.
    type.Property<bool>(
        "freezeRotation", [](const Rigidbody& r) { return r.freezeRotation(); },
        [](Rigidbody& r, bool on) { r.freezeRotation(on); });
}

IRONVALE_COMPONENT_AS(NavMeshAgent, "NavMeshAgent") {
    type.Property<float>(
        "speed", [](const NavMeshAgent& a) { return a.speed(); }, [](NavMeshAgent& a, float s) { a.speed(s); });
    type.Property<float>(
        "acceleration", [](const NavMeshAgent& a) { return a.acceleration(); },
        [](NavMeshAgent& a, float v) { a.acceleration(v); });
    type.Property<float>(
        "angularSpeed", [](const NavMeshAgent& a) { return a.angularSpeed(); },
        [](NavMeshAgent& a, float v) { a.angularSpeed(v); });
    type.Property<float>(
        "stoppingDistance", [](const NavMeshAgent& a) { return a.stoppingDistance(); },
        [](NavMeshAgent& a, float d) { a.stoppingDistance(d); });
    type.Property<float>(
        "radius", [](const NavMeshAgent& a) { return a.radius(); }, [](NavMeshAgent& a, float r) { a.radius(r); });
    type.Property<float>(
        "height", [](const NavMeshAgent& a) { return a.height(); }, [](NavMeshAgent& a, float h) { a.height(h); });
    type.Property<float>(
        "baseOffset", [](const NavMeshAgent& a) { return a.baseOffset(); },
        [](NavMeshAgent& a, float o) { a.baseOffset(o); });
}
