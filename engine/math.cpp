/*
 * Implements rotation and interpolation helpers over glm, taking and returning degrees while
 * working in radians. Euler and EulerAngles depend on the same rotation order and must change
 * together. Interpolation factors pass through Clamp01, so they never extrapolate. No state is
 * kept here; the velocity of SmoothDamp belongs to the caller.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quaternion QuaternionIdentity() {
    return Quaternion(1, 0, 0, 0);
}

Quaternion Euler(float x, float y, float z) {
    const Quaternion qx = glm::angleAxis(glm::radians(x), kRight);
    const Quaternion qy = glm::angleAxis(glm::radians(y), kUp);
    const Quaternion qz = glm::angleAxis(glm::radians(z), kForward);
    // The rightmost factor acts first.
    return glm::normalize(qy * qx * qz);
}

Quaternion Euler(const Vector3& d) {
    return Euler(d.x, d.y, d.z);
}

Vector3 EulerAngles(const Quaternion& q) {
    // R = Ry * Rx * Rz; read the angles back from the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    // As x nears 90 degrees either way, cos x nears 0 and the atan2 arguments below fade into
    // rounding noise. The limit 0.9999 is reached at about 89.2 degrees.
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold z into y
        // Only a combination of y and z is left to read here: Euler(90, 30, 10) comes back as (90,
        // 20, 0), the same rotation.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float rad) {
        float d = std::fmod(glm::degrees(rad), 360.0f);
        if (d < 0) d += 360.0f;
        // Rounding just below zero would otherwise read as nearly a full turn: -0.0001 becomes
        // 359.9999, then 0.
        if (d >= 359.9995f) d = 0;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    // The axis may have any length except zero.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::length(forward) < 1e-6f) return QuaternionIdentity();
    const Vector3 f = glm::normalize(forward);
    Vector3 u = up;
    // With forward almost parallel to up, the cross product below would vanish, so another up is
    // chosen. Looking along (0, 1, 0) with the default up, |f.y| is 1 and kForward is used.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) u = std::abs(f.y) < 0.9f ? kUp : kForward;
    // Left-handed basis so that the rotation maps +Z to f and +X to the right of f.
    const Vector3 r = glm::normalize(glm::cross(u, f));
    const Vector3 u2 = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u2;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation keeps precision for small angles, where acos does not.
    const Quaternion d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    const float v = glm::length(Vector3(d.x, d.y, d.z));
    // q and -q are the same rotation; the absolute value of w picks the shorter one, keeping the
    // result within 0 to 180.
    return glm::degrees(2.0f * std::atan2(v, std::abs(d.w)));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float len = glm::length(d);
    // The zero test prevents a division by zero when the points coincide and the delta is
    // negative.
    if (len <= maxDistanceDelta || len == 0.0f) return target;
    return current + d / len * maxDistanceDelta;
}

float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

float DeltaAngle(float current, float target) {
    // fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10, -340
    // becomes 20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Stops an overshoot. Going from 0 to 10 with out at 10.2, both comparisons are true, so the
    // value lands on 10 and the velocity becomes 0.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float dt) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}

}  // namespace engine
