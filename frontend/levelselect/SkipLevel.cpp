/*
 * Turns a completed rewarded video into a win of the running level. A press sends one request
 * through the shared ad chain, and its success callback leads to the level manager while the other
 * callback only makes the button usable again.
 */
#include "frontend/levelselect/SkipLevel.h"

#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "frontend/glue/RewardedChain.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/Vardenix.h"

void SkipLevel::WatchRewardedVideo() {
    // The level is won only for a video that paid, like every other reward; one request at a time.
    if (videoRequested_) return;
    // Set before the request goes out: if a callback ran inside the call, setting it afterwards
    // would leave the flag true and block later presses.
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::SkipLevel, "skiplevel",
                             Guard(this,
                                   [](SkipLevel& s) {
                                       // Both callbacks clear the flag, so a video that did not
                                       // pay can be asked for again.
                                       s.videoRequested_ = false;
                                       s.RewardedVideoComplete();
                                   }),
                             Guard(this, [](SkipLevel& s) { s.videoRequested_ = false; }));
}

void SkipLevel::RewardedVideoComplete() {
    // Without a level manager the button stays visible, since the early return skips the line that
    // hides it.
    LevelManager* level = LevelManager::Instance();
    if (!level) {
        engine::Log::Warning("SkipLevel: there is no level to complete");
        return;
    }
    level->LevelComplete();
    gameObject().SetActive(false);
}

IRONVALE_COMPONENT(SkipLevel) {
    type.Operation("WatchRewardedVideo", &SkipLevel::WatchRewardedVideo);
}
