/*
 * Offers a gun for a rewarded video and hands it over once the video is earned. Enabling the panel
 * starts a countdown that ends in the same request as the player's tap. The reward sets
 * rewardedVideoComplete, and GrantGun uses that flag up, so the routes leading to it grant one gun
 * per reward.
 */
#include "frontend/rewards/GunReward.h"

#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/glue/RewardedChain.h"
#include "frontend/rewards/RewardTimer.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/weapons/weaponselector.h"
#include "monetization/Vardenix.h"

void GunReward::OnEnable() {
    // Replaces any value from the scene, so each opening starts at a full 5. It is shown at once
    // because the first tick comes a second later.
    timeremaining = kCountdownSeconds;
    ShowWholeSeconds(timerText, timeremaining);
    countdown_ = StartCoroutine(Countdown());
}

engine::Routine GunReward::Countdown() {
    co_await CountDown(timeremaining, timerText);
    WatchRewardedVideo();
}

void GunReward::WatchRewardedVideo() {
    if (videoRequested_) return;
    // The player's own tap ends the countdown, which would ask again.
    if (countdown_.IsRunning()) StopCoroutine(countdown_);
    // A failed video clears this again and leaves the panel open without restarting the countdown,
    // so the player can tap again or decline.
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "RewardLevelComplete",
                             Guard(this,
                                   [](GunReward& g) {
                                       g.videoRequested_ = false;
                                       g.rewardedVideoComplete = true;
                                       // A panel closed meanwhile still hands over the gun it was for.
                                       if (g.gameObject().activeInHierarchy())
                                           g.StartCoroutine(g.GrantAfterReward());
                                       else
                                           g.GrantGun();
                                   }),
                             Guard(this, [](GunReward& g) { g.videoRequested_ = false; }));
}

engine::Routine GunReward::GrantAfterReward() {
    co_await engine::WaitForSecondsRealtime(0.2f);
    GrantGun();
    gameObject().SetActive(false);
}

void GunReward::GrantGun() {
    if (!rewardedVideoComplete) return;
    // Cleared before granting: if LevelFail hands over the gun during the 0.2-second wait, a later
    // call from GrantAfterReward does nothing.
    rewardedVideoComplete = false;
    if (LevelManager* level = LevelManager::Instance()) level->GunDisable();
    if (weaponselector* guns = weaponselector::instance()) guns->NewGunUnlock();
}

void GunReward::LevelFail() {
    GrantGun();  // a video earned just before the tap still pays
    gameObject().SetActive(false);
}

IRONVALE_COMPONENT(GunReward) {
    type.Field("timeremaining", &GunReward::timeremaining).Field("timerText", &GunReward::timerText);
    type.Operation("WatchRewardedVideo", &GunReward::WatchRewardedVideo)
        .Operation("LevelFail", &GunReward::LevelFail);
}
