#pragma once
// The level-complete bonus: 500 coins for a rewarded video, offered over the complete panel with a
// 5-second countdown (real time) that starts the video by itself. Declining, or the reward, opens the
// leaderboard; declining also asks for the level-complete interstitial.
#include "engine/component.h"

namespace engine {
class Text;
}

class RewardCOinsONlevelComplete : public engine::Component {
  public:
    static constexpr int kCoins = 500;

    float timeremaining = 5;
    engine::Text* timerText = nullptr;

    void WatchRewardedVideo();
    // No thanks: closes the panel and goes on without the bonus.
    void LevelFail();
    void OnShowLeaderBoardLC();
    void interAdClosed();

    // False once the countdown has run out.
    bool onCallUi() const { return OnCallUi; }

  protected:
    void OnEnable() override;

  private:
    engine::Routine Countdown();
    engine::Routine CloseAfterReward();

    bool OnCallUi = true;
    bool rewardedVideoComplete = false;
    bool videoRequested_ = false;  // a request has not been answered yet
    engine::RoutineHandle countdown_;
};
