#pragma once
// Interstitials on AdMob and MAX: one ready from each network, shown at the network the placeholder
// names, with the fail-over from MAX to AdMob, bounded retries and the ad reports.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/wall_clock.h"
#include "monetization/AdsConfig.h"
#include "monetization/VardenixPlaceholders.h"
#include "services/admob.h"
#include "services/max.h"

template <class Manager>
class NetworkEvents;

class InterestitialsManager : public engine::Component {
  public:
    static InterestitialsManager* Instance();

    bool stop_LockAdShowingAtTheMoment = false;
    std::function<void()> InterAdClosedCallBack;
    int retryAttempt = 0;
    static constexpr int maxRetryAttempts = 10;
    std::shared_ptr<services::admob::InterstitialAd> AdmobInterestitialAd;
    bool interAdClosed = false;
    double retryDelay = 0;
    bool AdmobAdAvailable = false;
    bool MaxAdAvailable = false;
    bool isMaxInterLoading = false;
    bool isAdmobInterLoading = false;
    Placeholder interTemp;
    std::string AdmobmediationAdapterClassName = "Admob";
    static constexpr double AdmobAdExpiryMinutes = 55.0;
    engine::DateTime admobInterLoadTime;
    int admobInterRetryAttempt = 0;
    engine::RoutineHandle CR_AdmobInterRetry;

    // True when a show was queued. A non-empty callback is kept even when the show is refused by the
    // time check or by readiness; it runs after the next interstitial closes, unless a scene load
    // replaces the scene first (it would act on that scene's destroyed objects) or another non-empty
    // callback replaces it.
    //
    // With a non-empty `showFailed` (a reward served as an interstitial) the two are a pair kept only
    // for a queued show: a close runs the first, a show that fails runs `showFailed` instead.
    virtual bool ShowInterestitial(std::function<void()> InterestitialAdClosedEvent,
                                   std::function<void()> showFailed = nullptr);
    virtual bool isInterestitialAvailable(int placeholder, bool loadNew);
    bool isInterestitialReadyToShow(VardenixPlaceholders placeholder, bool LoadNewInter);
    virtual void loadInterestitials();
    void loadAdmobInterAd();
    bool IsAdmobInterReady();
    void DiscardAdmobInter();
    void ScheduleAdmobInterRetry(const std::string& reason);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    using Gate = NetworkEvents<InterestitialsManager>;

    void SubscribeMax();
    void OnAdmobLoaded(std::shared_ptr<services::admob::InterstitialAd> ad,
                       const std::optional<services::admob::AdError>& error);
    void OnAdmobClosed(const std::weak_ptr<services::admob::InterstitialAd>& ad);
    void OnAdmobShowFailed(const std::weak_ptr<services::admob::InterstitialAd>& ad,
                           const std::optional<services::admob::AdError>& error);
    void OnAdmobPaid(const services::admob::AdValue& value);
    void OnMaxLoaded(const services::max::AdInfo& info);
    void OnMaxLoadFailed(const services::max::ErrorInfo& error);
    void OnMaxDisplayed();
    void OnMaxClicked(const services::max::AdInfo& info);
    void OnMaxHidden();
    void OnMaxDisplayFailed(const services::max::ErrorInfo& error);
    void OnMaxPaid(const services::max::AdInfo& info);
    // `showFailed`: the ad did not show; a kept failure action runs instead of the closed callback.
    void MarkClosed(bool showFailed = false);
    void MaxRetry(const char* giveUpFormat);
    engine::Routine MaxRetryAfter(double delay);
    engine::Routine AdmobInterRetryAfter(double delay);
    bool Queue(std::function<void(InterestitialsManager&)> show);
    void ShowAdmobNow(bool showOpenAdOnClose);
    void ShowMaxNow(bool showOpenAdOnClose);
    void PrepareOpenAds(bool showOpenAdOnClose);
    std::optional<bool> AdmobCanShowAnswer() const;

    std::shared_ptr<Gate> gate_;
    std::shared_ptr<services::max::Client> maxClient_;
    std::vector<std::function<void()>> unsubscribe_;
    int sceneLoadedSubscription_ = 0;
    int64_t closedFrame_ = -1;
    std::function<void()> showFailedCallBack_;  // the failure half of a reward's pair
    bool closedByShowFailure_ = false;
};
