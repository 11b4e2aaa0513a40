#pragma once
// Vectors and rotations. Axes: +X right, +Y up, +Z forward; Euler angles in degrees, applied Z, then
// X, then Y (so yaw is about the world vertical).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

inline const Vector3 kForward{0, 0, 1};
inline const Vector3 kRight{1, 0, 0};
inline const Vector3 kUp{0, 1, 0};

// The world's range: content places objects within kWorldLimit metres of the origin, gives shapes sizes
// up to kWorldLimit and scales objects by at most kMaxScale. Single-precision positions still resolve
// centimetres there, and the navigation mesh's cell counts stay far from overflowing.
inline constexpr float kWorldLimit = 100000.0f;
inline constexpr float kMaxScale = 1000.0f;

Quaternion QuaternionIdentity();
Quaternion Euler(const Vector3& degrees);
Quaternion Euler(float x, float y, float z);
Vector3 EulerAngles(const Quaternion& q);  // each in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
float Distance(const Vector3& a, const Vector3& b);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
// Critically damped spring towards `target` over about `smoothTime` seconds, by one step of `dt`;
// `velocity` carries the spring's state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float dt);

}  // namespace engine
