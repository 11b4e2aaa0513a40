#pragma once
// A video dialog over a paused game; its cancel control resumes the game.
#include "engine/component.h"

class WatchVideoScript : public engine::Component {
  public:
    engine::GameObject* VideoDilog = nullptr;

    void OnCancel();
    void RewardedVideoComplete() {}
    void ShowRewardedVideo() {}
};
