#pragma once
// Banners on AdMob: simple, second and medium rectangle. A stand-in until its manager is built: it
// records the sizes and positions, shows nothing and reports every show as not shown.
#include "engine/component.h"
#include "monetization/AdTypes.h"
#include "monetization/formats/BannerStatus.h"

class AdmobBanners : public engine::Component {
  public:
    static AdmobBanners* Instance();

    BannerStatus SimpleBannerStatus = BannerStatus::None;
    BannerStatus DoubleBannerStatus = BannerStatus::None;
    BannerStatus BigBannerStatus = BannerStatus::None;
    // remote configuration: collapsible simple banners are allowed
    bool AreExpandableBanner = false;

    void setAdmobSizeAndPositionForBanners(AdSize adSize, AdPosition position);
    void setAdmobSizeAndPositionForDoubleBanners(AdSize adSize, AdPosition position);
    void setBigBannerPosition(AdPosition position);
    virtual bool ShowBanner(AdSize adSize, AdPosition bannerPosition, bool CanBannerBeCollapseAble,
                            bool CanBannerBeAdaptive);
    virtual void showDoubleBanner(AdSize adSize, AdPosition bannerPosition);
    virtual void showBigBanner(AdPosition bigBannerPosition);
    virtual void hideBanner(int callingPlace);
    virtual void hideDoubleBanner(int callingPlace);
    virtual void hideBigBanner(int callingPlace);
};
