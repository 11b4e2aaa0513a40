/*
 * Copies the ladder's position, facing and climb direction into the player whose collider enters,
 * and clears only the climb flag on exit.
 */
#include "gameplay/player/LadderZone.h"

#include "engine/physics/colliders.h"
#include "engine/scenedata/registry.h"
#include "gameplay/player/playercontroller.h"

void LadderZone::OnTriggerEnter(engine::Collider& other) {
    auto* p = other.gameObject().GetComponentInParent<playercontroller>();
    // Colliders with no playercontroller above them are ignored, so other bodies can cross the
    // zone.
    if (!p) return;
    p->climbladder = true;
    p->ladderposition = transform().position();
    p->ladderforward = transform().forward();
    p->climbdirection = climbdirection;
}

void LadderZone::OnTriggerExit(engine::Collider& other) {
    if (auto* p = other.gameObject().GetComponentInParent<playercontroller>()) p->climbladder = false;
}

IRONVALE_COMPONENT(LadderZone) {
    type.Field("climbdirection", &LadderZone::climbdirection);
}
