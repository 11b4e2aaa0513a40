#pragma once
// App-open ads and the ad-network start-up.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/platform.h"
#include "services/admob.h"
#include "services/max.h"

class MultipleOpenAds;

class OpenAdsManager : public engine::Component {
  public:
    static OpenAdsManager* Instance();

    int OpenAdsDelayTimer = 30;  // seconds
    bool ShowInterestitialOnResume = false;
    bool StartOpenAdLogic = false;
    // remote configuration: copied from the "OpenAds" record's app-open entry
    bool preLoadOpenAd = false;
    int multipleOpenAdsCounter = 2;

    virtual void checkForOpenAdsOnStateChanged(bool focus);

    // ------------------------------------------------------- network start-up and app-open ads
    // Request flags are raised by network answers and timers and handled by the per-frame routine.
    MultipleOpenAds* multipleOpenAds = nullptr;
    bool AdmobSDKInitted = false;
    bool MaxSDKInitted = false;
    bool isShowingOpenAd = false;
    engine::DateTime loadTime;
    engine::RoutineHandle CR_MaxWaitToSwitchScenes;
    engine::RoutineHandle CR_WaitForSDKsWhenNoOpenAds;
    bool shouldSetMainMenu = false;
    bool ShowOpenAd = false;
    std::string menuCallingPlace = "Default";
    std::shared_ptr<services::admob::AppOpenAd> appOpenAd;
    services::admob::AdRequest adRequest;
    bool TimerOverForOpenAdToShow = false;
    bool mainMenuSet = false;
    bool loadOpenAdsForPreloading = false;
    bool showBanner = false;
    bool showBigBanner = false;
    bool showDoubleBanners = false;
    bool InitSDKManually = false;
    bool maxInitCallInFlight = false;
    bool startAdmobSDK = false;
    bool admobSDKInitCallSent = false;
    engine::RoutineHandle CR_DelayedLoadMenu;
    bool isStartOpenAd = false;
    bool logOnce = false;
    bool isOpenAdLoading = false;
    int32_t OpenAdFailedCounter = 0;
    bool OpenAdsClosed = false;
    bool AdLoadCallSentForMax = false;
    bool AdLoadCallSentForAdmob = false;
    bool internalLoadOpenAdCallSent = false;

    int getmultipleOpenAdsCounter() const;
    void setmultipleOpenAdsCounter(int counter);
    void setOpenAdsDelayTimer(int seconds);
    void InitMaxSDK(const std::string& callingPlace);
    void InitAdmobSDK();
    void loadIntersAndRVs(const std::string& callPlace);
    void LoadOpenAds(bool isStartUpOpenAd);
    void showOpenAds();
    bool shouldShowOpenAdOnAppStateChanged();
    // A fail-safe outside the launch flow: the menu now, and no launch ad after it.
    void SwitchToMainMenu(const std::string& reason);
    // MAX reported failed starts in a row; each is retried after the load back-off, up to ten.
    int MaxInitFailures = 0;

  protected:
    void Awake() override;
    // The per-frame routine runs after the frame's callbacks and waits, so a request raised by any of
    // them is handled in the same frame.
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void StartOpenAdLogicFlow();
    void startAdmobSDKs();
    void StartMax(services::max::Client& maxClient);
    void OnMaxSdkInitialized(bool succeeded);
    engine::Routine RetryMaxInit(double delay);
    void OnAdmobInitialized(bool succeeded);
    void SubscribeMaxOpenAdEvents();
    void UnsubscribeMaxEvents();
    void OpenAdLoadDecision(bool maxPart);
    // The network that serves app-open ads has started.
    bool OpenAdNetworkUp() const;
    void AfterNetworkUpWithoutLaunchAd();
    void LogSDKStartTime();
    void RequestMainMenu(const std::string& reason);
    void StopLaunchWait();
    bool InSplashScene() const;
    void HideBannersForOpenAd();
    void RequestBannersBack();
    void ReportShowRequest(const std::string& platform);
    // The splash scene has given way to the menu: an app-open ad still on its way is too late.
    void LaunchOver();
    void AttachAdmobHandlers(const std::shared_ptr<services::admob::AppOpenAd>& ad);
    void OnAdmobOpenAdLoaded(std::shared_ptr<services::admob::AppOpenAd> ad,
                             const std::optional<services::admob::AdError>& error);
    void OnAdmobOpenAdClosed();
    void OnAdmobOpenAdFailedToPresent(const std::optional<services::admob::AdError>& error);
    void OnAdmobOpenAdPaid(const services::admob::AdValue& value);
    void OnMaxOpenAdLoaded();
    void OnMaxOpenAdLoadFailed(const services::max::ErrorInfo& error);
    void OnMaxOpenAdDisplayed(const services::max::AdInfo& info);
    void OnMaxOpenAdDisplayFailed(const services::max::ErrorInfo& error);
    void OnMaxOpenAdPaid(const services::max::AdInfo& info);
    void openAdsClosedFuntion();
    void PreloadAfterFailureOrClose();
    engine::Routine WaitForSDKsInCaseOfNoOpenAds();
    engine::Routine MaxWaitToSwitchScenes();
    engine::Routine DelayedLoadMenu();
    engine::Routine DelayedAdmobLoadRoutine();
    engine::Routine ShowOpenAd_CR(int type);

    bool admobShowQueued_ = false;  // an AdMob show waits out its delay
    services::max::Client* maxSubscribedTo_ = nullptr;
    int maxInitSubscription_ = 0;
    std::vector<int> maxOpenAdSubscriptions_;
    // ------------------------------------------------------- end of network start-up and app-open ads
};
