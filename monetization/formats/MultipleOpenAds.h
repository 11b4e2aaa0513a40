#pragma once
// Extra AdMob app-open ads chained behind the launch app-open ad; driven by OpenAdsManager. A stand-in
// until its manager is built: it loads and shows nothing.
#include "engine/component.h"

class MultipleOpenAds : public engine::Component {
  public:
    static MultipleOpenAds* Instance();

    virtual void startLoadingMultipleOpenAds();
    virtual void showMultipleOpenAds();
};
