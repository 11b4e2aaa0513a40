// The physics world on Bullet. Every Bullet type stays in this file.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/geometry.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Bt turns the engine's types into Bullet's and Gl turns them back.
btVector3 Bt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 Gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
// The engine's constructor takes w first and Bullet's takes it last, so the orders here and in Bt
// differ on purpose; mixing them up would compile and give wrong rotations.
Quaternion Gl(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

// Broadphase groups: level geometry never pairs with level geometry.
constexpr int kGroupStatic = 1;
// The groups are bits that combine into masks. Level geometry has the mask 2 | 4 = 6, so two
// static objects fail the test, 1 & 6 being 0.
constexpr int kGroupKinematic = 2;
constexpr int kGroupDynamic = 4;
constexpr int kGroupAll = kGroupStatic | kGroupKinematic | kGroupDynamic;

// What a Bullet object's user pointer points at.
constexpr int kTagCollider = 1;
// The tag says which cast of the user pointer is valid: a ColliderBinding for an object tagged as
// a collider, a BodyBinding for one tagged as a body.
constexpr int kTagBody = 2;

constexpr float kCollisionSlop = 0.01f;  // solid contacts count while this close
// Infinite ray lengths are cut to this, because Bullet needs a finite end point.
constexpr float kMaxRayLength = 1e6f;
// Two surfaces of this value meet with 0.75 * 0.75 = 0.5625.
constexpr float kFriction = 0.75f;  // Bullet multiplies the two sides' values

// A placement read from a transform and kept as the last one handed to Bullet, so that a later
// read shows what changed. A new position or rotation can be applied in place, while a new scale
// needs new shapes, which is why the two comparisons are separate. Both compare exactly, with no
// tolerance.
struct Pose {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1};
    bool SamePlacement(const Pose& o) const { return position == o.position && rotation == o.rotation; }
    bool operator==(const Pose& o) const { return SamePlacement(o) && scale == o.scale; }
};

Pose ReadPose(const Transform& t) {
    return {t.position(), t.rotation(), t.lossyScale()};
}
btTransform Frame(const Vector3& p, const Quaternion& q) {
    return btTransform(Bt(q), Bt(p));
}
btTransform Frame(const Pose& p) {
    return Frame(p.position, p.rotation);
}

