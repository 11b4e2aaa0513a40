/*
 * Answers physics questions from game code against the world of the engine that is current at the
 * time of the call. The static functions hold no state: they look the world up through World(),
 * which creates and attaches one on first use, and pass their arguments on, turning line segments
 * into rays and sphere checks into overlap lists. The RaycastHit helpers work from the collider
 * pointer a query filled in, so they give null while it is null.
 */
#include "engine/physics/physics.h"

#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"

namespace engine {

GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

// For a collider on a child of a rigid body this is the body's transform, not the child's.
Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    if (Rigidbody* rb = collider->attachedRigidbody()) return &rb->transform();
    return &collider->transform();
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

namespace {
PhysicsWorld& World() {
    return PhysicsWorld::Of(Engine::Current());
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return World().Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
    return World().Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return World().Raycast(ray.origin, ray.direction, &hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return World().RaycastAll(origin, direction, maxDistance, layerMask, q);
}

// The difference need not be normalised, since the world does that; its length is the reach. From
// (0,0,0) to (0,3,4) the ray reaches 5, and equal ends give false.
bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction q) {
    return World().Raycast(start, end - start, nullptr, glm::length(end - start), layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
    return World().Raycast(start, end - start, &hit, glm::length(end - start), layerMask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    return World().OverlapSphere(center, radius, layerMask, q);
}

// Builds the whole overlap list to ask whether it is empty. The default mask here leaves out the
// Ignore Raycast layer, while that of OverlapSphere does not.
bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q) {
    return !World().OverlapSphere(center, radius, layerMask, q).empty();
}

Vector3 Physics::gravity() {
    return World().gravity();
}
void Physics::gravity(const Vector3& g) {
    World().gravity(g);
}
bool Physics::queriesHitTriggers() {
    return World().queriesHitTriggers();
}
void Physics::queriesHitTriggers(bool hit) {
    World().queriesHitTriggers(hit);
}
void Physics::SyncTransforms() {
    World().SyncTransforms();
}

}  // namespace engine
