/*
 * Settles which bike a scene uses and which rider model is shown, both from 1-based numbers kept
 * by the GameManager. Awake records the kit, picks CurrentBike and destroys the other bikes, so
 * code that needs the bike should read CurrentBike after that. PlayTut shows the hint later, from
 * a coroutine.
 */
#include "gameplay/vehicles/BikesPlayer.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"

namespace {
engine::Ref<BikesPlayer> gInstance;
}

BikesPlayer* BikesPlayer::instance() {
    return gInstance.get();
}

void BikesPlayer::Awake() {
    gInstance = this;
    auto& gm = GameManager::Instance();
    const auto count = static_cast<int32_t>(bikes.size());
    // Without this return the clamp below would end at 1 and index an empty list.
    if (count == 0) {
        engine::Log::Warning("BikesPlayer has no bikes");
        return;
    }
    // A stored bike number the scene does not have falls back to the last bike.
    if (gm.CurrentBike > count) gm.CurrentBike = count;
    // The corrected number is written back to the GameManager. With 3 bikes a stored 5 becomes 3
    // and picks bikes[2]; a stored 0 becomes 1 and picks bikes[0].
    if (gm.CurrentBike < 1) gm.CurrentBike = 1;
    CurrentBike = bikes[static_cast<size_t>(gm.CurrentBike - 1)];
    for (engine::GameObject* bike : bikes)
        if (bike && bike != CurrentBike) engine().Destroy(bike);
}

void BikesPlayer::OnDestroy() {
    if (gInstance.get() == this) gInstance.reset();
}

void BikesPlayer::PlayTut() {
    StartCoroutine(Tutorial());
}

engine::Routine BikesPlayer::Tutorial() {
    // Real time, so the hint arrives even while the game's time scale is 0.
    co_await engine::WaitForSecondsRealtime(4.0f);
    if (panel) panel->SetActive(true);
    if (convertToVehicalbtn)
        if (auto* pulse = convertToVehicalbtn->GetComponent<engine::Animator>()) pulse->enabled(true);
}

void SetBiker::Start() {
    const int32_t n = GameManager::Instance().CurrentChracter;
    // A number outside the list, or an empty slot, turns no rider on.
    if (n >= 1 && n <= static_cast<int32_t>(Biker.size()) && Biker[static_cast<size_t>(n - 1)])
        Biker[static_cast<size_t>(n - 1)]->SetActive(true);
}

IRONVALE_COMPONENT(BikesPlayer) {
    type.Field("bikes", &BikesPlayer::bikes)
        .Field("convertToFPSbtn", &BikesPlayer::convertToFPSbtn)
        .Field("convertToVehicalbtn", &BikesPlayer::convertToVehicalbtn)
        .Field("panel", &BikesPlayer::panel)
        .Operation("PlayTut", &BikesPlayer::PlayTut)
        .Instance([] { return BikesPlayer::instance(); });
}

IRONVALE_COMPONENT(SetBiker) {
    type.Field("Biker", &SetBiker::Biker);
}
