#pragma once
// Cameras: the projection settings the game reads and writes, the main camera, and world-to-viewport
// projection (used for "is it on screen" tests).
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    bool orthographic = false;
    float orthographicSize = 5;

    // The enabled camera on an active object tagged "MainCamera" with the greatest depth (the one drawn
    // last, over the others), the first of them on a tie; null when there is none.
    static Camera* main();

    // Width over height of the screen.
    float aspect() const;
    // (0,0) is the bottom left of the view, (1,1) the top right; z is the distance in front of the
    // camera along its forward axis (negative behind it).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
};

}  // namespace engine
