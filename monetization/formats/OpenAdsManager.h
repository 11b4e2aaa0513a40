#pragma once
// App-open ads and the ad-network start-up.
#include "engine/component.h"

class OpenAdsManager : public engine::Component {
public:
    static OpenAdsManager* Instance();

    float OpenAdsDelayTimer = 0;
    bool ShowInterestitialOnResume = false;
    bool StartOpenAdLogic = false;
    // remote configuration: copied from the "OpenAds" record's app-open entry
    bool preLoadOpenAd = false;
    int multipleOpenAdsCounter = 2;

    virtual void checkForOpenAdsOnStateChanged(bool /*state*/) {}
};
