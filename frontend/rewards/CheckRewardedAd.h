#pragma once
// Keeps a reward button out of sight while no rewarded ad of either kind could be shown.
#include "engine/component.h"

class CheckRewardedAd : public engine::Component {
  protected:
    void OnEnable() override;
};