// Counts the object itself as part of its subtree; a null root gives false.
bool InSubtree(const GameObject& g, const GameObject* root) {
    for (const GameObject* p = &g; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

float MaxComponent(const Vector3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace

namespace detail {

// Attach picks the role from the collider's kind, its trigger flag and the nearest registered
// body, and picks it again on each Refresh.
enum class Role {
    Static,     // level geometry: its own object, no body
    Moving,     // a trigger moving with a body: its own object
    Part,       // a solid child shape of a body's compound
    Character,  // a character controller's kinematic capsule
};

struct BodyBinding;

// Ties one collider component to what stands for it in Bullet. Impl::colliders owns it and the
// component points back through binding_. A collider with the Part role has no object of its own:
// its shape hangs on the body, and `body` and `part` say where.
struct ColliderBinding {
    Collider* collider = nullptr;
    uint64_t id = 0;
    Role role = Role::Static;
    // Scaled dimensions for the exact queries.
    Vector3 halfExtents{0};
    float radius = 0;
    // Distance from the capsule's centre to the centre of either round end, which is half the
    // height less the radius.
    float halfSegment = 0;
    btTransform local = btTransform::getIdentity();  // shape frame in the object's frame
    // Declared in this order so that the object goes before its shape and the shape before its mesh.
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    BodyBinding* body = nullptr;
    // Index in the body's parts and in its compound; -1 while the collider is not a part.
    int part = -1;
    Pose last;
};

// Ties one Rigidbody to its btRigidBody and to the colliders that move with it. Solid colliders
// form the body's own shape; triggers keep separate objects that are moved after it. Both lists
// hold plain pointers to bindings owned by Impl::colliders, so a collider must leave them before
// its binding is erased.
struct BodyBinding {
    Rigidbody* rb = nullptr;
    uint64_t id = 0;
    // The shape of a body without parts, so that Bullet has one to point at.
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btCompoundShape> compound;  // null when the body uses its single part's shape
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderBinding*> parts;     // by id; index = compound child index
    std::vector<ColliderBinding*> triggers;  // by id
    Pose last;
    // Taken just before the solver runs. By the time contacts are reported the solver has changed
    // the velocity, and Collision::relativeVelocity needs the earlier one.
    Vector3 velocityBefore{0};
    bool inWorld = false;
};

}  // namespace detail

using detail::BodyBinding;
using detail::ColliderBinding;
using detail::Role;

// ---------------------------------------------------------------- world state

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& w) : self(w), engine(w.engine()) {
        world.setGravity(Bt(gravity));
        // Bullet then refreshes the bounds of active objects alone. Sleeping level geometry costs
        // nothing per step, but its bounds must be updated by hand when it is moved, as
        // SyncCollider does.
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        // Objects leave the Bullet world while it still exists, since the members declared after
        // it are destroyed first. Then the back pointers are cleared, which the destructors of
        // Collider and Rigidbody test before they call into this class.
        for (auto& [id, b] : colliders)
            if (b->object) world.removeCollisionObject(b->object.get());
        for (auto& [id, bb] : bodies)
            if (bb->inWorld) world.removeRigidBody(bb->body.get());
        for (auto& [id, b] : colliders) b->collider->binding_ = nullptr;
        for (auto& [id, bb] : bodies) bb->rb->binding_ = nullptr;
    }

    // A pair that touched in the last step. `entered` turns true just before its enter hooks run,
    // so a pair whose enter event was dropped ends without an exit.
    struct PairState {
        uint64_t a = 0, b = 0;
        bool trigger = false;
        bool entered = false;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;

    PhysicsWorld& self;
    Engine& engine;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Vector3 gravity{0, -9.81f, 0};
    // Counting starts at 1 because a physicsId_ of 0 means that the collider has no number yet.
    uint64_t nextColliderId = 1;
    uint64_t nextBodyId = 1;
    // Sorted by id, so a walk goes in the order of first enabling, which events and query results
    // depend on. The bindings sit behind unique_ptr so that their addresses stay fixed for
    // Bullet's user pointers.
    std::map<uint64_t, std::unique_ptr<ColliderBinding>> colliders;
    std::map<uint64_t, std::unique_ptr<BodyBinding>> bodies;
    std::map<uint64_t, ColliderBinding*> moving;  // Moving and Character roles
    std::map<PairKey, PairState> pairs;

    // ------------------------------------------------ shapes and frames

    void BuildShape(ColliderBinding& b) {
        // Makes the shape anew from the component's dimensions and the object's scale. The caller
        // must have taken the old shape out of the Bullet world, because it is freed here. Sizes
        // use the absolute scale and centres the signed one, so a mirrored object mirrors the
        // offset: a centre of (0, 0, 1) under a z scale of -3 lands at z = -3.
        Collider* c = b.collider;
        const Vector3 signedScale = c->transform().lossyScale();
        const Vector3 s = glm::abs(signedScale);
        // The object points at the shape and the shape at the mesh, so they are freed in that
        // order.
        b.object.reset();
        b.shape.reset();
        b.mesh.reset();
        b.local = btTransform::getIdentity();
        switch (c->kind()) {
            case Collider::Kind::Box: {
                auto* box = static_cast<BoxCollider*>(c);
                // A size of (1, 1, 1) under a scale of (2, 1, -3) gives half extents of (1, 0.5,
                // 1.5). The floor keeps a flat box from having no thickness at all.
                const Vector3 h = glm::max(glm::abs(box->size()) * s * 0.5f, Vector3(1e-4f));
                b.halfExtents = h;
                auto shape = std::make_unique<btBoxShape>(Bt(h));
                // The margin may take up at most half of the thinnest half extent: a half extent
                // of 0.05 gives 0.025 instead of 0.04.
                shape->setMargin(std::min(0.04f, 0.5f * std::min(h.x, std::min(h.y, h.z))));
                b.shape = std::move(shape);
                b.local.setOrigin(Bt(box->center() * signedScale));
                break;
            }
            case Collider::Kind::Sphere: {
                auto* sphere = static_cast<SphereCollider*>(c);
                // A sphere shape has a single radius, so an uneven scale is covered by its largest
                // axis.
                b.radius = std::max(1e-4f, std::abs(sphere->radius()) * MaxComponent(s));
                b.shape = std::make_unique<btSphereShape>(b.radius);
                b.local.setOrigin(Bt(sphere->center() * signedScale));
                break;
            }
            case Collider::Kind::Capsule: {
                auto* cap = static_cast<CapsuleCollider*>(c);
                const int axis = std::clamp(cap->direction(), 0, 2);
                const float sa = s[axis];
                // The scales of the two axes across the capsule; for direction 1, which is y,
                // these are z and x.
                const float sr = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
                b.radius = std::max(1e-4f, std::abs(cap->radius()) * sr);
                // A capsule cannot be shorter than its two round ends. Height 2 with radius 0.5
                // gives a half segment of 0.5; height 0.6 is raised to 1 and gives 0, which is a
                // sphere.
                const float height = std::max(std::abs(cap->height()) * sa, 2 * b.radius);
                b.halfSegment = height * 0.5f - b.radius;
                // Bullet takes the distance between the centres of the round ends, not the full
                // height.
                b.shape = std::make_unique<btCapsuleShape>(b.radius, 2 * b.halfSegment);
                b.local.setOrigin(Bt(cap->center() * signedScale));
                // Bullet's capsule stands along y. A quarter turn about z lays it along x, and one
                // about x lays it along z.
                if (axis == 0) b.local.setRotation(btQuaternion(btVector3(0, 0, 1), -SIMD_HALF_PI));
                if (axis == 2) b.local.setRotation(btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI));
                break;
            }
            case Collider::Kind::Character: {
                auto* cc = static_cast<CharacterController*>(c);
                // The character's capsule stands along y, so the wider of the x and z scales sets
                // the radius and the y scale sets the height.
                b.radius = std::max(1e-4f, std::abs(cc->radius()) * std::max(s.x, s.z));
                const float height = std::max(std::abs(cc->height()) * s.y, 2 * b.radius);
                b.halfSegment = height * 0.5f - b.radius;
                b.shape = std::make_unique<btCapsuleShape>(b.radius, 2 * b.halfSegment);
                b.local.setOrigin(Bt(cc->center() * signedScale));
                break;
            }
            case Collider::Kind::Mesh: {
                auto* mc = static_cast<MeshCollider*>(c);
                const auto& v = mc->vertices();
                const auto& t = mc->triangles();
                auto mesh = std::make_unique<btTriangleMesh>();
                const int n = static_cast<int>(v.size());
                // One or two indices left over at the end are ignored, and a triangle with an
                // index outside the vertex list is skipped instead of reading past the list.
                for (size_t i = 0; i + 2 < t.size(); i += 3) {
                    const int a = t[i], bi = t[i + 1], ci = t[i + 2];
                    if (a < 0 || bi < 0 || ci < 0 || a >= n || bi >= n || ci >= n) continue;
                    mesh->addTriangle(Bt(v[size_t(a)] * signedScale), Bt(v[size_t(bi)] * signedScale),
                                      Bt(v[size_t(ci)] * signedScale));
                }
                // Without a usable triangle the shape stays null. Attach then makes no object, so
                // the collider is registered but touches nothing and is found by no query.
                if (mesh->getNumTriangles() == 0) break;
                b.mesh = std::move(mesh);
                // The shape refers to the triangle mesh and does not copy it, so b.mesh has to
                // live as long as the shape.
                b.shape = std::make_unique<btBvhTriangleMeshShape>(b.mesh.get(), true);
                break;
            }
        }
    }

    // The shape's world frame for an object pose (standalone roles).
    btTransform WorldFrame(const ColliderBinding& b, const Pose& p) const {
        if (b.role == Role::Character)  // upright whatever the object's rotation
            return btTransform(btQuaternion::getIdentity(),
                               Bt(p.position + p.rotation * Gl(b.local.getOrigin())));
        // The scale is already in the shape and in its offset, so this frame holds a rotation and
        // a position alone.
        return Frame(p) * b.local;
    }

    // The shape's current world frame as Bullet holds it.
    btTransform CurrentFrame(const ColliderBinding& b) const {
        // A part has no object of its own, so its place follows from the body's pose and its frame
        // within the body.
        if (b.role == Role::Part) return b.body->body->getWorldTransform() * PartLocal(*b.body, b);
        if (b.object) return b.object->getWorldTransform();
        return WorldFrame(b, ReadPose(b.collider->transform()));
    }

    static btTransform PartLocal(const BodyBinding& bb, const ColliderBinding& part) {
        // Without a compound the body uses the shape of its single part, and RebuildBody chooses
        // that when the part's local frame is the identity.
        return bb.compound ? bb.compound->getChildTransform(part.part) : btTransform::getIdentity();
    }

    btTransform PartFrame(const BodyBinding& bb, const ColliderBinding& part, const Pose& partPose) const {
        // The part's frame as seen from the body. With no rotation, a body at (10, 0, 0) and a
        // collider's object at (10, 1, 0) give (0, 1, 0), to which the collider's own offset is
        // added.
        return Frame(bb.last).inverse() * Frame(partPose) * part.local;
    }

    // ------------------------------------------------ registration

    BodyBinding* NearestBody(const Collider& c) const {
        // The search starts at the collider's own object and goes up. A body without a binding is
        // passed over, so the colliders of a disabled body belong to the next one above. Mesh and
        // character colliders get no body, and the ray query relies on that for meshes.
        if (c.kind() == Collider::Kind::Mesh || c.kind() == Collider::Kind::Character) return nullptr;
        for (const GameObject* g = &c.gameObject(); g; g = g->Parent())
            for (Rigidbody* rb : g->GetComponents<Rigidbody>())
                if (rb->binding_) return rb->binding_;
        return nullptr;
    }

    static bool IsKinematic(const BodyBinding& bb) { return bb.rb->isKinematic_; }

    // Picks the role and then puts the collider into the world: a part joins the shape of its
    // body, and the other roles get a collision object of their own. The binding must be detached
    // and its shape already built.
    void Attach(ColliderBinding& b) {
        Collider* c = b.collider;
        BodyBinding* body = NearestBody(*c);
        if (c->kind() == Collider::Kind::Character)
            b.role = Role::Character;
        else if (!body)
            b.role = Role::Static;
        else
            b.role = c->isTrigger() ? Role::Moving : Role::Part;
        b.body = body;
        b.last = ReadPose(c->transform());
        if (!b.shape) return;  // an empty mesh

        if (b.role == Role::Part) {
            auto& parts = body->parts;
            // Keeps the parts sorted by id. A collider with id 2 that is enabled again goes back
            // between 1 and 3, so the order of the parts does not depend on what was switched off
            // and on.
            parts.insert(std::upper_bound(parts.begin(), parts.end(), &b,
                                          [](const ColliderBinding* x, const ColliderBinding* y) {
                                              return x->id < y->id;
                                          }),
                         &b);
            RebuildBody(*body);
            return;
        }

        // These starting values are those of level geometry; the other roles replace them.
        int group = kGroupStatic, mask = kGroupKinematic | kGroupDynamic;
        if (b.role == Role::Character) {
            // Characters are rigid bodies of mass 0 marked kinematic, which is why they are added
            // with addRigidBody below while the other roles use addCollisionObject.
            auto rbody = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(0, nullptr, b.shape.get()));
            rbody->setCollisionFlags(rbody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.object = std::move(rbody);
            group = kGroupKinematic;
            mask = kGroupAll;
        } else {
            b.object = std::make_unique<btCollisionObject>();
            b.object->setCollisionShape(b.shape.get());
            if (b.role == Role::Static) {
                b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                            btCollisionObject::CF_STATIC_OBJECT);
            } else {
                b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                // The trigger takes the group of the body it moves with, so it has to be attached
                // again when the body's kind changes; BodyKindChanged does that.
                group = IsKinematic(*body) ? kGroupKinematic : kGroupDynamic;
                mask = kGroupAll;
            }
        }
        // With this flag Bullet still finds the contacts but does not resolve them, so a trigger
        // shows up in GatherTouches and pushes nothing.
        if (c->isTrigger())
            b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b.object->setFriction(kFriction);
        b.object->setUserPointer(&b);
        b.object->setUserIndex(kTagCollider);
        const btTransform frame = WorldFrame(b, b.last);
        b.object->setWorldTransform(frame);
        // Both frames start out equal, so that being placed in the world does not look like a
        // movement from the origin.
        b.object->setInterpolationWorldTransform(frame);
        if (b.role == Role::Character)
            world.addRigidBody(static_cast<btRigidBody*>(b.object.get()), group, mask);
        else
            world.addCollisionObject(b.object.get(), group, mask);
        // Sleep keeps level geometry out of the refresh of bounds in each step. What can move must
        // not fall asleep, or its bounds would go stale.
        b.object->forceActivationState(b.role == Role::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);

        if (b.role == Role::Moving) {
            auto& trig = body->triggers;
            trig.insert(std::upper_bound(
                            trig.begin(), trig.end(), &b,
                            [](const ColliderBinding* x, const ColliderBinding* y) { return x->id < y->id; }),
                        &b);
        }
        // These roles can move between steps, so SyncMoving reads them again before a query.
        if (b.role == Role::Moving || b.role == Role::Character) moving[b.id] = &b;
    }

    // Undoes Attach but keeps the shape and the mesh, so that Attach can follow directly. A part
    // has no object to remove; it leaves when the body is rebuilt without it, and that has to
    // happen before its shape is freed.
    void Detach(ColliderBinding& b) {
        if (b.object) {
            world.removeCollisionObject(b.object.get());
            b.object.reset();
        }
        moving.erase(b.id);
        if (BodyBinding* body = b.body) {
            if (b.role == Role::Part) {
                std::erase(body->parts, &b);
                RebuildBody(*body);
            } else {
                std::erase(body->triggers, &b);
            }
        }
        b.body = nullptr;
        b.part = -1;
    }

    // The order matters: Detach stops Bullet from using the old shape, BuildShape frees and
    // replaces it, and Attach needs the new one. Attach also looks for the role and the body
    // again, so this serves for changed flags and bodies as well as for changed sizes.
    void Refresh(ColliderBinding& b) {
        Detach(b);
        BuildShape(b);
        Attach(b);
    }

    void RegisterCollider(Collider* c) {
        if (c->binding_) return;
        auto owned = std::make_unique<ColliderBinding>();
        ColliderBinding& b = *owned;
        b.collider = c;
        // The number is given once and stays with the component, so a collider that is disabled
        // and enabled again keeps its place in the order.
        if (c->physicsId_ == 0) c->physicsId_ = nextColliderId++;
        b.id = c->physicsId_;
        c->binding_ = &b;
        c->world_ = &self;
        colliders[b.id] = std::move(owned);
        BuildShape(b);
        Attach(b);
    }

    // Takes a collider out of the world together with its pairs. Trigger pairs whose enter event
    // ran are collected on the way and get their exits at the end, when the maps are settled,
    // because the hooks may register or unregister colliders themselves. A second call finds no
    // binding and does nothing.
    void UnregisterCollider(Collider* c, bool deliverExits) {
        ColliderBinding* b = c->binding_;
        if (!b) return;
        c->binding_ = nullptr;
        Detach(*b);
        const uint64_t id = b->id;
        std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ended;
        for (auto it = pairs.begin(); it != pairs.end();) {
            const PairState& p = it->second;
            if (p.a == id || p.b == id) {
                if (p.trigger && p.entered) {
                    Collider* a = p.a == id ? c : ColliderById(p.a);
                    Collider* other = p.b == id ? c : ColliderById(p.b);
                    ended.emplace_back(a, other);
                }
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
        // This frees the binding, so `b` must not be used from here on.
        colliders.erase(id);
        if (!deliverExits || engine.unloading()) return;
        for (auto& [a, other] : ended)
            DeliverPair(a, other,
                        [](Component& comp, Collider& o, bool) { ComponentHooks::TriggerExit(comp, o); });
    }

    Collider* ColliderById(uint64_t id) const {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : it->second->collider;
    }

    // Makes a body around the empty shape with a passing mass of 1; RebuildBody then gives it its
    // real shape, mass, flags and place in the world. A body that is already registered is left
    // alone.
    void RegisterBody(Rigidbody* rb) {
        if (rb->binding_) return;
        auto owned = std::make_unique<BodyBinding>();
        BodyBinding& bb = *owned;
        bb.rb = rb;
        bb.id = nextBodyId++;
        bb.empty = std::make_unique<btEmptyShape>();
        bb.last = ReadPose(rb->transform());
        bb.body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1, nullptr, bb.empty.get()));
        bb.body->setWorldTransform(Frame(bb.last));
        bb.body->setInterpolationWorldTransform(Frame(bb.last));
        bb.body->setUserPointer(&bb);
        bb.body->setUserIndex(kTagBody);
        bb.body->setFriction(kFriction);
        // PreStep applies the drag, so Bullet's own damping is switched off.
        bb.body->setDamping(0, 0);
        // Without this flag Bullet would put the world's gravity on the body whenever it is added,
        // overriding useGravity.
        bb.body->setFlags(bb.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // Velocities set or saved while the body was not registered take effect now.
        bb.body->setLinearVelocity(Bt(rb->velocity_));
        bb.body->setAngularVelocity(Bt(rb->angularVelocity_));
        // Set before the child colliders are looked at, because NearestBody recognises a
        // registered body by its binding.
        rb->binding_ = &bb;
        rb->world_ = &self;
        bodies[bb.id] = std::move(owned);
        RebuildBody(bb);
        // Colliders already enabled below this body now move with it.
        for (Collider* c : rb->gameObject().GetComponentsInChildren<Collider>(true))
            if (c->binding_ && c->binding_->body != &bb && NearestBody(*c) == &bb) Refresh(*c->binding_);
    }

    // Saves the velocities in the component, so that the body goes on with them when it is enabled
    // again, and hands its colliders on.
    void UnregisterBody(Rigidbody* rb) {
        BodyBinding* bb = rb->binding_;
        if (!bb) return;
        rb->binding_ = nullptr;
        rb->velocity_ = Gl(bb->body->getLinearVelocity());
        rb->angularVelocity_ = Gl(bb->body->getAngularVelocity());
        if (bb->inWorld) world.removeRigidBody(bb->body.get());
        bb->inWorld = false;
        // The colliders are taken out by hand, since Detach would rebuild the departing body once
        // for each part. Their shapes stay and are used again by Attach.
        std::vector<ColliderBinding*> members = bb->parts;
        members.insert(members.end(), bb->triggers.begin(), bb->triggers.end());
        bb->parts.clear();
        bb->triggers.clear();
        for (ColliderBinding* m : members) {
            if (m->object) world.removeCollisionObject(m->object.get());
            m->object.reset();
            moving.erase(m->id);
            m->body = nullptr;
            m->part = -1;
        }
        for (ColliderBinding* m : members) Attach(*m);  // to a body further up, or as level geometry
        bodies.erase(bb->id);
    }

    // Puts the body together again from its present parts, mass and flags. It leaves the world
    // first and is added at the end, because Bullet takes the group and the mask when a body is
    // added. The velocities are not touched.
    void RebuildBody(BodyBinding& bb) {
        Rigidbody* rb = bb.rb;
        if (bb.inWorld) world.removeRigidBody(bb.body.get());
        bb.inWorld = false;
        bb.last = ReadPose(rb->transform());
        // The usual body, one collider centred on its own object, needs no compound.
        const bool single = bb.parts.size() == 1 &&
                            &bb.parts[0]->collider->gameObject() == &rb->gameObject() &&
                            bb.parts[0]->local == btTransform::getIdentity();
        std::unique_ptr<btCompoundShape> compound;
        if (!single && !bb.parts.empty()) compound = std::make_unique<btCompoundShape>(false);
        for (size_t i = 0; i < bb.parts.size(); ++i) {
            ColliderBinding* p = bb.parts[i];
            p->last = ReadPose(p->collider->transform());
            if (compound) compound->addChildShape(PartFrame(bb, *p, p->last), p->shape.get());
            // The part at index i is child i of the compound, which lets Resolve go from a
            // contact's child index to the collider.
            p->part = static_cast<int>(i);
        }
        btCollisionShape* shape = bb.empty.get();
        if (compound) shape = compound.get();
        if (single) shape = bb.parts[0]->shape.get();
        const bool kinematic = IsKinematic(bb);
        // Bullet treats a mass of 0 as a body that forces and contacts do not move.
        const float mass = kinematic ? 0.0f : std::max(rb->mass_, 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) {
            // The empty shape offers no usable inertia, so a body without parts gets a tenth of
            // its mass on each axis and torque can still turn it: a mass of 10 gives (1, 1, 1).
            if (bb.parts.empty())
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            else
                shape->calculateLocalInertia(mass, inertia);
        }
        // The new shape is set before the next statement frees the old compound, which the body
        // may still be using.
        bb.body->setCollisionShape(shape);
        bb.compound = std::move(compound);
        bb.body->setMassProps(mass, inertia);
        // Read after setMassProps, because that call sets or clears Bullet's static flag according
        // to the mass.
        int flags = bb.body->getCollisionFlags();
        flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                          : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        bb.body->setCollisionFlags(flags);
        bb.body->updateInertiaTensor();
        ApplyConstraints(bb);
        // This comes after the mass is set, since Bullet turns the gravity it is given into a
        // force by way of the mass.
        ApplyGravity(bb);
        const btTransform frame = Frame(bb.last);
        bb.body->setWorldTransform(frame);
        // A kinematic body keeps its earlier interpolation frame, from which Bullet works out how
        // fast it moved.
        if (!kinematic) bb.body->setInterpolationWorldTransform(frame);
        // A body without parts gets the mask 0: it moves but touches nothing.
        world.addRigidBody(bb.body.get(), kinematic ? kGroupKinematic : kGroupDynamic,
                           bb.parts.empty() ? 0 : kGroupAll);
        bb.body->forceActivationState(DISABLE_DEACTIVATION);
        bb.inWorld = true;
    }

    void BodyKindChanged(BodyBinding& bb) {
        RebuildBody(bb);
        // Worked through on a copy, because Refresh takes each trigger out of bb.triggers and puts
        // it back.
        std::vector<ColliderBinding*> trig = bb.triggers;  // their broadphase group follows the body
        for (ColliderBinding* t : trig) Refresh(*t);
    }

    void ApplyGravity(BodyBinding& bb) {
        bb.body->setGravity(bb.rb->useGravity_ ? Bt(gravity) : btVector3(0, 0, 0));
    }

    static void ApplyConstraints(BodyBinding& bb) {
        // A factor of 0 blocks the axis and 1 leaves it free. PreStep multiplies the velocities by
        // the same factors.
        const int f = bb.rb->constraints_;
        namespace RC = RigidbodyConstraints;
        bb.body->setLinearFactor(btVector3((f & RC::FreezePositionX) ? 0 : 1,
                                           (f & RC::FreezePositionY) ? 0 : 1,
                                           (f & RC::FreezePositionZ) ? 0 : 1));
        bb.body->setAngularFactor(btVector3((f & RC::FreezeRotationX) ? 0 : 1,
                                            (f & RC::FreezeRotationY) ? 0 : 1,
                                            (f & RC::FreezeRotationZ) ? 0 : 1));
    }

    // ------------------------------------------------ pose sync

    void SyncCollider(ColliderBinding& b) {
        // Parts are moved by SyncBody, and a mesh without triangles has no object to move.
        if (b.role == Role::Part || !b.object) return;
        const Pose pose = ReadPose(b.collider->transform());
        if (pose == b.last) return;
        // The scale is built into the shape, so a new scale needs a new shape; anything else is a
        // matter of moving the object.
        if (pose.scale != b.last.scale) {
            Refresh(b);
            return;
        }
        b.last = pose;
        b.object->setWorldTransform(WorldFrame(b, pose));
        // Queries may come before the next step, and a step does not refresh sleeping objects, so
        // the bounds are updated at once.
        world.updateSingleAabb(b.object.get());
    }

    // Brings Bullet up to date with transforms that game code has changed. A changed scale
    // rebuilds the shapes and the body; a changed placement is applied in place.
    void SyncBody(BodyBinding& bb) {
        const Pose pose = ReadPose(bb.rb->transform());
        bool rebuild = pose.scale != bb.last.scale;
        // A part on the body's own object shares the scale compared above, so the parts on child
        // objects are what remains to be checked.
        for (ColliderBinding* p : bb.parts)
            if (!rebuild && &p->collider->gameObject() != &bb.rb->gameObject() &&
                p->collider->transform().lossyScale() != p->last.scale)
                rebuild = true;
        if (rebuild) {
            if (bb.inWorld) world.removeRigidBody(bb.body.get());  // before its shapes go
            bb.inWorld = false;
            for (ColliderBinding* p : bb.parts) BuildShape(*p);
            RebuildBody(bb);
            return;
        }
        bool moved = false;
        if (!pose.SamePlacement(bb.last)) {
            bb.last = pose;
            const btTransform frame = Frame(pose);
            bb.body->setWorldTransform(frame);
            // A kinematic body keeps the old interpolation frame, so that Bullet derives a
            // velocity from the move and can pass it on to what the body touches.
            if (!IsKinematic(bb)) bb.body->setInterpolationWorldTransform(frame);  // a teleport
            moved = true;
        }
        // Parts on child objects may move relative to the body.
        for (ColliderBinding* p : bb.parts) {
            // A part on the body's own object does not shift against the body. A part on another
            // object rules out the single-shape case, so the compound used below exists.
            if (&p->collider->gameObject() == &bb.rb->gameObject()) continue;
            const Pose pp = ReadPose(p->collider->transform());
            // The part's frame depends on the body as well as on the child, so a moved body calls
            // for a new frame even if the child stayed where it was in the world.
            if (pp.SamePlacement(p->last) && !moved) continue;
            p->last = pp;
            bb.compound->updateChildTransform(p->part, PartFrame(bb, *p, pp), true);
            moved = true;
        }
        if (moved && bb.inWorld) world.updateSingleAabb(bb.body.get());
    }

    void SyncMoving() {
        for (auto& [id, bb] : bodies) SyncBody(*bb);
        for (auto& [id, b] : moving) SyncCollider(*b);
    }

    void SyncAll() {
        for (auto& [id, bb] : bodies) SyncBody(*bb);
        std::vector<ColliderBinding*> all;
        all.reserve(colliders.size());
        for (auto& [id, b] : colliders) all.push_back(b.get());
        for (ColliderBinding* b : all) SyncCollider(*b);
    }

    // ------------------------------------------------ stepping

    void PreStep(float dt) {
        // Transforms are read first, so the step starts from the poses that game code has set.
        SyncAll();
        for (auto& [id, bbp] : bodies) {
            BodyBinding& bb = *bbp;
            Rigidbody* rb = bb.rb;
            btRigidBody* body = bb.body.get();
            // A kinematic body follows its transform, so what was added to it is not applied.
            if (IsKinematic(bb)) {
                bb.velocityBefore = Gl(body->getLinearVelocity());
            } else {
                const float invMass = body->getInvMass();
                btVector3 v = body->getLinearVelocity();
                btVector3 w = body->getAngularVelocity();
                // A velocity change counts in full, an impulse is divided by the mass and an
                // acceleration is multiplied by the time. An impulse of 10 on a mass of 2 adds 5,
                // and an acceleration of 10 over 0.02 s adds 0.2.
                v += Bt(rb->deltaV_ + rb->impulse_ * invMass + rb->acceleration_ * dt);
                // The angular side works alike, with the inverse inertia tensor in place of the
                // inverse mass.
                w += Bt(rb->deltaW_ + rb->angularAcceleration_ * dt) +
                     body->getInvInertiaTensorWorld() * Bt(rb->angularImpulse_);
                // Forces and torques are left to Bullet, which integrates them during the step
                // together with gravity; the drag below therefore does not reduce this step's
                // share of them.
                body->applyCentralForce(Bt(rb->force_));
                body->applyTorque(Bt(rb->torque_));
                // Dividing instead of subtracting means that a large drag slows the body without
                // turning it round. A drag of 1 over 0.02 s takes a speed of 10 to about 9.8.
                v /= 1 + rb->drag_ * dt;
                w /= 1 + rb->angularDrag_ * dt;
                // The factors are 0 on frozen axes, so what was just added there is removed again.
                body->setLinearVelocity(v * body->getLinearFactor());
                body->setAngularVelocity(w * body->getAngularFactor());
                bb.velocityBefore = Gl(body->getLinearVelocity());
            }
            // Cleared for kinematic bodies too, so that nothing piles up and is let loose when the
            // body becomes dynamic.
            rb->force_ = rb->acceleration_ = rb->impulse_ = rb->deltaV_ = Vector3(0);
            rb->torque_ = rb->angularAcceleration_ = rb->angularImpulse_ = rb->deltaW_ = Vector3(0);
        }
    }

    void PostStep() {
        for (auto& [id, bbp] : bodies) {
            BodyBinding& bb = *bbp;
            // Kinematic bodies are led by their transforms, so nothing is written back to them.
            if (IsKinematic(bb) || !bb.inWorld) continue;
            const btTransform& t = bb.body->getWorldTransform();
            Transform& tr = bb.rb->transform();
            tr.position(Gl(t.getOrigin()));
            tr.rotation(Gl(t.getRotation()));
            // Read back from the transform and not taken from Bullet: under a parent the value can
            // come back slightly rounded, and the exact comparison in SyncBody would take that for
            // a move by game code.
            bb.last = ReadPose(tr);
            for (ColliderBinding* trig : bb.triggers) SyncCollider(*trig);
        }
    }

    // ------------------------------------------------ contacts

    struct Touch {
        // `a` is the collider with the lower id. The points are filled in for solid pairs and stay
        // empty for triggers.
        uint64_t a = 0, b = 0;
        bool trigger = false;
        struct Point {
            Vector3 point, normalTowardA;
            float separation;
            float impulse;
        };
        std::vector<Point> points;
    };

    // Finds the collider behind one side of a contact. An object tagged as a collider answers for
    // itself. For a body the index picks the part, and an index out of range, as with a body that
    // uses one shape directly, falls back to the first part.
    ColliderBinding* Resolve(const btCollisionObject* o, int index) const {
        if (o->getUserIndex() == kTagCollider) return static_cast<ColliderBinding*>(o->getUserPointer());
        if (o->getUserIndex() != kTagBody) return nullptr;
        auto* bb = static_cast<BodyBinding*>(o->getUserPointer());
        if (bb->parts.empty()) return nullptr;
        if (index >= 0 && index < static_cast<int>(bb->parts.size())) return bb->parts[size_t(index)];
        return bb->parts.front();
    }

    // A character counts here although it has no body, so triggers react to it. IsDynamic asks for
    // a body and leaves characters out, so a character against a wall makes no collision pair.
    static bool HasBody(const ColliderBinding& b) { return b.role != Role::Static; }
    static bool IsDynamic(const ColliderBinding& b) { return b.body && !IsKinematic(*b.body); }

    Vector3 VelocityOf(const ColliderBinding& b) const {
        // A collider with a body gives the body's velocity from before the step, a character the
        // velocity of its last move, and level geometry zero.
        if (b.body) return b.body->velocityBefore;
        if (b.role == Role::Character) return static_cast<CharacterController*>(b.collider)->velocity();
        return Vector3(0);
    }

    // Turns Bullet's contact points into one Touch per pair of colliders, however many manifolds
    // and points the pair has. It reads what the last step found, so it has to run after
    // stepSimulation.
    std::map<PairKey, Touch> GatherTouches() const {
        std::map<PairKey, Touch> touches;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int count = m->getNumContacts();
            for (int j = 0; j < count; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderBinding* c0 = Resolve(m->getBody0(), pt.m_index0);
                ColliderBinding* c1 = Resolve(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                // Colliders on one object, and below those of one body, do not count as touching
                // each other.
                if (&c0->collider->gameObject() == &c1->collider->gameObject()) continue;
                if (c0->body && c0->body == c1->body) continue;
                const bool trigger = c0->collider->isTrigger() || c1->collider->isTrigger();
                const float dist = pt.getDistance();
                // A trigger needs a real overlap, while a solid pair may be up to 0.01 apart, so a
                // resting contact with a tiny gap still counts. A distance of 0.005 passes for
                // solids and fails for triggers.
                if (trigger ? dist > 0 : dist > kCollisionSlop) continue;
                if (trigger ? !(HasBody(*c0) || HasBody(*c1)) : !(IsDynamic(*c0) || IsDynamic(*c1))) continue;
                // Bullet may list the two sides either way round. Ids 7 and 3 both ways give the
                // key (3, 7), so the pair is found again in the next step.
                const bool zeroIsA = c0->id < c1->id;
                const PairKey key = zeroIsA ? PairKey{c0->id, c1->id} : PairKey{c1->id, c0->id};
                Touch& t = touches[key];
                t.a = key.first;
                t.b = key.second;
                t.trigger = trigger;
                if (trigger) continue;
                const Vector3 nB = Gl(pt.m_normalWorldOnB);  // from body1 towards body0
                // The point lies halfway between the two surfaces, and the normal is turned to
                // point at `a` whichever side Bullet listed first.
                t.points.push_back({(Gl(pt.getPositionWorldOnA()) + Gl(pt.getPositionWorldOnB())) * 0.5f,
                                    zeroIsA ? nB : -nB, dist, pt.getAppliedImpulse()});
            }
        }
        return touches;
    }

    // What is needed to report a change later. The colliders are held through Ref and the
    // velocities are copied, because the hooks of earlier events may destroy or change them.
    struct Event {
        bool enter = false;
        PairKey key;
        bool trigger = false;
        Ref<Collider> a, b;
        Touch touch;
        Vector3 velA{0}, velB{0};
    };

    // Compares this step's touches with the recorded pairs and queues exits before enters. No hook
    // runs until `pairs` is up to date, because hooks can change it and would upset the loops that
    // walk it.
    void Contacts() {
        std::map<PairKey, Touch> touches = GatherTouches();
        std::vector<Event> events;
        for (auto it = pairs.begin(); it != pairs.end();) {
            auto t = touches.find(it->first);
            // A pair that has changed between trigger and solid counts as ended here and as new in
            // the next loop.
            if (t != touches.end() && t->second.trigger == it->second.trigger) {
                ++it;
                continue;
            }
            if (it->second.trigger && it->second.entered) {
                Event e;
                e.key = it->first;
                e.trigger = true;
                e.a = ColliderById(it->second.a);
                e.b = ColliderById(it->second.b);
                events.push_back(std::move(e));
            }
            // Solid pairs are dropped without an event.
            it = pairs.erase(it);
        }
        for (auto& [key, t] : touches) {
            if (pairs.count(key)) continue;
            // Recorded as not yet entered; that changes when the event's turn comes.
            pairs[key] = PairState{t.a, t.b, t.trigger, false};
            Event e;
            e.enter = true;
            e.key = key;
            e.trigger = t.trigger;
            e.a = ColliderById(t.a);
            e.b = ColliderById(t.b);
            e.velA = VelocityOf(*colliders.at(t.a));
            e.velB = VelocityOf(*colliders.at(t.b));
            // Moved out last, after the ids in `t` have been used.
            e.touch = std::move(t);
            events.push_back(std::move(e));
        }
        // Hooks may enable, disable, create or destroy anything: every step below re-checks.
        for (Event& e : events) {
            if (!e.enter) {
                DeliverPair(e.a, e.b, [](Component& c, Collider& other, bool) {
                    ComponentHooks::TriggerExit(c, other);
                });
                continue;
            }
            // Unregistering a collider erases its pairs, so if an earlier hook disabled either
            // side the pair is no longer found and the rest of the event is dropped.
            auto still = [this, &e] {
                auto it = pairs.find(e.key);
                return it != pairs.end() && e.a && e.b && e.a->registered() && e.b->registered();
            };
            if (!still()) continue;
            // Set before the hooks run, so that a hook which disables one of the colliders still
            // brings about the matching exit in UnregisterCollider.
            pairs[e.key].entered = true;
            if (e.trigger) {
                DeliverPair(
                    e.a, e.b,
                    [](Component& c, Collider& other, bool) { ComponentHooks::TriggerEnter(c, other); },
                    still);
            } else {
                DeliverPair(
                    e.a, e.b,
                    [&e](Component& c, Collider& other, bool toA) {
                        Collider* self = toA ? e.a.get() : e.b.get();
                        ComponentHooks::CollisionEnter(c, MakeCollision(e, self, other, toA));
                    },
                    still);
            }
        }
    }

    // Builds the receiver's view of the contact: velocities and normals are stored with respect to
    // `a` and change sign when the receiver is `b`.
    static Collision MakeCollision(const Event& e, Collider* self, Collider& other, bool toA) {
        Collision col;
        col.collider = &other;
        col.gameObject = &other.gameObject();
        col.rigidbody = other.attachedRigidbody();
        col.transform = col.rigidbody ? &col.rigidbody->transform() : &other.transform();
        // If `b` falls at (0, -5, 0) onto a resting `a`, then `a` is told (0, -5, 0) and `b` is
        // told (0, 5, 0).
        col.relativeVelocity = toA ? e.velB - e.velA : e.velA - e.velB;
        float impulse = 0;
        Vector3 normalSum(0);
        for (const auto& p : e.touch.points) {
            const Vector3 n = toA ? p.normalTowardA : -p.normalTowardA;
            col.contacts.push_back({p.point, n, p.separation, self, &other});
            impulse += p.impulse;
            normalSum += n * p.impulse;
        }
        // The sum of the normals weighted by their impulses; friction has no part in it.
        col.impulse = impulse > 0 ? normalSum : Vector3(0);
        return col;
    }

    static bool Receives(const Component& c) {
        return !c.destroyed_ && c.awoken_ && c.enabled() && c.gameObject().activeInHierarchy() &&
               !c.gameObject().pendingDestroy();
    }

    // Calls `f(component, other, toA)` on the components of a's object (other = b), then of b's
    // object (other = a), re-checking everything before each call; `still` can cut delivery short.
    template <class F, class Still = bool (*)()>
    static void DeliverPair(
        const Ref<Collider>& a, const Ref<Collider>& b, F f, Still still = [] { return true; }) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? a : b;
            const Ref<Collider>& other = side == 0 ? b : a;
            if (!self || !other) return;
            // Listed before the first call, because a hook may add or remove components of the
            // object being walked.
            std::vector<Ref<Component>> targets;
            for (const auto& c : self->gameObject().components())
                if (Receives(*c)) targets.emplace_back(c.get());
            for (auto& t : targets) {
                if (!still() || !self || !other) return;
                Component* c = t.get();
                if (!c || !Receives(*c)) continue;
                f(*c, *other, side == 0);
            }
        }
    }

    // ------------------------------------------------ queries

    static bool AcceptQuery(const ColliderBinding& b, int mask, bool triggers) {
        if (b.collider->isTrigger() && !triggers) return false;
        return LayerMask::Contains(mask, b.collider->gameObject().layer());
    }

    // Collects ray hits while Bullet walks the broadphase. Boxes, spheres and capsules are tested
    // exactly inside needsCollision, and meshes are left to Bullet, which reports through
    // addSingleResult; both paths end in Consider. Bullet calls needsCollision as a const method,
    // so the results are mutable.
    struct RayQuery : btCollisionWorld::RayResultCallback {
        RayQuery(const Vector3& from, const Vector3& dir, float length, int mask, bool triggers, bool all)
            : from(from), dir(dir), length(length), mask(mask), triggers(triggers), all(all) {}

        Vector3 from, dir;
        float length;
        int mask;
        bool triggers, all;
        mutable float bestDistance = std::numeric_limits<float>::infinity();
        mutable ColliderBinding* best = nullptr;
        mutable Vector3 bestNormal{0};
        mutable std::map<uint64_t, std::pair<float, Vector3>> hits;  // all: nearest per collider
        mutable std::map<uint64_t, ColliderBinding*> hitBindings;

        void Consider(ColliderBinding& b, float d, const Vector3& n) const {
            if (all) {
                auto it = hits.find(b.id);
                // A mesh can report several triangles, so the nearest hit is kept for each
                // collider.
                if (it == hits.end() || d < it->second.first) {
                    hits[b.id] = {d, n};
                    hitBindings[b.id] = &b;
                }
                return;
            }
            // At equal distance the lower id wins, so the result does not depend on the order in
            // which Bullet visits the objects.
            if (d < bestDistance || (d == bestDistance && best && b.id < best->id)) {
                bestDistance = d;
                best = &b;
                bestNormal = n;
                // Lets Bullet pass over what lies further off: a hit at 30 on a ray of 120 sets
                // the fraction to 0.25.
                const_cast<RayQuery*>(this)->m_closestHitFraction = d / length;
            }
        }

        void TestPrimitive(ColliderBinding& b, const btTransform& frame) const {
            const btMatrix3x3& basis = frame.getBasis();
            const btVector3 rel = Bt(from) - frame.getOrigin();
            const Vector3 lo = Gl(rel * basis);  // basis transposed: into the shape's frame
            const Vector3 ld = Gl(Bt(dir) * basis);
            // The direction has length 1 and the frame has no scale, so distances in the shape's
            // frame are world distances. A search for the nearest hit can stop at the best one so
            // far, while a search for all hits needs the full length.
            const float limit = all ? length : std::min(length, bestDistance);
            float d = 0;
            Vector3 n(0);
            bool hit = false;
            switch (b.collider->kind()) {
                case Collider::Kind::Box:
                    hit = geometry::RayBox(lo, ld, b.halfExtents, limit, d, n);
                    break;
                case Collider::Kind::Sphere:
                    hit = geometry::RaySphere(lo, ld, b.radius, limit, d, n);
                    break;
                case Collider::Kind::Capsule:
                case Collider::Kind::Character:
                    hit = geometry::RayCapsule(lo, ld, b.radius, b.halfSegment, limit, d, n);
                    break;
                case Collider::Kind::Mesh:
                    break;
            }
            if (hit) Consider(b, d, Gl(basis * Bt(n)));
        }

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (obj->getUserIndex() == kTagCollider) {
                auto* b = static_cast<ColliderBinding*>(obj->getUserPointer());
                if (!AcceptQuery(*b, mask, triggers)) return false;
                if (b->collider->kind() == Collider::Kind::Mesh) return true;  // Bullet walks the triangles
                TestPrimitive(*b, obj->getWorldTransform());
                // The exact test has been made, so Bullet is told not to test the object itself.
                return false;
            }
            if (obj->getUserIndex() == kTagBody) {
                auto* bb = static_cast<BodyBinding*>(obj->getUserPointer());
                // The parts are tested one by one, so that the hit names the part's own collider
                // and the layer and trigger filter applies to each.
                for (ColliderBinding* p : bb->parts)
                    if (AcceptQuery(*p, mask, triggers))
                        TestPrimitive(*p, obj->getWorldTransform() * PartLocal(*bb, *p));
            }
            return false;
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // needsCollision lets Bullet go on for meshes alone, and a mesh belongs to no body, so
            // the user pointer is a ColliderBinding.
            auto* b = static_cast<ColliderBinding*>(r.m_collisionObject->getUserPointer());
            Vector3 n = Gl(normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
            // The normal is turned to face the start of the ray, whichever side of the triangle
            // was hit.
            if (glm::dot(n, dir) > 0) n = -n;
            const float len = glm::length(n);
            if (len > 0) n /= len;
            Consider(*b, r.m_hitFraction * length, n);
            // Bullet takes the returned value as its new limit within this mesh. When all hits are
            // wanted, this narrows the search in the mesh but leaves m_closestHitFraction alone,
            // so colliders further off are still found.
            return all ? r.m_hitFraction : m_closestHitFraction;
        }
    };

    static RaycastHit MakeHit(const Vector3& from, const Vector3& dir, ColliderBinding& b, float d,
                              const Vector3& n) {
        RaycastHit h;
        h.distance = d;
        h.point = from + dir * d;
        h.normal = n;
        h.collider = b.collider;
        return h;
    }

    // Moves the centre into the shape's frame and compares squared distances there, which saves
    // the square root. Touching counts as overlapping.
    bool OverlapsSphere(const ColliderBinding& b, const Vector3& center, float r) const {
        const btTransform frame = CurrentFrame(b);
        const Vector3 c = Gl(frame.invXform(Bt(center)));
        switch (b.collider->kind()) {
            case Collider::Kind::Box: {
                const Vector3 d = geometry::ClosestPointOnBox(c, b.halfExtents) - c;
                return glm::dot(d, d) <= r * r;
            }
            case Collider::Kind::Sphere:
                // Spheres of radius 1 and 0.5 overlap while their centres are at most 1.5 apart,
                // which is 2.25 squared.
                return glm::dot(c, c) <= (r + b.radius) * (r + b.radius);
            case Collider::Kind::Capsule:
            case Collider::Kind::Character: {
                const Vector3 d = geometry::ClosestPointOnSegmentY(c, b.halfSegment) - c;
                return glm::dot(d, d) <= (r + b.radius) * (r + b.radius);
            }
            case Collider::Kind::Mesh: {
                // Tests the triangles that Bullet hands over one at a time; once one is within
                // reach the rest are passed over.
                struct Tri : btTriangleCallback {
                    Vector3 c;
                    float r2;
                    bool hit = false;
                    void processTriangle(btVector3* t, int, int) override {
                        if (hit) return;
                        const Vector3 d =
                            geometry::ClosestPointOnTriangle(c, Gl(t[0]), Gl(t[1]), Gl(t[2])) - c;
                        hit = glm::dot(d, d) <= r2;
                    }
                } cb;
                cb.c = c;
                cb.r2 = r * r;
                // Bullet is asked for the triangles near the cube around the sphere, and the
                // callback makes the exact test.
                static_cast<const btConcaveShape*>(b.shape.get())
                    ->processAllTriangles(&cb, Bt(c - Vector3(r)), Bt(c + Vector3(r)));
                return cb.hit;
            }
        }
        return false;
    }

    // ------------------------------------------------ character movement

    struct SweepHit {
        bool hit = false;
        float travel = 0;
        Vector3 normal{0};
        Vector3 point{0};
    };

    // Keeps the closest hit of a character's sweep, leaving out the character itself, triggers and
    // whatever sits on or below the character's object.
    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self,
                      const GameObject* root, const Vector3& dir)
            : ClosestConvexResultCallback(from, to), self(self), root(root), dir(dir) {}
        const btCollisionObject* self;
        const GameObject* root;
        Vector3 dir;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (obj == self) return false;
            if (obj->getUserIndex() == kTagCollider) {
                auto* b = static_cast<const ColliderBinding*>(obj->getUserPointer());
                return !b->collider->isTrigger() && !InSubtree(b->collider->gameObject(), root);
            }
            if (obj->getUserIndex() == kTagBody) {
                auto* bb = static_cast<const BodyBinding*>(obj->getUserPointer());
                return !bb->parts.empty() && !InSubtree(bb->rb->gameObject(), root);
            }
            return false;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // The normal points from the surface to the capsule, so its dot product with the
            // direction is negative when the capsule moves into the surface. Without this filter
            // the floor underfoot would stop a character that walks along it.
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                         r.m_hitNormalLocal;
            if (glm::dot(Gl(n), dir) > -1e-4f) return m_closestHitFraction;  // leaving or sliding along it
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    // Sweeps the capsule `length` along unit `dir`, looking `2 * skin` further so that touching
    // surfaces count; stops `skin` short of what it hits.
    SweepHit Sweep(const ColliderBinding& b, const Vector3& from, const Vector3& dir, float length,
                   float skin) {
        SweepHit h;
        const float reach = length + 2 * skin;
        const Vector3 to = from + dir * reach;
        SweepCallback cb(Bt(from), Bt(to), b.object.get(), &b.collider->gameObject(), dir);
        world.convexSweepTest(static_cast<const btConvexShape*>(b.shape.get()),
                              btTransform(btQuaternion::getIdentity(), Bt(from)),
                              btTransform(btQuaternion::getIdentity(), Bt(to)), cb, 0);
        if (!cb.hasHit()) {
            h.travel = length;
            return h;
        }
        h.hit = true;
        // With length 1 and skin 0.08 the reach is 1.16. A hit at half of that lies at 0.58 and
        // allows 0.5. A hit at 1.10 would allow 1.02 and is clamped to 1, so `hit` can be true
        // although the full length was travelled.
        h.travel = std::clamp(cb.m_closestHitFraction * reach - skin, 0.0f, length);
        h.normal = glm::normalize(Gl(cb.m_hitNormalWorld));
        h.point = Gl(cb.m_hitPointWorld);
        return h;
    }

    int MoveCharacter(CharacterController& cc, const Vector3& motion) {
        // Moves the capsule in three stages, up, sideways and down, each starting where the last
        // one ended. The lift for steps is added in the first and given back in the last. `c` is
        // the capsule's centre throughout, and the transform is written once at the end.
        Transform& t = cc.transform();
        const Vector3 start = t.position();
        const float dt = engine.time().deltaTime();
        ColliderBinding* b = cc.binding_;
        // A controller that is not registered has nothing to sweep with, so it moves unhindered.
        if (!b || !b->object) {
            t.position(start + motion);
            cc.velocity_ = dt > 0 ? motion / dt : Vector3(0);
            cc.collisionFlags_ = CollisionFlags::None;
            return cc.collisionFlags_;
        }
        // Too short a motion is dropped. The flags stay as the last move left them, so a grounded
        // character still counts as grounded.
        if (glm::length(motion) < cc.minMoveDistance_) {
            cc.velocity_ = Vector3(0);
            return cc.collisionFlags_;
        }
        // Takes in a transform changed since the last sync. A changed scale gives the binding a
        // new shape and object, but the binding itself stays the same.
        SyncCollider(*b);
        const Pose pose = b->last;
        // From the object's position to the capsule's centre; taken off again at the end.
        const Vector3 offset = Gl(WorldFrame(*b, pose).getOrigin()) - pose.position;
        Vector3 c = pose.position + offset;
        const float bottomStart = c.y - b->halfSegment - b->radius;
        const float skin = cc.skinWidth_;
        // A surface is walkable when the y of its normal is at least this. A limit of 45 degrees
        // gives 0.7071 less 0.0001, so a slope right at the limit still passes despite rounding.
        const float cosSlope = std::cos(glm::radians(std::clamp(cc.slopeLimit_, 0.0f, 90.0f))) - 1e-4f;
        int flags = CollisionFlags::None;

        const Vector3 horizontal(motion.x, 0, motion.z);
        const float up = std::max(motion.y, 0.0f);
        const float down = std::max(-motion.y, 0.0f);
        // Without horizontal motion there is no step to climb, so the capsule is not lifted.
        const float stepUp = glm::length(horizontal) > 1e-6f ? cc.stepOffset_ : 0.0f;

        // Up: the upward part of the motion plus room to step over low obstacles.
        float stepGained = 0;
        if (up + stepUp > 0) {
            const SweepHit h = Sweep(*b, c, kUp, up + stepUp, skin);
            c.y += h.travel;
            // A ceiling counts as Above when it stops the motion asked for, not when it merely
            // cuts the extra lift short.
            if (up > 0 && h.hit && h.travel <= up + 1e-5f) flags |= CollisionFlags::Above;
            // With 0.1 of upward motion and a step offset of 0.3, free space gives a lift of 0.3,
            // and a ceiling that allows 0.25 in all gives 0.15.
            stepGained = std::max(0.0f, h.travel - up);
        }
        // Sides: slide along walls (kept horizontal) and up walkable ramps.
        Vector3 rest = horizontal;
        // Each round moves as far as it can and turns what is left along the surface met; four
        // rounds bound the work in corners.
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(rest);
            if (len < 1e-6f) break;
            const Vector3 dir = rest / len;
            const SweepHit h = Sweep(*b, c, dir, len, skin);
            c += dir * h.travel;
            if (!h.hit) break;
            const Vector3 left = dir * (len - h.travel);
            if (h.normal.y >= cosSlope) {
                flags |= CollisionFlags::Below;
                // Taking out the part that points into the ramp leaves a motion along it, so the
                // capsule climbs.
                rest = left - h.normal * glm::dot(left, h.normal);
            } else {
                flags |= CollisionFlags::Sides;
                Vector3 wall(h.normal.x, 0, h.normal.z);
                // A normal without a horizontal part gives no wall to slide along.
                if (glm::length(wall) < 1e-6f) break;
                wall = glm::normalize(wall);
                // With (1, 0, 0) left and a wall normal of (-0.8, 0, 0.6), the dot product is -0.8
                // and (0.36, 0, 0.48) remains, which runs along the wall.
                rest = left - wall * glm::dot(left, wall);
            }
            // Stops when sliding would lead back against the wanted direction, as in a sharp
            // corner, where the capsule would otherwise shake to and fro.
            if (glm::dot(rest, horizontal) <= 0) break;
        }
        // Down: the downward part of the motion plus the step taken; touching ground grounds.
        const float downDist = down + stepGained;
        const SweepHit h = Sweep(*b, c, -kUp, downDist, skin);
        c.y -= h.travel;
        if (h.hit) {
            if (h.normal.y >= cosSlope) {
                flags |= CollisionFlags::Below;
            } else if (stepGained > 0 && h.point.y <= bottomStart + cc.stepOffset_ + skin) {
                // The edge of a step: stand on it; the round bottom rides over it as we go on.
                flags |= CollisionFlags::Below;
            } else {
                flags |= CollisionFlags::Sides;
                // Too steep to stand on: the rest of the fall is turned along the surface. With 1
                // left and a normal of (0.8, 0.6, 0), the slide is (0.48, -0.64, 0).
                const Vector3 d(0, -(downDist - h.travel), 0);
                const Vector3 slide = d - h.normal * glm::dot(d, h.normal);
                const float len = glm::length(slide);
                if (len > 1e-6f) {
                    const SweepHit h2 = Sweep(*b, c, slide / len, len, skin);
                    c += slide / len * h2.travel;
                    if (h2.hit && h2.normal.y >= cosSlope) flags |= CollisionFlags::Below;
                }
            }
        }
        const Vector3 end = c - offset;
        t.position(end);
        // Worked out from the way actually covered, so a character held by a wall reports the
        // lower speed and not the one asked for.
        cc.velocity_ = dt > 0 ? (end - start) / dt : Vector3(0);
        cc.collisionFlags_ = flags;
        // Hands the new pose to Bullet at once, so that another character's move, which syncs its
        // own collider alone, meets this one in its new place.
        SyncCollider(*b);
        return flags;
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    // Tries the engine's attached physics first, then a world that exists as a service but is not
    // attached, and creates one when there is neither. The cast is needed because the engine may
    // hold some other implementation of physics.
    if (auto* w = dynamic_cast<PhysicsWorld*>(engine.physics())) return *w;
    if (auto* w = engine.Service<PhysicsWorld>()) {
        engine.SetPhysics(w);
        return *w;
    }
    PhysicsWorld* w = engine.AddService<PhysicsWorld>(engine);
    engine.SetPhysics(w);
    return *w;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Detaches from the engine if it still points here; a different physics set in the meantime is
    // left in place.
    if (engine_.physics() == this) engine_.SetPhysics(nullptr);
}

