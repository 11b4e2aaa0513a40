#pragma once
// Colliders: shapes attached to objects. A collider belongs to the nearest enabled Rigidbody on its
// object or a parent; without one it is level geometry (static). Shapes follow the object's pose and
// scale; `center` is an offset in the object's own frame.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/physics.h"

namespace engine {

namespace detail {
struct ColliderBinding;
}

struct Bounds {
    Vector3 min{0};
    Vector3 max{0};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

class Collider : public Component {
  public:
    enum class Kind { Box, Sphere, Capsule, Mesh, Character };

    ~Collider() override;

    Kind kind() const { return kind_; }
    bool isTrigger() const { return isTrigger_; }
    void isTrigger(bool trigger);
    // The rigid body this collider moves with (null for level geometry and character controllers).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (empty at the object's position when the shape is unknown).
    Bounds bounds() const;
    // Whether the world currently holds this collider (enabled on an active object).
    bool registered() const { return binding_ != nullptr; }

  protected:
    explicit Collider(Kind kind) : kind_(kind) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Subclasses call this after a shape parameter changed.
    void ShapeChanged();
    PhysicsWorld* world() const { return world_; }

  private:
    friend class PhysicsWorld;

    Kind kind_;
    bool isTrigger_ = false;
    uint64_t physicsId_ = 0;  // order of first registration; sorts contacts and query results
    PhysicsWorld* world_ = nullptr;
    detail::ColliderBinding* binding_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(Kind::Box) {}
    explicit BoxCollider(const Vector3& size, const Vector3& center = Vector3(0))
        : Collider(Kind::Box), center_(center), size_(size) {}

    Vector3 center() const { return center_; }
    void center(const Vector3& c);
    Vector3 size() const { return size_; }
    void size(const Vector3& s);

  private:
    Vector3 center_{0};
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(Kind::Sphere) {}
    explicit SphereCollider(float radius, const Vector3& center = Vector3(0))
        : Collider(Kind::Sphere), center_(center), radius_(radius) {}

    Vector3 center() const { return center_; }
    void center(const Vector3& c);
    float radius() const { return radius_; }
    void radius(float r);

  private:
    Vector3 center_{0};
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    CapsuleCollider(float radius, float height, const Vector3& center = Vector3(0))
        : Collider(Kind::Capsule), center_(center), radius_(radius), height_(height) {}

    Vector3 center() const { return center_; }
    void center(const Vector3& c);
    float radius() const { return radius_; }
    void radius(float r);
    // Total height, caps included (never less than twice the radius).
    float height() const { return height_; }
    void height(float h);
    // Axis of the capsule in the object's frame: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void direction(int axis);

  private:
    Vector3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Triangle mesh for level geometry, in the object's frame. Always solid and static: it never moves
// with a rigid body and is not a trigger.
class MeshCollider : public Collider {
  public:
    MeshCollider() : Collider(Kind::Mesh) {}
    MeshCollider(std::vector<Vector3> vertices, std::vector<int> triangles)
        : Collider(Kind::Mesh), vertices_(std::move(vertices)), triangles_(std::move(triangles)) {}

    // Three indices per triangle; out-of-range triangles are dropped.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

  private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace engine
