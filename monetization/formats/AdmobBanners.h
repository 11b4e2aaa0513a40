#pragma once
// Banners on AdMob: the simple banner, the second ("double") banner and the medium rectangle (the big
// banner). A hidden banner is shown again as it is; any other show request builds a new view. Each slot
// keeps a status that the app-open ads use to hide banners around them and bring them back.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "monetization/AdTypes.h"
#include "monetization/formats/BannerStatus.h"
#include "services/admob.h"

template <class Manager>
class NetworkEvents;

class AdmobBanners : public engine::Component {
  public:
    static AdmobBanners* Instance();

    std::shared_ptr<services::admob::BannerView> SimplebannerView, BigBannerView, DoubleBannerView;
    // remote configuration: collapsible simple banners are allowed
    bool AreExpandableBanner = false;
    services::admob::AdRequest SimpleBannerRequest, BigBannerRequest, DoubleBannerRequest;
    BannerStatus SimpleBannerStatus = BannerStatus::None;
    BannerStatus DoubleBannerStatus = BannerStatus::None;
    BannerStatus BigBannerStatus = BannerStatus::None;
    bool isCurrentoverRideFirebaseSize = false;

    void setAdmobSizeAndPositionForBanners(AdSize adSize, AdPosition position);
    void setAdmobSizeAndPositionForDoubleBanners(AdSize adSize, AdPosition position);
    void setBigBannerPosition(AdPosition position);
    // True when a new banner was created and requested, false when a hidden one was shown again.
    virtual bool ShowBanner(AdSize adSize, AdPosition bannerPosition, bool CanBannerBeCollapseAble,
                            bool CanBannerBeAdaptive);
    virtual void showDoubleBanner(AdSize adSize, AdPosition bannerPosition);
    virtual void showBigBanner(AdPosition bigBannerPosition);
    // `callingPlace` 0: hidden by the game; any other value: hidden for an app-open ad.
    virtual void hideBanner(int callingPlace);
    virtual void hideDoubleBanner(int callingPlace);
    virtual void hideBigBanner(int callingPlace);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    using Gate = NetworkEvents<AdmobBanners>;
    using View = services::admob::BannerView;
    enum class Slot { Simple, Double, Big };

    std::shared_ptr<View>& ViewOf(Slot slot);
    BannerStatus& StatusOf(Slot slot);
    // A new view for the slot, with its handlers; the old view's handlers are detached and it is destroyed.
    std::shared_ptr<View> NewView(Slot slot, const std::string& adUnitId, const AdSize& size,
                                  AdPosition position);
    void Hide(Slot slot, int callingPlace);
    bool Current(Slot slot, const std::weak_ptr<View>& view);
    void OnLoaded(Slot slot, const std::weak_ptr<View>& view);
    void OnLoadFailed(Slot slot, const std::weak_ptr<View>& view, const services::admob::AdError& error);
    void OnClicked(Slot slot, const std::weak_ptr<View>& view);
    void OnPaid(Slot slot, const services::admob::AdValue& value);
    // The anchored adaptive size at full width, as the network measures it.
    AdSize AdaptiveSize();

    std::shared_ptr<Gate> gate_;
};