void PhysicsWorld::Step(float seconds) {
    // Written this way round so that NaN is turned away as well as zero and negative times.
    if (!(seconds > 0)) return;
    impl_->PreStep(seconds);
    // With a maximum of 0 substeps Bullet makes one step of exactly this length and does no
    // interpolation of its own.
    impl_->world.stepSimulation(seconds, 0, seconds);
    impl_->PostStep();
    // Last, so that the hooks see the transforms this step has written.
    impl_->Contacts();
}

void PhysicsWorld::OnObjectDestroyed(GameObject& go) {
    // Components unregister when disabled; this catches anything left behind.
    std::vector<Collider*> cs;
    // Gathered first, because unregistering erases entries from the map being walked; the bodies
    // below are handled the same way.
    for (auto& [id, b] : impl_->colliders)
        if (&b->collider->gameObject() == &go) cs.push_back(b->collider);
    for (Collider* c : cs) impl_->UnregisterCollider(c, true);
    std::vector<Rigidbody*> rbs;
    for (auto& [id, bb] : impl_->bodies)
        if (&bb->rb->gameObject() == &go) rbs.push_back(bb->rb);
    for (Rigidbody* rb : rbs) impl_->UnregisterBody(rb);
}

Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::gravity(const Vector3& g) {
    impl_->gravity = g;
    impl_->world.setGravity(Bt(g));
    // Each body carries its own gravity, since the world's is switched off for it in RegisterBody,
    // so a new value has to be given to each one.
    for (auto& [id, bb] : impl_->bodies) impl_->ApplyGravity(*bb);
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncAll();
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}
int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction q) {
    const float dl = glm::length(direction);
    // A direction without length has no meaning as a ray. The negated comparisons also turn away
    // NaN.
    if (!(dl > 1e-12f) || !(maxDistance > 0)) return false;
    impl_->SyncMoving();
    // Normalised so that the distances reported are in world units, whatever length the caller's
    // direction has.
    const Vector3 dir = direction / dl;
    const float length = std::min(maxDistance, kMaxRayLength);
    Impl::RayQuery query(origin, dir, length, layerMask, ResolveHitTriggers(q), false);
    impl_->world.rayTest(Bt(origin), Bt(origin + dir * length), query);
    if (!query.best) return false;
    if (hit) *hit = Impl::MakeHit(origin, dir, *query.best, query.bestDistance, query.bestNormal);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    const float dl = glm::length(direction);
    if (!(dl > 1e-12f) || !(maxDistance > 0)) return out;
    impl_->SyncMoving();
    const Vector3 dir = direction / dl;
    const float length = std::min(maxDistance, kMaxRayLength);
    Impl::RayQuery query(origin, dir, length, layerMask, ResolveHitTriggers(q), true);
    impl_->world.rayTest(Bt(origin), Bt(origin + dir * length), query);
    // The hits come out of the map by id, and the stable sort keeps that order among equal
    // distances, so the result is the same from run to run.
    for (auto& [id, h] : query.hits)
        out.push_back(Impl::MakeHit(origin, dir, *query.hitBindings[id], h.first, h.second));
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
    impl_->SyncMoving();
    // A negative radius acts as 0 and so tests a single point.
    const float r = std::max(radius, 0.0f);
    const bool triggers = ResolveHitTriggers(q);
    struct Collect : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } collect;
    // The broadphase gives the objects whose bounds meet the cube around the sphere; the exact
    // test follows for each.
    impl_->broadphase.aabbTest(Bt(center - Vector3(r)), Bt(center + Vector3(r)), collect);
    // Keyed by id, which puts the result in the order of first enabling.
    std::map<uint64_t, Collider*> found;
    auto consider = [&](const ColliderBinding& b) {
        if (Impl::AcceptQuery(b, layerMask, triggers) && impl_->OverlapsSphere(b, center, r))
            found[b.id] = b.collider;
    };
    for (const btCollisionObject* o : collect.objects) {
        if (o->getUserIndex() == kTagCollider)
            consider(*static_cast<const ColliderBinding*>(o->getUserPointer()));
        if (o->getUserIndex() == kTagBody)
            for (const ColliderBinding* p : static_cast<const BodyBinding*>(o->getUserPointer())->parts)
                consider(*p);
    }
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (auto& [id, c] : found) out.push_back(c);
    return out;
}

