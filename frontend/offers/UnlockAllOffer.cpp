#include "frontend/offers/UnlockAllOffer.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/rewards/RewardTimer.h"
#include "frontend/selection/BusSelection.h"
#include "monetization/Vardenix.h"

namespace {

constexpr float kIdleSeconds = 10;
constexpr int kDrainSteps = 100;
constexpr float kDrainStepSeconds = 0.1f;
constexpr float kDrainPerStep = 0.02f;
constexpr float kRefreshDelay = 1;

void EnableText(engine::Text* text, bool on) {
    if (text) text->enabled(on);
}

}  // namespace

UnlockAllOffer::UnlockAllOffer(const char* counterKey, const char* ownershipPrefix,
                               const char* subPlaceholder)
    : counterKey_(counterKey), ownershipPrefix_(ownershipPrefix), subPlaceholder_(subPlaceholder) {}

AllGunsUnlock::AllGunsUnlock()
    : UnlockAllOffer("UnlockPlayer", "Chractor", "Watch_Rewarded_Unlock_AllPlayer") {}

AllWeaponsUnlock::AllWeaponsUnlock() : UnlockAllOffer("UnlockGuns", "Gun", "Watch_Rewarded_Unlock_AllGuns") {}

int32_t UnlockAllOffer::Watched() const {
    return std::clamp(engine().store().GetInt(counterKey_, 0), 0, kVideos);
}

void UnlockAllOffer::ShowCount(int32_t count) {
    if (videoCountText) videoCountText->text = std::to_string(count);
}

void UnlockAllOffer::OnEnable() {
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
    if (TimerFill) TimerFill->fillAmount(1);
    ShowCount(Watched());
    // A countdown cut short by closing the panel left its caption and timer up and the watch control
    // hidden; the panel opens at rest.
    engine::SetActive(adStartText, false);
    EnableText(timerText, false);
    engine::SetActive(watchvedioBtn, true);
    StartCoroutine(IdleTimer());
}

void UnlockAllOffer::OnDisable() {
    // The screen shows the unlocked items even when the panel is closed before it could refresh it.
    if (refreshPending_ && !engine().unloading()) RefreshScreen();
}

engine::Routine UnlockAllOffer::IdleTimer() {
    co_await engine::WaitForSecondsRealtime(kIdleSeconds);
    if (isTimeStop) co_return;
    if (TimerFill) TimerFill->fillAmount(1);
    TimerStart();
    engine::SetActive(adStartText, true);
    StartCoroutine(FillDrain());
}

void UnlockAllOffer::TimerStart() {
    timeremaining = kCountdownSeconds;
    ShowWholeSeconds(timerText, timeremaining);
    EnableText(timerText, true);
    engine::SetActive(watchvedioBtn, false);
    StartCoroutine(Countdown());
}

engine::Routine UnlockAllOffer::Countdown() {
    co_await CountDown(timeremaining, timerText);
    if (timeremaining <= 0) WatchRewardedVideo();
}

engine::Routine UnlockAllOffer::FillDrain() {
    for (int step = 0; step < kDrainSteps; ++step) {
        co_await engine::WaitForSecondsRealtime(kDrainStepSeconds);
        if (TimerFill) TimerFill->fillAmount(TimerFill->fillAmount() - kDrainPerStep);
    }
}

void UnlockAllOffer::WatchRewardedVideo() {
    isTimeStop = true;
    // One request at a time: the countdown running out while the player's own video is being served.
    if (videoRequested_) return;
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    videoRequested_ = true;
    v->showRewardedVideoAds(Vardenix::Placeholders::Reward, subPlaceholder_,
                            Guard(this, [](UnlockAllOffer& p) { p.RewardedVideoComplete(); }),
                            Guard(this, [](UnlockAllOffer& p) { p.RewardedVideoFail(); }));
}

void UnlockAllOffer::RewardedVideoFail() {
    Vardenix* v = Vardenix::Instance();
    if (!v) {
        RewardIntersitialFail();
        return;
    }
    v->showRVInter(Vardenix::Placeholders::Reward, subPlaceholder_,
                   Guard(this, [](UnlockAllOffer& p) { p.RewardedVideoComplete(); }),
                   Guard(this, [](UnlockAllOffer& p) { p.RewardIntersitialFail(); }));
}

void UnlockAllOffer::RewardIntersitialFail() {
    videoRequested_ = false;
    gameObject().SetActive(false);
}

void UnlockAllOffer::RewardedVideoComplete() {
    videoRequested_ = false;
    RewardUser();
}

void UnlockAllOffer::RewardUser() {
    auto& store = engine().store();
    const int32_t watched = Watched();
    const bool open = gameObject().activeInHierarchy();
    if (watched >= kVideos - 1) {
        BusSelection* screen = BusSelection::Instance();
        if (!screen) engine::Log::Warning("RewardUser: no selection screen to unlock the items of");
        const auto items = screen ? static_cast<int32_t>(screen->buses.size()) : 0;
        for (int32_t n = 1; n <= items; ++n) store.SetInt(ownershipPrefix_ + std::to_string(n), 1);
        store.SetInt(counterKey_, kVideos);
        store.Save();  // the items and the count together
        ShowCount(kVideos);
        refreshPending_ = true;
        if (open)
            StartCoroutine(RefreshAfterDelay());
        else
            RefreshScreen();
        return;
    }
    engine::SetActive(adStartText, false);
    EnableText(timerText, false);
    store.SetInt(counterKey_, watched + 1);
    store.Save();
    ShowCount(watched + 1);
    isTimeStop = false;
    StopAllCoroutines();
    if (open) StartCoroutine(IdleTimer());
    engine::SetActive(watchvedioBtn, true);
}

engine::Routine UnlockAllOffer::RefreshAfterDelay() {
    co_await engine::WaitForSecondsRealtime(kRefreshDelay);
    RefreshScreen();
    gameObject().SetActive(false);
}

void UnlockAllOffer::RefreshScreen() {
    refreshPending_ = false;
    BusSelection* screen = BusSelection::Instance();
    if (!screen) return;
    screen->SetLock();
    screen->SetSpecsAndGUn();
    // Nothing is left to unlock: the entry control goes.
    screen->UnlockRewards();
    screen->UnlockRewardsGuns();
}

IRONVALE_COMPONENT(UnlockAllOffer) {
    type.Field("timeremaining", &UnlockAllOffer::timeremaining)
        .Field("timerText", &UnlockAllOffer::timerText)
        .Field("videoCountText", &UnlockAllOffer::videoCountText)
        .Field("adStartText", &UnlockAllOffer::adStartText)
        .Field("TimerFill", &UnlockAllOffer::TimerFill)
        .Field("watchvedioBtn", &UnlockAllOffer::watchvedioBtn);
    type.Operation("TimerStart", &UnlockAllOffer::TimerStart)
        .Operation("WatchRewardedVideo", &UnlockAllOffer::WatchRewardedVideo)
        .Operation("RewardedVideoComplete", &UnlockAllOffer::RewardedVideoComplete)
        .Operation("RewardedVideoFail", &UnlockAllOffer::RewardedVideoFail)
        .Operation("RewardIntersitialFail", &UnlockAllOffer::RewardIntersitialFail)
        .Operation("RewardUser", &UnlockAllOffer::RewardUser);
}

IRONVALE_COMPONENT(AllGunsUnlock) {
    type.Base<UnlockAllOffer>();
}

IRONVALE_COMPONENT(AllWeaponsUnlock) {
    type.Base<UnlockAllOffer>();
}
