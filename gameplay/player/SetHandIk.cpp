/*
 * Copies the hand target's world pose into a stored goal at full weight, and drops both weights to
 * zero when IK is off.
 */
#include "gameplay/player/SetHandIk.h"

#include "engine/animator.h"
#include "engine/scenedata/registry.h"

void SetHandIk::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void SetHandIk::OnAnimatorIK(int /*layerIndex*/) {
    if (!animator) return;
    if (!ikActive) {
        left_.positionWeight = 0;
        left_.rotationWeight = 0;
        return;
    }
    // Without a target the goal keeps the weights and pose it last had.
    if (!leftHandObj) return;
    left_.positionWeight = 1;
    left_.rotationWeight = 1;
    left_.position = leftHandObj->position();
    left_.rotation = leftHandObj->rotation();
}

IRONVALE_COMPONENT(SetHandIk) {
    type.Field("ikActive", &SetHandIk::ikActive).Field("leftHandObj", &SetHandIk::leftHandObj);
    type.Field("rightHandObj", &SetHandIk::rightHandObj).Field("animator", &SetHandIk::animator);
}