void PhysicsWorld::CollectStaticTriangles(int layerMask, std::vector<float>& vertices,
                                          std::vector<int>& triangles, bool (*skip)(const GameObject&)) {
    // Level geometry moved since the last step is read here too, which the ray and sphere queries
    // do not do.
    impl_->SyncAll();
    // Appends to what the caller passed in and returns the new vertex's index, so vertices already
    // there stay valid. With 9 floats present the new vertex makes 12, and its index is 12 / 3 - 1
    // = 3.
    auto addVertex = [&](const btVector3& v) {
        vertices.push_back(v.x());
        vertices.push_back(v.y());
        vertices.push_back(v.z());
        return static_cast<int>(vertices.size() / 3 - 1);
    };
    // Winds each triangle so that its normal has the given sign against `outward` (or up).
    auto addTriangle = [&](const btVector3& a, const btVector3& b, const btVector3& c,
                           const btVector3& outward) {
        // The cross product is the triangle's normal; if it points against `outward`, swapping the
        // last two corners turns it round.
        const bool flip = (b - a).cross(c - a).dot(outward) < 0;
        const int ia = addVertex(a), ib = addVertex(flip ? c : b), ic = addVertex(flip ? b : c);
        triangles.insert(triangles.end(), {ia, ib, ic});
    };
    auto addBox = [&](const btTransform& frame, const btVector3& h) {
        // Six faces, one for each axis and sign, with two triangles each. Corners are not shared,
        // so a box adds 12 triangles and 36 vertices.
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                btVector3 corner[4];
                // The signs walk round the face, so corners 0, 1, 2 and 0, 2, 3 cover it without
                // overlap.
                const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    btVector3 p(0, 0, 0);
                    p[axis] = sign * h[axis];
                    p[u] = su[k] * h[u];
                    p[v] = sv[k] * h[v];
                    corner[k] = frame * p;
                }
                btVector3 n(0, 0, 0);
                n[axis] = sign;
                const btVector3 outward = frame.getBasis() * n;
                addTriangle(corner[0], corner[1], corner[2], outward);
                addTriangle(corner[0], corner[2], corner[3], outward);
            }
    };
    for (auto& [id, bp] : impl_->colliders) {
        const ColliderBinding& b = *bp;
        Collider* c = b.collider;
        // Leaves out what moves with a body, characters, triggers and meshes that ended up without
        // triangles.
        if (b.role != Role::Static || !b.object || c->isTrigger()) continue;
        if (!LayerMask::Contains(layerMask, c->gameObject().layer())) continue;
        if (skip && skip(c->gameObject())) continue;
        const btTransform& frame = b.object->getWorldTransform();
        switch (c->kind()) {
            case Collider::Kind::Box:
                addBox(frame, Bt(b.halfExtents));
                break;
            case Collider::Kind::Sphere:
            case Collider::Kind::Capsule: {
                btVector3 lo, hi;
                b.shape->getAabb(frame, lo, hi);
                // The box is aligned with the world's axes and takes its centre and half extents
                // from the shape's bounds.
                addBox(btTransform(btQuaternion::getIdentity(), (lo + hi) * 0.5f), (hi - lo) * 0.5f);
                break;
            }
            case Collider::Kind::Mesh: {
                struct Tri : btTriangleCallback {
                    std::function<void(btVector3*)> f;
                    void processTriangle(btVector3* t, int, int) override { f(t); }
                } cb;
                // A mesh has no outside to go by, so its triangles are turned to face up. The
                // undersides of ceilings are turned as well; a vertical triangle keeps its order,
                // since its dot product is 0.
                cb.f = [&](btVector3* t) {
                    addTriangle(frame * t[0], frame * t[1], frame * t[2], btVector3(0, 1, 0));
                };
                // The bounds are as large as Bullet allows, so that the whole mesh is visited.
                static_cast<const btConcaveShape*>(b.shape.get())
                    ->processAllTriangles(&cb, btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT),
                                          btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT));
                break;
            }
            case Collider::Kind::Character:
                break;
        }
    }
}

