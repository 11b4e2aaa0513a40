// Content names for the physics components: level geometry, trigger zones, bodies and the player's
// character controller are written in scenes and templates like any other component. Shape sizes and
// offsets stay within the world's range.
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/scenedata/registry.h"

namespace engine {

// The four shape types below name this one as their Base and do not declare isTrigger themselves,
// so a change here concerns them all.
IRONVALE_COMPONENT_AS(Collider, "Collider") {
    // Getter and setter share one name, so the lambdas choose the overload by how they call it.
    type.Property<bool>(
        "isTrigger", [](const Collider& c) { return c.isTrigger(); },
        [](Collider& c, bool t) { c.isTrigger(t); });
}

IRONVALE_COMPONENT_AS(BoxCollider, "BoxCollider") {
    type.Base<Collider>();
    // Within is chained to a single property, so center and size each need their own call.
    type.Property<Vector3>(
            "center", [](const BoxCollider& c) { return c.center(); },
            [](BoxCollider& c, Vector3 v) { c.center(v); })
        .Within(kWorldLimit);
    type.Property<Vector3>(
            "size", [](const BoxCollider& c) { return c.size(); },
            [](BoxCollider& c, Vector3 v) { c.size(v); })
        .Within(kWorldLimit);
}

IRONVALE_COMPONENT_AS(SphereCollider, "SphereCollider") {
    type.Base<Collider>();
    type.Property<Vector3>(
            "center", [](const SphereCollider& c) { return c.center(); },
            [](SphereCollider& c, Vector3 v) { c.center(v); })
        .Within(kWorldLimit);
    type.Property<float>(
            "radius", [](const SphereCollider& c) { return c.radius(); },
            [](SphereCollider& c, float r) { c.radius(r); })
        .Within(kWorldLimit);
}

IRONVALE_COMPONENT_AS(CapsuleCollider, "CapsuleCollider") {
    type.Base<Collider>();
    type.Property<Vector3>(
            "center", [](const CapsuleCollider& c) { return c.center(); },
            [](CapsuleCollider& c, Vector3 v) { c.center(v); })
        .Within(kWorldLimit);
    type.Property<float>(
            "radius", [](const CapsuleCollider& c) { return c.radius(); },
            [](CapsuleCollider& c, float r) { c.radius(r); })
        .Within(kWorldLimit);
    type.Property<float>(
            "height", [](const CapsuleCollider& c) { return c.height(); },
            [](CapsuleCollider& c, float h) { c.height(h); })
        .Within(kWorldLimit);
    // Takes no Within, unlike the lengths above: this is an integer choice, not a distance in the
    // world.
    type.Property<int>(
        "direction", [](const CapsuleCollider& c) { return c.direction(); },
        [](CapsuleCollider& c, int d) { c.direction(d); });
}

// Registered on top of Collider, not Rigidbody, so mass, drag and the other body settings are not
// among its names.
IRONVALE_COMPONENT_AS(CharacterController, "CharacterController") {
    type.Base<Collider>();
    type.Property<Vector3>(
            "center", [](const CharacterController& c) { return c.center(); },
            [](CharacterController& c, Vector3 v) { c.center(v); })
        .Within(kWorldLimit);
    type.Property<float>(
            "radius", [](const CharacterController& c) { return c.radius(); },
            [](CharacterController& c, float r) { c.radius(r); })
        .Within(kWorldLimit);
    type.Property<float>(
            "height", [](const CharacterController& c) { return c.height(); },
            [](CharacterController& c, float h) { c.height(h); })
        .Within(kWorldLimit);
    // A slope is not a distance, so kWorldLimit is not applied here, while stepOffset and
    // skinWidth below do use it.
    type.Property<float>(
        "slopeLimit", [](const CharacterController& c) { return c.slopeLimit(); },
        [](CharacterController& c, float d) { c.slopeLimit(d); });
    type.Property<float>(
            "stepOffset", [](const CharacterController& c) { return c.stepOffset(); },
            [](CharacterController& c, float s) { c.stepOffset(s); })
        .Within(kWorldLimit);
    type.Property<float>(
            "skinWidth", [](const CharacterController& c) { return c.skinWidth(); },
            [](CharacterController& c, float s) { c.skinWidth(s); })
        .Within(kWorldLimit);
}

// Only settings are named here. Velocities and the summed forces are left out, and both start at
// zero in a new body; the pose belongs to the object, not to this component.
IRONVALE_COMPONENT_AS(Rigidbody, "Rigidbody") {
    type.Property<float>(
        "mass", [](const Rigidbody& b) { return b.mass(); }, [](Rigidbody& b, float m) { b.mass(m); });
    // The setter turns negative values into 0, so -0.5 is stored as 0. That keeps the damping
    // divisor, 1 + drag * step, from dropping below 1 and speeding the body up.
    type.Property<float>(
        "drag", [](const Rigidbody& b) { return b.drag(); }, [](Rigidbody& b, float d) { b.drag(d); });
    // Clamped at 0 in the same way, but a new body starts at 0.05 here and at 0 for drag.
    type.Property<float>(
        "angularDrag", [](const Rigidbody& b) { return b.angularDrag(); },
        [](Rigidbody& b, float d) { b.angularDrag(d); });
    type.Property<bool>(
        "useGravity", [](const Rigidbody& b) { return b.useGravity(); },
        [](Rigidbody& b, bool on) { b.useGravity(on); });
    type.Property<bool>(
        "isKinematic", [](const Rigidbody& b) { return b.isKinematic(); },
        [](Rigidbody& b, bool on) { b.isKinematic(on); });
    // Content holds the flags as one number. Position X, Y, Z are 2, 4, 8 and rotation X, Y, Z are
    // 16, 32, 64; bit 1 is unused. Freezing all rotation is 16 + 32 + 64 = 112, and adding
    // position Y gives 116. Renumbering the flags would change the meaning of saved scenes.
    type.Property<int>(
        "constraints", [](const Rigidbody& b) { return b.constraints(); },
        [](Rigidbody& b, int f) { b.constraints(f); });
}

// Has an effect only when a Rigidbody is found through GetComponent; otherwise FixedUpdate returns
// early. All four vectors start at zero, so the ones not set add nothing.
IRONVALE_COMPONENT_AS(ConstantForce, "ConstantForce") {
    type.Property<Vector3>(
        "force", [](const ConstantForce& c) { return c.force(); },
        [](ConstantForce& c, Vector3 f) { c.force(f); });
    // Given in the body's axes and rotated anew in each FixedUpdate, so the push turns with the
    // body. After a half turn about y, (0,0,5) pushes along (0,0,-5), while the same value in
    // force still pushes along (0,0,5).
    type.Property<Vector3>(
        "relativeForce", [](const ConstantForce& c) { return c.relativeForce(); },
        [](ConstantForce& c, Vector3 f) { c.relativeForce(f); });
    type.Property<Vector3>(
        "torque", [](const ConstantForce& c) { return c.torque(); },
        [](ConstantForce& c, Vector3 t) { c.torque(t); });
    // Follows the body's rotation as relativeForce does; torque above stays fixed to the world
    // axes.
    type.Property<Vector3>(
        "relativeTorque", [](const ConstantForce& c) { return c.relativeTorque(); },
        [](ConstantForce& c, Vector3 t) { c.relativeTorque(t); });
}

}  // namespace engine
