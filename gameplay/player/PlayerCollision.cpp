/*
 * Compares the distance each frame until the player first comes near, then stays latched.
 */
#include "gameplay/player/PlayerCollision.h"

#include "engine/animator.h"
#include "engine/scenedata/registry.h"

void PlayerCollision::Update() {
    if (opened_ || !player) return;
    if (engine::Distance(player->position(), transform().position()) > 6) return;
    // Latched before the gate lookup, so a missing gate or animator also ends the checks.
    opened_ = true;
    if (gate)
        if (auto* a = gate->GetComponent<engine::Animator>()) a->enabled(true);
}

IRONVALE_COMPONENT(PlayerCollision) {
    type.Field("player", &PlayerCollision::player).Field("gate", &PlayerCollision::gate);
}
