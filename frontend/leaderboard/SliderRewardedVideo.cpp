/*
 * Swings the slider, keeps the board's scoreMultiplier in step with it and, after a rewarded
 * video, releases the coins that pay. The multiplier is not passed along: it stays on the board,
 * where the rewarded coin reads it on landing. That is why the swing has to stop before the ad is
 * requested.
 */
#include "frontend/leaderboard/SliderRewardedVideo.h"

#include <cmath>
#include <string>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/glue/RewardedChain.h"
#include "frontend/leaderboard/Leaderboard.h"
#include "frontend/leaderboard/MoveCoin.h"
#include "monetization/Vardenix.h"

std::optional<int> SliderRewardedVideo::MultiplierAt(float v) {
    // The bands mirror each other around 5: a value of 2 gives 3, 4 gives 5 and 6 gives 3 again.
    // 1.55 falls between two bands and gives none.
    if (v <= 1.5f || v > 6.5f) return 2;
    if ((v >= 1.6f && v <= 2.5f) || (v >= 5.6f && v <= 6.5f)) return 3;
    if ((v >= 2.6f && v <= 3.5f) || (v >= 4.6f && v <= 5.5f)) return 4;
    if (v >= 3.6f && v <= 4.5f) return 5;
    return std::nullopt;
}

void SliderRewardedVideo::Start() {
    // The swing and the gaps between coins run on game time and would stand still at a scale of 0.
    engine().time().timeScale(1);
}

void SliderRewardedVideo::OnEnable() {
    // Each opening allows a new video and sets the slider swinging again.
    rewardedVideoComplete = false;
    if (sliderAnimator) sliderAnimator->enabled(true);
}

void SliderRewardedVideo::Update() {
    if (!rewardSlider) return;
    if (sliderAnimator && sliderAnimator->enabled() && swingSeconds > 0) {
        swing_ = std::fmod(swing_ + engine().time().deltaTime() / swingSeconds, 2.0f);
        // Folds 0 to 2 into up and down: 1.25 becomes 0.75, which on a slider from 0 to 7 is 5.25,
        // a multiplier of 4.
        const float along = swing_ <= 1 ? swing_ : 2 - swing_;
        rewardSlider->value(rewardSlider->minValue() +
                            along * (rewardSlider->maxValue() - rewardSlider->minValue()));
    }
    Leaderboard* board = Leaderboard::instance();
    // In a gap the board keeps its last multiplier, so the text does not flicker.
    if (const std::optional<int> m = MultiplierAt(rewardSlider->value()); m && board)
        board->scoreMultiplier = *m;
    if (claimMultiplierText && board)
        claimMultiplierText->text = std::to_string(board->scoreMultiplier) + "x";
}

void SliderRewardedVideo::ShowRewardedVideo() {
    if (videoRequested_ || rewardedVideoComplete) return;  // one video per opening
    videoRequested_ = true;
    // Update moves the slider only while the animator is enabled, so this holds the multiplier the
    // player stopped on.
    if (sliderAnimator) sliderAnimator->enabled(false);
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "SliderRewardedVideo",
                             Guard(this,
                                   [](SliderRewardedVideo& s) {
                                       s.videoRequested_ = false;
                                       s.rewardedVideoComplete = true;
                                       s.StartCoroutine(s.PayAfterVideo());
                                   }),
                             Guard(this, [](SliderRewardedVideo& s) {
                                 s.videoRequested_ = false;
                                 Vardenix::log("SliderRewardedVideo", Leaderboard::kRewardFailed);
                                 if (Leaderboard* board = Leaderboard::instance();
                                     board && board->upgradeWithAd)
                                     board->upgradeWithAd->SetActive(false);
                             }));
}

engine::Routine SliderRewardedVideo::PayAfterVideo() {
    co_await engine::WaitForSecondsRealtime(0.3f);
    co_await ShowCoinsOneByOne(Coins);
}

IRONVALE_COMPONENT(SliderRewardedVideo) {
    type.Field("rewardSlider", &SliderRewardedVideo::rewardSlider)
        .Field("claimMultiplierText", &SliderRewardedVideo::claimMultiplierText)
        .Field("sliderAnimator", &SliderRewardedVideo::sliderAnimator)
        .Field("Coins", &SliderRewardedVideo::Coins)
        .Field("swingSeconds", &SliderRewardedVideo::swingSeconds);
    type.Operation("ShowRewardedVideo", &SliderRewardedVideo::ShowRewardedVideo);
}
