#pragma once
// Interstitials on AdMob and MAX.
#include <functional>

#include "engine/component.h"

class InterestitialsManager : public engine::Component {
public:
    static InterestitialsManager* Instance();

    // True when a show was queued.
    virtual bool ShowInterestitial(std::function<void()> interAdClosed);
    virtual bool isInterestitialAvailable(int placeholder, bool loadNew);
    virtual void loadInterestitials() {}
};
