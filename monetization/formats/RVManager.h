#pragma once
// Rewarded videos on AdMob and MAX.
#include <functional>

#include "engine/component.h"

class RVManager : public engine::Component {
public:
    static RVManager* Instance();

    // True when a show was queued; when the placeholder's video is enabled but nothing is ready it has
    // already invoked the failure action.
    virtual bool showRewardedVideoAds(std::function<void()> rewardedAdCompleted, std::function<void()> rewardedFailedCallback);
    virtual bool isRewardedVideoAvailable(int placeholder, bool loadNew);
    virtual void loadRewardedVideoAds() {}
};
