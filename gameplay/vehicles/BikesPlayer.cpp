#include "gameplay/vehicles/BikesPlayer.h"

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void BikesPlayer::PlayTut() {
    StartCoroutine(Tutorial());
}

engine::Routine BikesPlayer::Tutorial() {
    co_await engine::WaitForSecondsRealtime(4.0f);
    if (panel) panel->SetActive(true);
    if (convertToVehicalbtn) convertToVehicalbtn->enabled(true);
}

IRONVALE_COMPONENT(BikesPlayer) {
    type.Field("panel", &BikesPlayer::panel)
        .Field("convertToVehicalbtn", &BikesPlayer::convertToVehicalbtn)
        .Operation("PlayTut", &BikesPlayer::PlayTut);
}
