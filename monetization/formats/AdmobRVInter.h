#pragma once
// Rewarded interstitials on AdMob.
#include <functional>

#include "engine/component.h"
#include "monetization/VardenixPlaceholders.h"

class AdmobRVInter : public engine::Component {
  public:
    static AdmobRVInter* Instance();

    virtual bool showAdmobRVInter(VardenixPlaceholders placeHolderName,
                                  std::function<void()> rewardedAdCompleted,
                                  std::function<void()> rewardedFailedCallback);
    virtual bool isRewardedInterestitialAvailble();
    virtual void loadAdmobRVInter() {}
};
