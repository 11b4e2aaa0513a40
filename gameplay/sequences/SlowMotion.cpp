#include "gameplay/sequences/SlowMotion.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void SlowMotion::Update() {
    if (!enableSloMo) return;
    auto& clock = engine().time();
    const bool held = engine().input().GetKey("Q");
    // A paused game stays paused: the key does nothing at time scale 0.
    if (held && !slowed_ && clock.timeScale() > 0) {
        slowed_ = true;
        previousScale_ = clock.timeScale();
        previousStep_ = clock.fixedDeltaTime();
        clock.timeScale(kSlowScale);
        clock.fixedDeltaTime(kSlowScale * kStep);
    } else if (!held && slowed_) {
        Restore();
    }
}

void SlowMotion::OnDisable() {
    if (slowed_) Restore();
}

void SlowMotion::Restore() {
    slowed_ = false;
    auto& clock = engine().time();
    clock.fixedDeltaTime(previousStep_);
    // Someone else changed the speed meanwhile (a pause, a level end): theirs stands.
    if (clock.timeScale() == kSlowScale) clock.timeScale(previousScale_);
}

IRONVALE_COMPONENT(SlowMotion) {
    type.Field("enableSloMo", &SlowMotion::enableSloMo);
}
