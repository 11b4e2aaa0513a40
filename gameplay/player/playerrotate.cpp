/*
 * Builds a heading angle from look input and kick-back, then turns the body smoothly toward that
 * angle applied to a base rotation. Climbing replaces both with the ladder's facing, which
 * playercontroller supplies along with the climbing flag.
 */
#include "gameplay/player/playerrotate.h"

#include <algorithm>
#include <cmath>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void playerrotate::Start() {
    originalRotation = transform().rotation();
}

void playerrotate::Update() {
    auto& e = engine();
    // Pause and slow motion freeze the heading.
    if (e.time().timeScale() < 0.25f) return;
    const auto& in = e.input();
    const float dt = e.time().deltaTime();

    if (in.GetKeyDown("Escape")) stop = !stop;
    e.device().cursorLock(engine::CursorLockMode::None);
    e.device().cursorVisible(stop);

    sensitivityX = in.GetButton("Aim") ? aimSens : normalSens;
    const float look = in.GetAxis("Mouse X");
    rotationX += look * sensitivityX;

    // Kick-back recovery: nothing while the delay runs, then a steady return toward no offset.
    float a = 0;
    if (resetDelay > 0) {
        resetDelay = std::max(resetDelay - dt, 0.0f);
    } else {
        a = dt * resetSpeed;
        // Limited to the offset that is left, so recovery cannot swing past zero.
        a = totalOffsetX >= 0 ? std::clamp(a, 0.0f, totalOffsetX) : std::clamp(a, totalOffsetX, 0.0f);
    }

    // An even chance each frame to swap the side of the kick.
    if (e.random().value() < 0.5f) offsetX = -offsetX;
    if (totalOffsetX == 0 || (totalOffsetX > -maxKickback && totalOffsetX < maxKickback))
        totalOffsetX += offsetX;
    else
        resetDelay *= 0.5f;

    // Takes off one full turn, so 365 becomes 5 and turning can go on past the limits of the
    // default range.
    if (rotationX < -360)
        rotationX += 360;
    else if (rotationX > 360)
        rotationX -= 360;
    rotationX = std::clamp(rotationX, minimumX, maximumX);
    rotationX = offsetX + rotationX - a;

    if (look < 0) totalOffsetX += look * sensitivityX;
    totalOffsetX = std::max(totalOffsetX - a, 0.0f);

    if (climbing) {
        tRotation = engine::LookRotation(ladderforward, engine::kUp);
        // Rebasing here with a zero heading lets the turn continue from the ladder's facing after
        // climbing ends.
        originalRotation = tRotation;
        rotationX = 0;
    } else {
        tRotation = engine::AngleAxis(rotationX, engine::kUp) * originalRotation;
    }

    // With smoothFactor 0.2 the blend is 125 times dt while the offset is below about 5 degrees,
    // and 25 times dt above, so large kicks turn more softly.
    const float k = totalOffsetX * smoothFactor < 1 ? 1.0f : smoothFactor;
    transform().rotation(engine::Slerp(transform().rotation(), tRotation, k * dt * 25 / smoothFactor));
}

void playerrotate::OnApplicationQuit() {
    engine().device().cursorLock(engine::CursorLockMode::None);
    engine().device().cursorVisible(true);
}

IRONVALE_COMPONENT(playerrotate) {
    type.Field("aimSens", &playerrotate::aimSens).Field("normalSens", &playerrotate::normalSens);
    type.Field("minimumX", &playerrotate::minimumX).Field("maximumX", &playerrotate::maximumX);
    type.Field("resetSpeed", &playerrotate::resetSpeed).Field("smoothFactor", &playerrotate::smoothFactor);
    type.Field("maxKickback", &playerrotate::maxKickback).Field("offsetX", &playerrotate::offsetX);
}
