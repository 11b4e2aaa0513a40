#pragma once
// Physics for game code: the world stepped by the engine, contacts, and the static query API.
//
// Queries and triggers. By default a query hits trigger colliders as well as solid ones:
// QueryTriggerInteraction::UseGlobal resolves to Physics::queriesHitTriggers(), which starts true.
// Pass QueryTriggerInteraction::Ignore to see solid colliders only (or Collide to force hits).
//
// Ray casts start outside what they hit: a collider that contains the ray's origin is not reported
// (a ray fired from inside a character's own capsule does not hit that capsule).
//
// Poses. A collider's pose is read when it is enabled, before every physics step, and on
// Physics::SyncTransforms(). Colliders on rigid bodies and character controllers are also re-read
// before every query; colliders without either are level geometry and are expected to stay put
// between steps.
//
// Contacts. After each physics step the world compares the touching pairs with those of the last
// step and calls, on every enabled component of both objects (lower collider first, pairs in the
// order the colliders were first enabled): OnTriggerExit for pairs that separated, then
// OnTriggerEnter / OnCollisionEnter for new pairs. Trigger pairs need a rigid body or a character
// controller on at least one side; collision pairs need a non-kinematic rigid body on at least one
// side. Disabling or destroying a collider ends its trigger pairs at once with OnTriggerExit (a scene
// swap or the engine's shutdown ends them silently).
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/layers.h"
#include "engine/math.h"
#include "engine/physics_step.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class ForceMode {
    Force,           // mass-scaled, over the step
    Acceleration,    // over the step, mass ignored
    Impulse,         // mass-scaled, at once
    VelocityChange,  // at once, mass ignored
};

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;

    // The object of the collider that was hit.
    GameObject* gameObject() const;
    // The rigid body's transform when the collider belongs to one, otherwise the collider's.
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

struct ContactPoint {
    Vector3 point{0};
    Vector3 normal{0};  // points from the other collider towards this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: everything is seen from the receiving object ("other" is the
// collider it touched).
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other side's body, may be null
    Vector3 relativeVelocity{0};     // other's velocity minus this one's, before the step
    Vector3 impulse{0};              // total impulse that resolved the contact, on this side
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

// The physics world of one engine: a service stepped through IPhysicsStep.
class PhysicsWorld final : public Engine::ServiceBase, public IPhysicsStep {
  public:
    // The engine's world, created and attached (SetPhysics) on first use.
    static PhysicsWorld& Of(Engine& engine);

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(float seconds) override;
    void OnObjectDestroyed(GameObject& go) override;

    Vector3 gravity() const;
    void gravity(const Vector3& g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void queriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    void SyncTransforms();

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction q);
    // One hit per collider, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction q);
    // Colliders touching or inside the sphere, in the order they were first enabled.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction q);

    // Level geometry for navigation: world-space triangles of the enabled solid colliders that have
    // no rigid body and are not character controllers, on the layers of `layerMask`. Spheres and
    // capsules contribute their bounding boxes. `skip` (optional) drops colliders by object.
    void CollectStaticTriangles(int layerMask, std::vector<float>& vertices, std::vector<int>& triangles,
                                bool (*skip)(const GameObject&) = nullptr);

    int colliderCount() const;
    int bodyCount() const;
    Engine& engine() const { return engine_; }

    struct Impl;

  private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    bool ResolveHitTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers_
                                                       : q == QueryTriggerInteraction::Collide;
    }

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = true;
};

// Queries over the current engine's world.
struct Physics {
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << Layers::IgnoreRaycast;
    // Everything but "Ignore Raycast": the mask when none is given.
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static Vector3 gravity();
    static void gravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void queriesHitTriggers(bool hit);
    static void SyncTransforms();
};

}  // namespace engine
