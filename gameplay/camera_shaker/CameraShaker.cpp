/*
 * Adds up running shakes and writes the sum onto the object's local pose once a frame. ShakeOnce
 * only queues a shake; Update ages each one, scales its noise by its envelope, drops those that
 * are over and then sets the pose from the rest values taken in Awake.
 */
#include "gameplay/camera_shaker/CameraShaker.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"

namespace {
// Smooth noise in [-1, 1]: a few incommensurate sines, shifted by a per-shake seed.
float Noise(float t, float seed) {
    // The weights 0.5, 0.3 and 0.2 add up to 1, which keeps the sum within the range.
    return (std::sin(t * 1.0f + seed) * 0.5f + std::sin(t * 2.31f + seed * 1.7f) * 0.3f +
            std::sin(t * 4.77f + seed * 2.9f) * 0.2f);
}
}  // namespace

CameraShaker* CameraShaker::Instance() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    if (engine::Camera* main = engine::Camera::main())
        if (auto* s = main->GetComponentInParent<CameraShaker>()) return s;
    return engine::Engine::Current().FindObjectOfType<CameraShaker>();
}

// With both fades at 2 seconds, age 1 gives 0.5, age 2 gives 1, age 3 gives 0.5 and anything past
// 4 is negative. Without a fade-out the value drops from 1 straight to -1 after the fade-in.
float CameraShaker::Shake::Envelope() const {
    if (fadeIn > 0 && age < fadeIn) return age / fadeIn;
    const float out = age - std::max(fadeIn, 0.0f);
    if (fadeOut <= 0) return out > 0 ? -1.0f : 1.0f;
    return 1.0f - out / fadeOut;
}

void CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
    auto& rnd = engine().random();
    // A random start and a seed per axis keep overlapping shakes and the three axes from moving in
    // step.
    const float tick = rnd.Range(-100.0f, 100.0f);
    const engine::Vector3 seed(rnd.Range(0.0f, 6.28f), rnd.Range(0.0f, 6.28f), rnd.Range(0.0f, 6.28f));
    shakes_.push_back({magnitude, roughness, fadeInTime, fadeOutTime, 0, tick, seed});
}

void CameraShaker::Awake() {
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
}

void CameraShaker::Update() {
    const float dt = engine().time().deltaTime();
    posOffset_ = rotOffset_ = engine::Vector3(0);
    for (Shake& s : shakes_) {
        s.age += dt;
        s.tick += dt * s.roughness;
        // In the frame a shake ends its envelope is already negative, and it is removed only after
        // this loop. The clamp keeps it from pushing the other way.
        const float amount = s.magnitude * std::max(s.Envelope(), 0.0f);
        const engine::Vector3 n(Noise(s.tick, s.seed.x), Noise(s.tick, s.seed.y), Noise(s.tick, s.seed.z));
        posOffset_ += n * amount * DefaultPosInfluence;
        rotOffset_ += n * amount * DefaultRotInfluence;
    }
    std::erase_if(shakes_, [](const Shake& s) { return s.Envelope() < 0; });
    // Built from the rest pose, not the current one, so offsets cannot pile up and the object
    // returns exactly when the last shake ends.
    transform().localPosition(restPosition_ + RestPositionOffset + posOffset_);
    transform().localRotation(restRotation_ * engine::Euler(RestRotationOffset + rotOffset_));
}

IRONVALE_COMPONENT(CameraShaker) {
    type.Field("DefaultPosInfluence", &CameraShaker::DefaultPosInfluence)
        .Field("DefaultRotInfluence", &CameraShaker::DefaultRotInfluence)
        .Field("RestPositionOffset", &CameraShaker::RestPositionOffset)
        .Field("RestRotationOffset", &CameraShaker::RestRotationOffset);
}
