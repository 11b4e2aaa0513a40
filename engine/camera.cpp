/*
 * Picks the main camera and converts points between world, viewport and screen space. The
 * conversions use the transform's position and rotation and the half extents of the view, which
 * for a perspective camera are measured at depth 1 and grow with depth. Screen points are viewport
 * points scaled by the device's size in pixels.
 */
#include "engine/camera.h"

#include <cmath>

#include "engine/device.h"
#include "engine/engine.h"

namespace engine {

Camera* Camera::main() {
    if (!Engine::HasCurrent()) return nullptr;
    Camera* best = nullptr;
    for (GameObject* go : Engine::Current().FindGameObjectsWithTag("MainCamera"))
        for (Camera* c : go->GetComponents<Camera>())
            if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

float Camera::aspect() const {
    const Device& d = engine().device();
    return d.screenHeight() > 0 ? static_cast<float>(d.screenWidth()) / static_cast<float>(d.screenHeight())
                                : 1.0f;
}

// With a 90 degree field of view halfH is 1, so a point 5 up and 10 ahead gets y = 0.5 + 0.5 * 5 /
// 10 = 0.75.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const float halfH = orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfW = halfH * aspect();
    if (orthographic) return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
    // Perspective divide by the depth; points behind the camera come out mirrored, as a projection
    // matrix gives them.
    float z = local.z;
    // Keeps the divisor away from zero without changing its sign; the returned z is still the true
    // depth.
    if (std::abs(z) < 1e-6f) z = z < 0 ? -1e-6f : 1e-6f;
    return {0.5f + 0.5f * local.x / (z * halfW), 0.5f + 0.5f * local.y / (z * halfH), local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Device& d = engine().device();
    return {v.x * static_cast<float>(d.screenWidth()), v.y * static_cast<float>(d.screenHeight()), v.z};
}

// Inverse of WorldToViewportPoint, with viewport.z as the depth. In perspective a depth of 0 gives
// the camera's own position, whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float halfH = orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfW = halfH * aspect();
    const float scale = orthographic ? 1.0f : viewport.z;
    const Vector3 local{(viewport.x - 0.5f) * 2.0f * halfW * scale,
                        (viewport.y - 0.5f) * 2.0f * halfH * scale, viewport.z};
    return transform().position() + transform().rotation() * local;
}

}  // namespace engine
