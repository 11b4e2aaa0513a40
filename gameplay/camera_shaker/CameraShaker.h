#pragma once
// The least of a camera-shaker package: shakes with a magnitude, a roughness (how fast the jitter
// changes) and fade-in and fade-out times, summed into a position and rotation offset of the object
// it sits on, around the local pose that object had when it woke. It owns that pose from then on: a
// camera that something else moves gets the shaker on a holder above it. Runs on game time.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class CameraShaker : public engine::Component {
  public:
    // The shaker on the current main camera, else the first one in the loaded scenes.
    static CameraShaker* Instance();

    // How far one unit of magnitude moves (units) and turns (degrees) the object on each axis.
    engine::Vector3 DefaultPosInfluence{0.15f, 0.15f, 0.15f};
    engine::Vector3 DefaultRotInfluence{1, 1, 1};
    // Added to the pose the object woke with, shaking or not (local position and Euler angles).
    engine::Vector3 RestPositionOffset{0, 0, 0};
    engine::Vector3 RestRotationOffset{0, 0, 0};

    // One shake that rises over `fadeInTime`, then dies away over `fadeOutTime`.
    void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);

    int activeShakes() const { return static_cast<int>(shakes_.size()); }
    engine::Vector3 positionOffset() const { return posOffset_; }
    engine::Vector3 rotationOffset() const { return rotOffset_; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    struct Shake {
        float magnitude, roughness, fadeIn, fadeOut;
        float age = 0;
        float tick;  // position along the noise
        engine::Vector3 seed;
        // 0..1: rises over the fade-in, then falls over the fade-out; below 0 once over.
        float Envelope() const;
    };
    std::vector<Shake> shakes_;
    engine::Vector3 posOffset_{0}, rotOffset_{0};
    engine::Vector3 restPosition_{0};
    engine::Quaternion restRotation_{1, 0, 0, 0};
};
