#pragma once
// The gun pickup's offer inside a level: the gun that was walked into, for the rest of the level, for a
// rewarded video. A 5-second countdown (real time) starts the video by itself. Nothing is stored.
#include "engine/component.h"

namespace engine {
class Text;
}

class GunReward : public engine::Component {
  public:
    float timeremaining = 5;
    engine::Text* timerText = nullptr;

    void WatchRewardedVideo();
    // No thanks: hides the panel.
    void LevelFail();

  protected:
    void OnEnable() override;

  private:
    engine::Routine Countdown();
    engine::Routine GrantAfterReward();
    void GrantGun();

    bool rewardedVideoComplete = false;
    bool videoRequested_ = false;  // a request has not been answered yet
    engine::RoutineHandle countdown_;
};
