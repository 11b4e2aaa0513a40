#pragma once
// Exact ray and sphere tests against primitives in their own frame (box centred at the origin,
// sphere at the origin, capsule along local Y). `dir` is a unit vector and distances are along it.
// A ray that starts inside a solid primitive reports no hit, as with every collider query.
#include "engine/math.h"

namespace engine::geometry {

bool RayBox(const Vector3& origin, const Vector3& dir, const Vector3& halfExtents, float maxDistance,
            float& distance, Vector3& normal);
bool RaySphere(const Vector3& origin, const Vector3& dir, float radius, float maxDistance, float& distance,
               Vector3& normal);
// `halfSegment`: half the length of the capsule's core segment (half height minus radius).
bool RayCapsule(const Vector3& origin, const Vector3& dir, float radius, float halfSegment, float maxDistance,
                float& distance, Vector3& normal);

Vector3 ClosestPointOnBox(const Vector3& p, const Vector3& halfExtents);
Vector3 ClosestPointOnSegmentY(const Vector3& p, float halfSegment);
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

}  // namespace engine::geometry
