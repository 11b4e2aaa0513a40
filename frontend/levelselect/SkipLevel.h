#pragma once
// A skip button inside a gameplay level: a completed rewarded video wins the running level.
#include "engine/component.h"

class SkipLevel : public engine::Component {
  public:
    void WatchRewardedVideo();

  private:
    void RewardedVideoComplete();

    bool videoRequested_ = false;  // a request has not been answered yet
};
