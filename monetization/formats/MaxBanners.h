#pragma once
// Banners on AppLovin MAX: simple, second and MREC. A stand-in until its manager is built: it shows
// nothing and reports every show as not shown.
#include "engine/component.h"
#include "monetization/AdTypes.h"
#include "monetization/formats/BannerStatus.h"

class MaxBanners : public engine::Component {
  public:
    static MaxBanners* Instance();

    BannerStatus SimpleBannerStatus = BannerStatus::None;
    BannerStatus DoubleBannerStatus = BannerStatus::None;
    BannerStatus BigBannerStatus = BannerStatus::None;

    virtual bool ShowBanner(MaxAdViewPosition position, bool adaptive);
    virtual void showBigBanner(MaxAdViewPosition position);
    virtual void ShowDoubleBanner(MaxAdViewPosition position);
    virtual void hideBanner(int callingPlace);
    virtual void hideBigBanner(int callingPlace);
    virtual void hideDoubleBanner(int callingPlace);
};