// ---------------------------------------------------------------- Collider

Collider::~Collider() {
    // Without exit events: the derived part of the component is already gone at this point, so
    // hooks must not be handed it.
    if (binding_ && world_) world_->impl_->UnregisterCollider(this, false);
}

void Collider::OnEnable() {
    PhysicsWorld::Of(engine()).impl_->RegisterCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->impl_->UnregisterCollider(this, true);
}

void Collider::OnDestroy() {
    // After OnDisable there is no binding left and this does nothing; it matters when the
    // component is destroyed while still registered.
    if (world_) world_->impl_->UnregisterCollider(this, true);
}

void Collider::isTrigger(bool trigger) {
    // Mesh and character colliders stay solid whatever is asked for.
    if (kind_ == Kind::Mesh || kind_ == Kind::Character || trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // The flag decides between being a part of the body and having an object of its own, so the
    // collider is attached anew.
    if (binding_) world_->impl_->Refresh(*binding_);
}

void Collider::ShapeChanged() {
    // Does nothing on an unregistered collider, whose shape is built from the current sizes when
    // it is enabled.
    if (binding_) world_->impl_->Refresh(*binding_);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A registered collider knows its body from Attach. Otherwise the answer comes from a search
    // through the parents, in which mesh and character colliders again have no body.
    if (binding_) return binding_->body ? binding_->body->rb : nullptr;
    if (kind_ == Kind::Mesh || kind_ == Kind::Character) return nullptr;
    return GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    // Without a shape the bounds shrink to a point at the object's position.
    if (!binding_ || !binding_->shape) {
        const Vector3 p = transform().position();
        return {p, p};
    }
    btVector3 lo, hi;
    binding_->shape->getAabb(world_->impl_->CurrentFrame(*binding_), lo, hi);
    return {Gl(lo), Gl(hi)};
}

// ---------------------------------------------------------------- CharacterController

int CharacterController::Move(const Vector3& motion) {
    if (!world()) {
        // Never enabled: move without collisions.
        transform().position(transform().position() + motion);
        return CollisionFlags::None;
    }
    return world()->impl_->MoveCharacter(*this, motion);
}

// ---------------------------------------------------------------- Rigidbody

Rigidbody::~Rigidbody() {
    if (binding_ && world_) world_->impl_->UnregisterBody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(engine()).impl_->RegisterBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->impl_->UnregisterBody(this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->impl_->UnregisterBody(this);
}

void Rigidbody::mass(float m) {
    // Kept above zero because the inverse mass is used. A kinematic body remembers the value,
    // although Bullet is given 0 until the body becomes dynamic.
    mass_ = std::max(m, 1e-7f);
    if (binding_) world_->impl_->RebuildBody(*binding_);
}

void Rigidbody::useGravity(bool on) {
    useGravity_ = on;
    if (binding_) world_->impl_->ApplyGravity(*binding_);
}

void Rigidbody::isKinematic(bool on) {
    if (on == isKinematic_) return;
    // Set first, because BodyKindChanged rebuilds the body and its triggers from this field.
    isKinematic_ = on;
    if (binding_) world_->impl_->BodyKindChanged(*binding_);
}

void Rigidbody::constraints(int flags) {
    constraints_ = flags;
    if (binding_) PhysicsWorld::Impl::ApplyConstraints(*binding_);
}

void Rigidbody::freezeRotation(bool on) {
    // Goes through constraints(), so the position bits are kept and a registered body gets the new
    // factors at once.
    constraints(on ? (constraints_ | RigidbodyConstraints::FreezeRotation)
                   : (constraints_ & ~RigidbodyConstraints::FreezeRotation));
}

Vector3 Rigidbody::velocity() const {
    // While the body is registered Bullet holds the true value; the field serves before that and
    // after UnregisterBody has saved the velocity in it.
    return binding_ ? Gl(binding_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::velocity(const Vector3& v) {
    velocity_ = v;
    // Bullet works out a kinematic body's velocity from its movement, so the value is not passed
    // on to it.
    if (binding_ && !isKinematic_) binding_->body->setLinearVelocity(Bt(v));
}

Vector3 Rigidbody::angularVelocity() const {
    return binding_ ? Gl(binding_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::angularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (binding_ && !isKinematic_) binding_->body->setAngularVelocity(Bt(w));
}

// Reading the pose first takes in a transform moved by game code since the last step.
Vector3 Rigidbody::position() const {
    if (!binding_ || isKinematic_) return transform().position();
    world_->impl_->SyncBody(*binding_);
    return Gl(binding_->body->getWorldTransform().getOrigin());
}

void Rigidbody::position(const Vector3& p) {
    transform().position(p);
    // Handed to Bullet at once, so that a query or a read of the position before the next step
    // finds the new place.
    if (binding_) world_->impl_->SyncBody(*binding_);
}

Quaternion Rigidbody::rotation() const {
    if (!binding_ || isKinematic_) return transform().rotation();
    world_->impl_->SyncBody(*binding_);
    return Gl(binding_->body->getWorldTransform().getRotation());
}

void Rigidbody::rotation(const Quaternion& q) {
    transform().rotation(q);
    if (binding_) world_->impl_->SyncBody(*binding_);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    // Without a registered shape the body counts as the single point of its position.
    Vector3 lo = position(), hi = lo;
    if (binding_ && !binding_->parts.empty()) {
        btVector3 a, b;
        binding_->body->getAabb(a, b);
        lo = Gl(a);
        hi = Gl(b);
    }
    // The distance is measured to the nearest point of the body's bounds, so a large body is
    // reached before its centre is. An explosion inside the bounds has a distance of 0 and full
    // strength.
    const Vector3 nearest = glm::clamp(explosionPosition, lo, hi);
    const float distance = glm::length(nearest - explosionPosition);
    if (explosionRadius > 0 && distance > explosionRadius) return;
    // Falls off in a straight line: at a distance of 4 with a radius of 10 the factor is 0.6, so a
    // force of 500 becomes 300. A radius of 0 or less means no limit and no falloff.
    const float falloff = explosionRadius > 0 ? 1 - distance / explosionRadius : 1;
    // Lowering the apparent centre tilts the push upwards. With the explosion at the origin, the
    // body at (3, 0, 0) and a modifier of 4, the direction is (3, 4, 0) / 5 = (0.6, 0.8, 0).
    Vector3 dir = position() - (explosionPosition - kUp * upwardsModifier);
    const float len = glm::length(dir);
    // A body right at the centre has no direction away from it and is pushed up.
    dir = len > 1e-6f ? dir / len : kUp;
    AccumulateLinear(dir * (explosionForce * falloff), mode);
}

}  // namespace engine
