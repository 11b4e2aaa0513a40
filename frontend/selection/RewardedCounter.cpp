/*
 * Counts down from the moment its object is enabled, then asks the open BusSelection for the
 * rewarded video; with no screen open nothing follows.
 */
#include "frontend/selection/RewardedCounter.h"

#include <string>

#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/selection/BusSelection.h"

namespace {
constexpr int32_t kCountFrom = 5;
}

void RewardedCounter::OnEnable() {
    timer = kCountFrom;
    ShowTimer();
    StartCoroutine(Countdown());
}

engine::Routine RewardedCounter::Countdown() {
    // The number is shown before each wait, so 5 down to 0 appear and the request follows the
    // fifth one-second wait.
    while (timer > 0) {
        co_await engine::WaitForSeconds(1);
        --timer;
        ShowTimer();
    }
    if (BusSelection* screen = BusSelection::Instance()) screen->WatchRewardedVideoToUnlock();
}

void RewardedCounter::ShowTimer() {
    if (timerText) timerText->text = std::to_string(timer);
}

void RewardedCounter::NoThanks() {
    gameObject().SetActive(false);
}

IRONVALE_COMPONENT(RewardedCounter) {
    type.Field("timer", &RewardedCounter::timer).Field("timerText", &RewardedCounter::timerText);
    type.Operation("NoThanks", &RewardedCounter::NoThanks);
}
