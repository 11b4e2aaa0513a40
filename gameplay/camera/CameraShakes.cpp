/*
 * Moves or zooms a camera for a short time when told to, or when Jump is pressed. Shaker eases its
 * first child toward random points around a local position recorded in Start, so that child must
 * stand at its neutral place by then. StartShake keeps no state and passes the work to a
 * CameraShaker, while CameraShake changes the field of view until its own countdown runs out.
 */
#include "gameplay/camera/CameraShakes.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "gameplay/camera_shaker/CameraShaker.h"

namespace {
engine::Ref<Shaker> gShaker;

// Draws points from the cube around the sphere until one falls inside it, which spreads them
// evenly through the volume. About half the draws are kept, so two tries are usual.
engine::Vector3 InsideUnitSphere(engine::Random& r) {
    for (;;) {
        const engine::Vector3 p(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace

// ---------------------------------------------------------------- Shaker

Shaker* Shaker::Instance() {
    // The scene search runs only while the reference is empty. A search that finds none leaves it
    // empty, so the next call searches again.
    if (Shaker* s = gShaker.get()) return s;
    Shaker* found =
        engine::Engine::HasCurrent() ? engine::Engine::Current().FindObjectOfType<Shaker>() : nullptr;
    gShaker = found;
    return found;
}

void Shaker::Awake() {
    gShaker = this;
}

void Shaker::OnDestroy() {
    // A Shaker that woke later may have taken the slot, so only the current holder clears it.
    if (gShaker.get() == this) gShaker.reset();
}

void Shaker::Start() {
    camTransform = transform().GetChild(0);
    if (camTransform) basePosition = camTransform->localPosition();
}

void Shaker::StartShake() {
    StartShake(shakeDuration, shakeAmount);
}

void Shaker::StartShake(float duration, float am) {
    // A call during a shake restarts the countdown instead of adding to it.
    time = duration;
    amountchange = targetShakeAmount = am;
    startShake = true;
}

void Shaker::Update() {
    const float dt = engine().time().deltaTime();
    if (engine().input().GetButtonDown("Jump")) StartShake();
    if (startShake) {
        time -= dt;
        amountchange -= 0.02f;
        if (time <= 0) {
            time = 0;
            startShake = false;
            amountchange = targetShakeAmount;
        }
    }
    if (!camTransform) return;
    // A new random goal each frame keeps the eased child from settling, which is the jitter. Once
    // the time is up the goal is the resting place and the same easing brings the child back
    // smoothly.
    const engine::Vector3 goal =
        startShake ? basePosition + InsideUnitSphere(engine().random()) * targetShakeAmount : basePosition;
    camTransform->localPosition(
        engine::SmoothDamp(camTransform->localPosition(), goal, shakeVelocity, shakeSpeed * dt, dt));
}

// ---------------------------------------------------------------- StartShake

void StartShake::Camera_Shake() {
    CameraShaker* shaker = GetComponent<CameraShaker>();
    if (!shaker) shaker = GetComponentInChildren<CameraShaker>();
    if (!shaker) shaker = CameraShaker::Instance();
    // With the shaker's default influences the peak stays within 50 * 0.15 = 7.5 units and 50
    // degrees on each axis, and the shake lasts 2 + 2 = 4 seconds.
    if (shaker) shaker->ShakeOnce(50, 50, 2, 2);
}

// ---------------------------------------------------------------- CameraShake

void CameraShake::Awake() {
    if (!camTransform) camTransform = &transform();
}

void CameraShake::OnEnable() {
    if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::LateUpdate() {
    if (!shaketrue) return;
    engine::Camera* cam = camTransform ? camTransform->gameObject().GetComponent<engine::Camera>() : nullptr;
    if (shakeDuration > 0) {
        if (cam) cam->fieldOfView = 62;
        shakeDuration -= engine().time().deltaTime() * decreaseFactor;
    } else {
        if (cam) cam->fieldOfView = 64;
        shaketrue = false;
        // Refills the countdown for the next call. At factor 1 and 60 frames a second, 0.03 lasts
        // two frames at 62 before the third sets 64.
        shakeDuration = 0.03f;
    }
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(Shaker) {
    type.Field("shakeDuration", &Shaker::shakeDuration)
        .Field("shakeSpeed", &Shaker::shakeSpeed)
        .Field("shakeAmount", &Shaker::shakeAmount)
        .Operation("StartShake", [](Shaker& s) { s.StartShake(); });
}

IRONVALE_COMPONENT(StartShake) {
    type.Operation("Camera_Shake", &StartShake::Camera_Shake);
}

IRONVALE_COMPONENT(CameraShake) {
    type.Field("camTransform", &CameraShake::camTransform)
        .Field("shakeDuration", &CameraShake::shakeDuration)
        .Field("shakeAmount", &CameraShake::shakeAmount)
        .Field("decreaseFactor", &CameraShake::decreaseFactor)
        .Operation("shakecamera", &CameraShake::shakecamera);
}
