#pragma once
// The offer to skip a level's opening cutscene for a rewarded video.
#include "engine/component.h"

class CutSceneRewardPanel : public engine::Component {
  public:
    void ShowRewardedVideo();

  private:
    engine::Routine SkipAfterReward();

    bool IsRewardedVideoCompelte = false;
    bool videoRequested_ = false;  // a request has not been answered yet
};
