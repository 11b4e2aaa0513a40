/*
 * Gives scene objects small self-contained behaviours: timed removal, stepped or per-frame motion,
 * a one-shot sound, switching objects on or off, image animation and logging. The components share
 * no state and don't call one another; each is driven by its own engine callback or by a
 * registered operation. The blocks at the end register the fields and operations by name with the
 * engine's registry.
 */
#include "gameplay/level/SceneUtilities.h"

#include <cmath>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

void AutoDestroy::OnEnable() {
    StartCoroutine(DestroyLater());
}

engine::Routine AutoDestroy::DestroyLater() {
    co_await engine::WaitForSecondsRealtime(DestructiveTime);
    engine().Destroy(&gameObject());
}

void AutoMove::OnEnable() {
    StartCoroutine(Move());
}

engine::Routine AutoMove::Move() {
    // The loop has no exit of its own. MoveOffset is a distance per step, not per second: 0.1 on
    // an axis gives roughly 2 units a second at 20 steps.
    for (;;) {
        co_await engine::WaitForSecondsRealtime(0.05f);
        transform().Translate(MoveOffset, engine::Transform::Space::Self);
    }
}

void TimedObjectDestroyer::Start() {
    // The delay is handed to the engine, so no coroutine is needed here.
    engine().Destroy(&gameObject(), lifeTime);
}

void ExplosionSound::OnEnable() {
    if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(impact, 1.0f);
}

void FanRotation::Update() {
    // Scaling by the frame time keeps the turn rate independent of the frame rate.
    transform().Rotate({0, speed * engine().time().deltaTime(), 0}, engine::Transform::Space::Self);
}

void ForOptimization::Start() {
    if (environment) environment->SetActive(false);
    if (WareHouse) WareHouse->SetActive(true);
}

void EnvEnabller::Start() {
    if (env) env->SetActive(true);
}

void ProjctorCaustics::Update() {
    // An empty list would make the modulo below divide by zero, and a negative rate would give a
    // negative index.
    if (frames.empty() || fps <= 0) return;
    elapsed_ += engine().time().deltaTime();
    // At 30 fps and 0.5 s elapsed this is step 15; with 4 frames, 15 % 4 shows frame 3.
    const auto index = static_cast<size_t>(std::floor(elapsed_ * fps)) % frames.size();
    if (auto* image = GetComponent<engine::Image>()) image->sprite = frames[index];
}

void DisableGameObject::DisableGameObjectt() {
    gameObject().SetActive(false);
}

void Debuglog::DebugLogg(const std::string& log) {
    engine::Log::Debug(log);
}
void Debuglog::DebugLoggError(const std::string& log) {
    engine::Log::Error(log);
}

IRONVALE_COMPONENT(AutoDestroy) {
    type.Field("DestructiveTime", &AutoDestroy::DestructiveTime);
}
IRONVALE_COMPONENT(AutoMove) {
    type.Field("MoveOffset", &AutoMove::MoveOffset);
}
IRONVALE_COMPONENT(TimedObjectDestroyer) {
    type.Field("lifeTime", &TimedObjectDestroyer::lifeTime);
}
IRONVALE_COMPONENT(ExplosionSound) {
    type.Field("impact", &ExplosionSound::impact);
}
IRONVALE_COMPONENT(FanRotation) {
    type.Field("speed", &FanRotation::speed);
}
IRONVALE_COMPONENT(ForOptimization) {
    type.Field("environment", &ForOptimization::environment).Field("WareHouse", &ForOptimization::WareHouse);
}
IRONVALE_COMPONENT(EnvEnabller) {
    type.Field("env", &EnvEnabller::env);
}
IRONVALE_COMPONENT(ProjctorCaustics) {
    type.Field("frames", &ProjctorCaustics::frames).Field("fps", &ProjctorCaustics::fps);
}
IRONVALE_COMPONENT(DisableGameObject) {
    // Registered as an operation, not a field, so the method can be invoked by name.
    type.Operation("DisableGameObjectt", &DisableGameObject::DisableGameObjectt);
}
IRONVALE_COMPONENT(Debuglog) {
    type.Operation("DebugLogg", &Debuglog::DebugLogg).Operation("DebugLoggError", &Debuglog::DebugLoggError);
}
