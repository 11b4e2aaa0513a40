/*
 * Builds the camera's pitch from two parts: a look angle that stays where the mouse leaves it and
 * a recoil offset that fades to zero. Kick raises the offset, called directly or through
 * "dorecoil". Update then writes both as one local rotation.
 */
#include "gameplay/weapons_package/CameraRotator.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void CameraRotator::Awake() {
    OnMessage("dorecoil", [this](const engine::MessageArg& a) { Kick(engine::MessageFloat(a)); });
}

void CameraRotator::Kick(float degrees) {
    // Kicks add up to the cap: at 8 degrees, another 4 gives the default limit of 10.
    recoilOffset = std::clamp(recoilOffset + degrees, 0.0f, maxRecoil);
}

void CameraRotator::Update() {
    // Frozen with the body's heading while paused or in slow motion.
    if (engine().time().timeScale() < 0.25f) return;
    const float dt = engine().time().deltaTime();
    rotationY =
        std::clamp(rotationY + engine().input().GetAxis("Mouse Y") * sensitivityY, minimumY, maximumY);
    // At 20 degrees per second a 4-degree kick fades in 0.2 seconds.
    recoilOffset = engine::MoveTowards(recoilOffset, 0.0f, recoilRecovery * dt);
    // A positive turn about x looks down.
    transform().localRotation(engine::Euler(-(rotationY + recoilOffset), 0, 0));
}

IRONVALE_COMPONENT(CameraRotator) {
    type.Field("sensitivityY", &CameraRotator::sensitivityY).Field("minimumY", &CameraRotator::minimumY);
    type.Field("maximumY", &CameraRotator::maximumY).Field("recoilRecovery", &CameraRotator::recoilRecovery);
    type.Field("maxRecoil", &CameraRotator::maxRecoil);
    type.Operation("Kick", &CameraRotator::Kick);
}
