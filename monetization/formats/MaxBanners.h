#pragma once
// Banners on AppLovin MAX: the simple banner, the second ("double") banner and the MREC (the big
// banner). A hidden unit is shown again as it is; a unit hidden while still loading or after failing is
// destroyed, so the next show creates it anew. A failed simple banner or MREC hands its slot to AdMob on
// the next frame when fail-over is configured.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "monetization/AdTypes.h"
#include "monetization/formats/BannerStatus.h"
#include "services/max.h"

template <class Manager>
class NetworkEvents;

class MaxBanners : public engine::Component {
  public:
    static MaxBanners* Instance();

    bool CurrentBannerTypeIsAdaptive = false;
    BannerStatus SimpleBannerStatus = BannerStatus::None;
    BannerStatus DoubleBannerStatus = BannerStatus::None;
    BannerStatus BigBannerStatus = BannerStatus::None;
    bool simpleBannerDestroyed = false;
    bool DoubleBannerDestroyed = false;
    bool BigBannerDestroyed = false;
    bool showAdmobBannerOnMaxFailed = false;
    bool showAdmobBigBannerOnMaxFailed = false;

    // True when a new banner was created, false when a hidden one was shown again.
    virtual bool ShowBanner(MaxAdViewPosition position, bool adaptive);
    virtual void showBigBanner(MaxAdViewPosition position);
    virtual void ShowDoubleBanner(MaxAdViewPosition position);
    // `callingPlace` 0: hidden by the game; any other value: hidden for an app-open ad.
    virtual void hideBanner(int callingPlace);
    virtual void hideBigBanner(int callingPlace);
    virtual void hideDoubleBanner(int callingPlace);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    using Gate = NetworkEvents<MaxBanners>;
    enum class Slot { Simple, Double, Big };

    void Subscribe();
    void Hide(Slot slot, int callingPlace);
    void OnBannerLoaded(const std::string& unit, const services::max::AdInfo& info);
    void OnBannerLoadFailed(const std::string& unit, const services::max::ErrorInfo& error);
    void OnBannerClicked(const services::max::AdInfo& info);
    void OnMRecLoaded(const services::max::AdInfo& info);
    void OnMRecLoadFailed(const services::max::ErrorInfo& error);
    void OnMRecClicked(const services::max::AdInfo& info);
    void OnPaid(Slot slot, const services::max::AdInfo& info);

    std::shared_ptr<Gate> gate_;
    std::shared_ptr<services::max::Client> maxClient_;
    std::vector<std::function<void()>> unsubscribe_;
};
