#include "gameplay/vehicles/BikesPlayer.h"

#include "engine/animator.h"
#include "engine/engine.h"

void BikesPlayer::PlayTut() { StartCoroutine(Tutorial()); }

engine::Routine BikesPlayer::Tutorial() {
    co_await engine::WaitForSecondsRealtime(4.0f);
    if (panel) panel->SetActive(true);
    if (convertToVehicalbtn) convertToVehicalbtn->enabled(true);
}
