#pragma once
// Rewarded interstitials on AdMob. A stand-in until its manager is built: nothing is ever available,
// and a show request reports not shown without calling either action.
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
