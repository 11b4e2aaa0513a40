#include "frontend/rewards/RewardCOinsONlevelComplete.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/glue/RewardedChain.h"
#include "frontend/leaderboard/Leaderboard.h"
#include "frontend/rewards/RewardTimer.h"
#include "monetization/Vardenix.h"

void RewardCOinsONlevelComplete::OnEnable() {
    timeremaining = kCountdownSeconds;
    ShowWholeSeconds(timerText, timeremaining);
    countdown_ = StartCoroutine(Countdown());
}

engine::Routine RewardCOinsONlevelComplete::Countdown() {
    co_await CountDown(timeremaining, timerText);
    OnCallUi = false;
    WatchRewardedVideo();
}

void RewardCOinsONlevelComplete::WatchRewardedVideo() {
    // One request at a time, and no second bonus.
    if (rewardedVideoComplete || videoRequested_) return;
    // The player's own tap ends the countdown, which would ask again.
    if (countdown_.IsRunning()) StopCoroutine(countdown_);
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "RewardLevelComplete",
                             Guard(this,
                                   [](RewardCOinsONlevelComplete& p) {
                                       p.videoRequested_ = false;
                                       if (p.rewardedVideoComplete) return;
                                       p.rewardedVideoComplete = true;
                                       // Paid as soon as it is earned: a restart in the short wait
                                       // before the panel closes does not lose it.
                                       auto& prefs = Preferences::Instance();
                                       prefs.Coins(prefs.Coins() + kCoins);
                                       if (p.gameObject().activeInHierarchy())
                                           p.StartCoroutine(p.CloseAfterReward());
                                   }),
                             Guard(this, [](RewardCOinsONlevelComplete& p) { p.videoRequested_ = false; }));
}

engine::Routine RewardCOinsONlevelComplete::CloseAfterReward() {
    co_await engine::WaitForSecondsRealtime(0.2f);
    gameObject().SetActive(false);
    OnShowLeaderBoardLC();
}

void RewardCOinsONlevelComplete::LevelFail() {
    if (rewardedVideoComplete) return;  // the panel is closing with its bonus
    // Whether the countdown has run out or the video failed, declining always closes the panel: with no
    // ad to show, asking again would keep the player on it for good.
    StopAllCoroutines();
    OnShowLeaderBoardLC();
    gameObject().SetActive(false);
    if (Vardenix* v = Vardenix::Instance())
        v->ShowInterestitial(Vardenix::Placeholders::LevelComplete, "level_complete",
                             Guard(this, [](RewardCOinsONlevelComplete& p) { p.interAdClosed(); }));
}

void RewardCOinsONlevelComplete::OnShowLeaderBoardLC() {
    GameManager::Instance().isGamePlay = true;
    Leaderboard* board = Leaderboard::instance();
    if (!board) {
        engine::Log::Warning("OnShowLeaderBoardLC: there is no leaderboard to open");
        return;
    }
    if (board->leaderBoardPanel) board->leaderBoardPanel->SetActive(true);
    if (board->upgradeWithAd) board->upgradeWithAd->SetActive(true);
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
    board->StartCoroutine(board->AdjustScrollBar());
}

void RewardCOinsONlevelComplete::interAdClosed() {
    Vardenix::log("", "InterAdf has been Cloased..........");
}

IRONVALE_COMPONENT(RewardCOinsONlevelComplete) {
    type.Field("timeremaining", &RewardCOinsONlevelComplete::timeremaining)
        .Field("timerText", &RewardCOinsONlevelComplete::timerText);
    type.Operation("WatchRewardedVideo", &RewardCOinsONlevelComplete::WatchRewardedVideo)
        .Operation("LevelFail", &RewardCOinsONlevelComplete::LevelFail)
        .Operation("OnShowLeaderBoardLC", &RewardCOinsONlevelComplete::OnShowLeaderBoardLC);
}
