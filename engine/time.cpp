/*
 * Moves the clock forward one frame at a time and forwards the static Time calls to the current
 * engine's clock, so they need a current engine. Advance adds the real delta to real time, and the
 * scaled delta to game time and the fixed-step accumulator.
 */
#include "engine/time.h"

#include "engine/engine.h"

namespace engine {

void Clock::fixedDeltaTime(float seconds) {
    const int64_t us = SecondsToMicros(seconds);
    // A step that rounds to zero microseconds or less is ignored.
    if (us > 0) fixedMicros_ = us;
}

void Clock::Advance(int64_t realDeltaMicros) {
    if (realDeltaMicros < 0) realDeltaMicros = 0;
    realMicros_ += realDeltaMicros;
    unscaledDeltaMicros_ = realDeltaMicros;
    // Carries the lost fraction forward: at scale 0.5, two 3-microsecond frames give 1, then 2.
    const double scaled = static_cast<double>(realDeltaMicros) * timeScale_ + scaledRemainder_;
    const int64_t d = static_cast<int64_t>(std::floor(scaled));
    scaledRemainder_ = scaled - static_cast<double>(d);
    deltaMicros_ = d;
    gameMicros_ += d;
    fixedAccumulator_ += d;
    ++frameCount_;
    const float dt = static_cast<float>(realDeltaMicros * 1e-6);
    // The first frame seeds the average, which would otherwise climb slowly from zero.
    smoothDelta_ = frameCount_ == 1 ? dt : smoothDelta_ * 0.9f + dt * 0.1f;
}

namespace {
Clock& Now() {
    return Engine::Current().time();
}
}  // namespace

float Time::time() {
    return Now().time();
}
float Time::deltaTime() {
    return Now().deltaTime();
}
float Time::unscaledDeltaTime() {
    return Now().unscaledDeltaTime();
}
float Time::unscaledTime() {
    return Now().unscaledTime();
}
float Time::realtimeSinceStartup() {
    return Now().realtimeSinceStartup();
}
float Time::fixedDeltaTime() {
    return Now().fixedDeltaTime();
}
void Time::fixedDeltaTime(float s) {
    Now().fixedDeltaTime(s);
}
float Time::timeScale() {
    return Now().timeScale();
}
void Time::timeScale(float s) {
    Now().timeScale(s);
}
int64_t Time::frameCount() {
    return Now().frameCount();
}
float Time::smoothDeltaTime() {
    return Now().smoothDeltaTime();
}

}  // namespace engine
