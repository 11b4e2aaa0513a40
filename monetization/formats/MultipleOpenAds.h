#pragma once
// Extra AdMob app-open ads chained behind the launch app-open ad; driven by OpenAdsManager.
#include "engine/component.h"

class MultipleOpenAds : public engine::Component {
  public:
    static MultipleOpenAds* Instance();

    virtual void startLoadingMultipleOpenAds();
    virtual void showMultipleOpenAds();
};
