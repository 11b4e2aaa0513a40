/*
 * Stores new collider shape parameters and announces each change through ShapeChanged(). The box,
 * sphere and capsule setters skip that call when the value is equal.
 */
#include "engine/physics/colliders.h"

#include <algorithm>

namespace engine {

void BoxCollider::center(const Vector3& c) {
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}

void BoxCollider::size(const Vector3& s) {
    if (s == size_) return;
    size_ = s;
    ShapeChanged();
}

void SphereCollider::center(const Vector3& c) {
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}

void SphereCollider::radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::center(const Vector3& c) {
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}

void CapsuleCollider::radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::height(float h) {
    if (h == height_) return;
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::direction(int axis) {
    // Clamping comes before the comparison, so an axis of 5 becomes 2 and counts as no change on a
    // capsule already along Z.
    axis = std::clamp(axis, 0, 2);
    if (axis == direction_) return;
    direction_ = axis;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // The arrays are not compared, so setting identical data still counts as a change.
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

}  // namespace engine
