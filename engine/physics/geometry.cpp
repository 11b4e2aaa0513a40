/*
 * Intersects rays with boxes, spheres and capsules, and finds closest points on boxes, segments
 * and triangles, as functions without shared state. RayCapsule relies on RaySphere for its end
 * caps. The ray tests write `distance` and `normal` only when they return true.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geometry {

bool RayBox(const Vector3& o, const Vector3& d, const Vector3& h, float maxDistance, float& distance,
            Vector3& normal) {
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces either misses the box or is not limited by the
        // pair, and the division below is avoided.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv;
        float t2 = (h[i] - o[i]) * inv;
        float s = -1;  // entering through the negative face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // A negative entry means the origin is inside the box or the box lies behind. With half extent
    // 1, origin x = -3 and direction +X, entry is 2, exit is 4 and the normal is -X.
    if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;
    distance = tmin;
    normal = Vector3(0);
    normal[axis] = sign;
    return true;
}

bool RaySphere(const Vector3& o, const Vector3& d, float r, float maxDistance, float& distance,
               Vector3& normal) {
    const float c = glm::dot(o, o) - r * r;
    if (c < 0) return false;  // inside
    const float b = glm::dot(o, d);
    if (b > 0) return false;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0) return false;
    // The smaller root of t² + 2bt + c = 0, which needs a unit `d`. Rounding can push it just
    // below zero for an origin on the surface.
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    distance = t;
    normal = glm::normalize(o + d * t);
    return true;
}

bool RayCapsule(const Vector3& o, const Vector3& d, float r, float hs, float maxDistance, float& distance,
                Vector3& normal) {
    // Inside test first: distance from the origin to the core segment.
    const Vector3 onAxis(0, std::clamp(o.y, -hs, hs), 0);
    if (glm::dot(o - onAxis, o - onAxis) < r * r) return false;

    float best = std::numeric_limits<float>::infinity();
    Vector3 bestNormal(0);
    // Cylinder side (infinite cylinder around Y, clipped to the segment).
    const float a = d.x * d.x + d.z * d.z;
    if (a > 1e-12f) {
        const float b = o.x * d.x + o.z * d.z;
        const float c = o.x * o.x + o.z * o.z - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            if (t >= 0) {
                const Vector3 p = o + d * t;
                // A side hit beyond the core segment's ends is left to the cap spheres below.
                if (p.y >= -hs && p.y <= hs) {
                    best = t;
                    bestNormal = glm::normalize(Vector3(p.x, 0, p.z));
                }
            }
        }
    }
    // End caps.
    for (float cy : {hs, -hs}) {
        const Vector3 oc = o - Vector3(0, cy, 0);
        float t;
        Vector3 n;
        // Passing `best` as the range discards cap hits farther away than the hit found so far.
        if (RaySphere(oc, d, r, best, t, n) && t < best) {
            best = t;
            bestNormal = n;
        }
    }
    if (!(best <= maxDistance)) return false;
    distance = best;
    normal = bestNormal;
    return true;
}

Vector3 ClosestPointOnBox(const Vector3& p, const Vector3& h) {
    return glm::clamp(p, -h, h);
}

Vector3 ClosestPointOnSegmentY(const Vector3& p, float hs) {
    return Vector3(0, std::clamp(p.y, -hs, hs), 0);
}

// Tests the corner and edge regions first, then falls through to the face. d1 to d6 project `p`
// onto ab and ac, measured from each corner in turn.
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are unscaled weights of the corners. For a = (0,0,0), b = (1,0,0), c = (0,0,1)
    // and p = (0.25,1,0.25) they are 0.5, 0.25 and 0.25, giving (0.25,0,0.25).
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace engine::geometry
