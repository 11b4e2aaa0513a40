#pragma once
// The game-facing ads and analytics facade. Exactly one lives in the app: it sits in the splash scene
// and survives every scene load. Every show request passes the gates here before a format manager is
// asked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "monetization/AdData.h"
#include "monetization/AdTypes.h"
#include "monetization/FirebaseManager.h"
#include "monetization/VardenixPlaceholders.h"

namespace engine {
class GameObject;
}
class RewardAnswer;
namespace services {
struct Services;
}

class Vardenix : public engine::Component {
  public:
    using Placeholders = VardenixPlaceholders;
    using Action = std::function<void()>;

    enum class CurrencySourceType : int32_t {
        Purchase,
        RewardedVideo,
        LevelReward,
        DailyBonus,
        Offer,
        Gift,
        Other
    };
    enum class OfferType : int32_t { Bundle, Currency, Cosmetics, Other };
    enum class SinkType : int32_t { Unlock, Upgrade, Purchase, Revive, Currency, Other };

    // The recorded object, or the first Vardenix in the loaded scenes (then recorded and kept).
    static Vardenix* Instance();
    static void ResetForNewProcess();

    // The outside services the layer reaches (set by the executable or the test before start-up).
    static void SetServices(services::Services* s);
    static services::Services* GetServices();

    // ---------------------------------------------------------------- scene settings
    std::string SplashSceneName;
    std::string MainMenuSceneName;
    bool EnableLogs = true;
    bool EnableByteBrew = false;
    bool EnableSolarEngine = true;
    std::string SolarEngineID;
    bool EnableBannerOnInit = false;
    // Time limits of the splash screen, in seconds of real time: the consent form's, and the whole
    // splash screen's (a few seconds past the sum of every step's own limit).
    float MaxWaitForConsentForm = 30;
    float MaxSplashTime = 60;
    engine::GameObject* ByteBrewHelperObj = nullptr;
    engine::GameObject* SolarEngineObj = nullptr;
    engine::GameObject* NoInternetDialog = nullptr;
    engine::GameObject* RateUsDialog = nullptr;
    engine::GameObject* ATTDialog = nullptr;
    engine::GameObject* CustomATTReminder = nullptr;
    engine::GameObject* OpenAdBG = nullptr;
    engine::GameObject* RVInterObj = nullptr;
    std::string AdmobBannerID, AdmobDoubleBannerID, AdmobMrectID, AdmobOpenAdID, AdmobOpenAdID1,
        AdmobOpenAdID2, AdmobInterID, AdmobRVideoID, AdmobRVInterID;
    std::string MaxBannerUnitID, MaxDoubleBannerUnitID, MaxMrectUnitID, MaxOpenAdID, MaxInterestitialUnitID,
        MaxRewardedVideoUnitID;

    // ---------------------------------------------------------------- run-time state
    bool SDKInitCallSent = false;
    bool AdsSDKInitialized = false;
    const std::string sdkVersion = "Vardenix_7.20";
    Placeholders Placeholder_Inter = Placeholders::Default;
    std::string Inter_subPlaceholder = "Default";
    Placeholders Placeholder_RV = Placeholders::Default;
    std::string RV_subPlaceholder = "Default";
    Placeholders Placeholder_RVInter = Placeholders::Default;
    std::string RVInter_subPlaceholder = "Default";
    Placeholders Placeholder_Banner = Placeholders::Default;
    std::string banner_subPlaceholder = "Default";
    Placeholders Placeholder_BigBanner = Placeholders::Default;
    std::string Bigbanner_subPlaceholder = "Default";

    bool UserTypeChild = false;
    bool consentValue = true;
    int32_t SDKsessionNumber = 0;
    int32_t UserDayPlayingTheGame = 0;
    engine::DateTime SDKStartTime;
    std::string currentActiveSceneName;
    bool StartFirebaseInitialization = false;
    bool firebaseInitRequested = false;
    bool ConsentFailSafeApplied = false;
    int32_t FocusCounter = 0;
    double _baseTotalSeconds = 0;
    float _sessionStartRealtime = 0;
    bool enableFirebaseLogs = true;
    std::string AdFailedReason = "N.A";
    bool isTestModeEnabled = false;

    int32_t adTimerInter = 1;
    engine::DateTime lastAdShownTime;
    bool ShowInterInsteadOfRV = false;
    bool ResetAdTimerOnRV = true;
    bool ShowAdmobOnMaxFailOver = false;
    bool EnableAdBreak = false;
    int32_t AdBreakTimer = 60;
    bool pauseOpenAds = false;
    bool isBannerClicked = false;
    bool AdShowingAtTheMoment = false;
    bool bannerCalledBeforeInit = false;
    AdSize AdmobBannerSize = AdSize::Banner();
    AdSize AdmobDoubleBannerSize = AdSize::Banner();
    AdPosition AdmobBannerPosition = AdPosition::Top;
    AdPosition AdmobDoubleBannerPosition = AdPosition::BottomLeft;
    AdPosition AdmobMRECPosition = AdPosition::BottomLeft;
    MaxAdViewPosition MaxBannerPosition = MaxAdViewPosition::TopCenter;
    MaxAdViewPosition MaxDoubleBannerPosition = MaxAdViewPosition::TopRight;
    MaxAdViewPosition MaxMRECPosition = MaxAdViewPosition::BottomLeft;
    bool mBannerExpandable = false;
    bool logNoInternetOnceOnly = true;
    Action adBreakCallBack;
    std::vector<AdData> adDataList;

    // ---------------------------------------------------------------- start-up
    void initVardenix(AdPosition AdmobBannerPosition, MaxAdViewPosition bannerPosition,
                      bool isDefaultBannerAdaptive = false);
    void setSDKInitCallback(Action action) { sdkInitCallback_ = std::move(action); }
    bool isSDKInitialized() const { return AdsSDKInitialized; }
    int32_t getSessionNumber() const { return SDKsessionNumber; }

    // ---------------------------------------------------------------- start-up sequence and session tracking
    bool initCallSent = false;
    Placeholders Placeholder_OpenAd = Placeholders::Default;

    void StartFirebaseInitializations();
    void LoadSceneForMainMenu();
    void setMainmenuScene(const std::string& place);
    // Hands over to the ad-network start-up; only the first call of a run does.
    void StartOpenAdLogic(const std::string& msg);
    // Waits `delay` seconds of real time, then hands over, naming the calling place.
    void CallStartLogicAfterDelay(const std::string& callingPlace, float delay);
    // The hand-over the Firebase start-up falls back on when it takes longer than 5 seconds.
    void StartFirebaseBackupTimer();
    // The start-up has settled the consent it goes on with; until then partners are told no consent.
    bool isConsentKnown() const { return consentKnown_; }
    float GetSessionTime() const;
    float GetUserPlaytime() const;
    int32_t CalculateDaysPlayingGame();
    void LogGameStartTimeOfTheDay();
    std::shared_ptr<engine::AsyncOperation> SceneSwitchasyncOperation;

  protected:
    void Start() override;
    // The per-frame step runs after the frame's callbacks and waits, so a request raised by any of them
    // is handled in the same frame.
    void LateUpdate() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;

  private:
    void ReadStoredPlaytime();
    void SaveUserPlaytime();
    void OnAgeStatus(bool child);
    engine::Routine SessionStep();
    void StartConsent();
    // `failed`: the consent service reported an error, whose message is `error`.
    void OnConsentInfoUpdated(bool failed, const std::string& error);
    void OnConsentFormDismissed(bool failed, const std::string& error);
    engine::Routine ConsentFailSafe();
    engine::Routine ConsentFormFailSafe();
    // The consent the start-up goes on with is final: Solar Engine, started before, is told.
    void ConsentKnown();
    engine::Routine SplashTimeLimit();
    engine::Routine InitializeFirebaseAfter(float seconds);
    engine::Routine StartLogicAfter(std::string callingPlace, float delay);
    engine::Routine FirebaseBackupTimer();
    void StartSolarEngine();
    void InitializeByteBrew();
    engine::Routine CallPushBufferDataAfterDelay(float seconds);

    engine::RoutineHandle consentFailSafe_;
    engine::RoutineHandle consentFormFailSafe_;
    engine::RoutineHandle splashTimeLimit_;
    engine::RoutineHandle firebaseBackupTimer_;
    bool consentFormFailSafeApplied_ = false;
    bool consentKnown_ = false;
    int sceneLoadedSubscription_ = 0;

  public:
    // ---------------------------------------------------------------- end of start-up sequence

    // ---------------------------------------------------------------- show requests
    bool ShowInterestitial(Placeholders placeHolderName, const std::string& subPlaceholder,
                           Action interAdClosed = nullptr);
    bool isInterestitialAvailable(Placeholders placeholder, bool loadNewRV = true);
    void showRewardedVideoAds(Placeholders placeHolderName, const std::string& subPlaceholder,
                              Action rewardedAdCompleted, Action rewardedFailedCallback = nullptr);
    void showRVInter(Placeholders placeHolderName, const std::string& subPlaceholder,
                     Action rewardedAdCompleted, Action rewardedFailedCallback = nullptr);
    bool isRewardedVideoAvailable(Placeholders placeholder, bool loadNewInter = true);
    bool isRewardedInterestitialAvailble();
    void showBigBanner(Placeholders BannerAdPlaceholderName, const std::string& subPlaceholder,
                       AdPosition AdmobAdPosition, MaxAdViewPosition bannerPosition);
    void hideBigBanner(int32_t callingPlace = 0);
    void ShowBanner(Placeholders BannerAdPlaceholderName, const std::string& subPlaceholder, AdSize adSize,
                    AdPosition AdmobAdPosition, MaxAdViewPosition bannerPosition, bool isBannerExpandable);
    void hideBanner(int32_t callingPlace = 0);
    void showSecondBanner(AdSize adSize, AdPosition AdmobAdPosition, MaxAdViewPosition bannerPosition);
    void hideSecondBanner(int32_t callingPlace = 0);

    // ---------------------------------------------------------------- app-open pause, ad break
    void pauseOpenAdsTemporarily();
    void enableOpenAdsWhichWereTemporarilyPaused(float delay = 8);
    bool getIfOpenAdsArePaused() const { return pauseOpenAds; }
    bool isOpenAdsPaused() const { return pauseOpenAds; }
    void setAdBreakCallBack(Action YourAdBreakFuntion, bool runOnlyOnce);
    void stopAdBreakLogic();

    // ---------------------------------------------------------------- gates and bookkeeping
    bool canShowInterBecauseOfTimeCheck();
    int32_t getadTimerInter() const { return adTimerInter == 0 ? 1 : adTimerInter; }
    bool checkForInternetOnly() const;
    bool checkForNoInternetDialog();
    bool getEnableNoInternetCheck();
    void setEnableNoInternetCheck(bool flg);
    void disableNoInternetDialog();
    bool getShowMultipleOpenAds();
    void handleBannersAfterAdSDKsInit();
    bool canShowDoubleBanners();
    void printBannerStatus(const std::string& callingPlace);
    void setBufferDataObjs(AdData obj);
    void pushBufferData();
    // An ad report goes at once to each of its destinations that is ready; the rest of it is buffered.
    void reportAdEvent(AdData entry);
    // A start-up event for Firebase, held until Firebase is ready when it is not yet.
    void logEventWithIntValueParameterWhenReady(const std::string& eventName,
                                                const std::string& parameterName, int32_t parameterValue);
    void showOpenAdBG(const std::string& callingPlace, bool show);
    void enabelRVInterAds();
    // Analytics is ready for ad reports (Solar Engine up, ByteBrew up or off).
    bool isAnalyticsReady() const;
    void SetSolarInitialized(bool on) { solarInitialized_ = on; }
    void SetByteBrewInitialized(bool on) { byteBrewInitialized_ = on; }
    // Moves the ad timer so that the next time check passes at once.
    void MoveAdTimerBack();

    // ---------------------------------------------------------------- show orchestration and prompts
    // Focus regained with a network: the app-open pause, then (initialised only) the resume rules.
    // The focus handler calls it after its own steps (first event ignored, no network, focus lost).
    void HandleReturnToApp();
    // The Firebase start-up, run again with WasInternetOff true 0.3 s after a no-internet retry.
    void SetFirebaseStarter(std::function<void(bool WasInternetOff)> starter) {
        firebaseStarter_ = std::move(starter);
    }
    // Tracking permission and its reminder's buttons.
    void ATTStatusRecieved(int status);
    void showAppSettings();
    void closeAppTrackingDialogue();

#define VARDENIX_PLAIN_ACCESSORS(field)      \
    decltype(field) get##field() const {     \
        return field;                        \
    }                                        \
    void set##field(decltype(field) value) { \
        field = std::move(value);            \
    }
    VARDENIX_PLAIN_ACCESSORS(SDKInitCallSent)
    VARDENIX_PLAIN_ACCESSORS(AdsSDKInitialized)
    VARDENIX_PLAIN_ACCESSORS(Placeholder_Inter)
    VARDENIX_PLAIN_ACCESSORS(Inter_subPlaceholder)
    VARDENIX_PLAIN_ACCESSORS(Placeholder_RV)
    VARDENIX_PLAIN_ACCESSORS(RV_subPlaceholder)
    VARDENIX_PLAIN_ACCESSORS(Placeholder_RVInter)
    VARDENIX_PLAIN_ACCESSORS(RVInter_subPlaceholder)
    VARDENIX_PLAIN_ACCESSORS(Placeholder_Banner)
    VARDENIX_PLAIN_ACCESSORS(banner_subPlaceholder)
    VARDENIX_PLAIN_ACCESSORS(Placeholder_BigBanner)
    VARDENIX_PLAIN_ACCESSORS(Bigbanner_subPlaceholder)
    VARDENIX_PLAIN_ACCESSORS(UserTypeChild)
    VARDENIX_PLAIN_ACCESSORS(consentValue)
    VARDENIX_PLAIN_ACCESSORS(SDKsessionNumber)
    VARDENIX_PLAIN_ACCESSORS(UserDayPlayingTheGame)
    VARDENIX_PLAIN_ACCESSORS(SDKStartTime)
    VARDENIX_PLAIN_ACCESSORS(currentActiveSceneName)
    VARDENIX_PLAIN_ACCESSORS(enableFirebaseLogs)
    VARDENIX_PLAIN_ACCESSORS(AdFailedReason)
    VARDENIX_PLAIN_ACCESSORS(isTestModeEnabled)
    VARDENIX_PLAIN_ACCESSORS(lastAdShownTime)
    VARDENIX_PLAIN_ACCESSORS(ShowInterInsteadOfRV)
    VARDENIX_PLAIN_ACCESSORS(ResetAdTimerOnRV)
    VARDENIX_PLAIN_ACCESSORS(ShowAdmobOnMaxFailOver)
    VARDENIX_PLAIN_ACCESSORS(EnableAdBreak)
    VARDENIX_PLAIN_ACCESSORS(AdBreakTimer)
    VARDENIX_PLAIN_ACCESSORS(pauseOpenAds)
    VARDENIX_PLAIN_ACCESSORS(isBannerClicked)
    VARDENIX_PLAIN_ACCESSORS(AdShowingAtTheMoment)
    VARDENIX_PLAIN_ACCESSORS(EnableBannerOnInit)
    VARDENIX_PLAIN_ACCESSORS(bannerCalledBeforeInit)
    VARDENIX_PLAIN_ACCESSORS(AdmobBannerSize)
    VARDENIX_PLAIN_ACCESSORS(AdmobDoubleBannerSize)
    VARDENIX_PLAIN_ACCESSORS(AdmobBannerPosition)
    VARDENIX_PLAIN_ACCESSORS(AdmobDoubleBannerPosition)
    VARDENIX_PLAIN_ACCESSORS(AdmobMRECPosition)
    VARDENIX_PLAIN_ACCESSORS(MaxBannerPosition)
    VARDENIX_PLAIN_ACCESSORS(MaxDoubleBannerPosition)
    VARDENIX_PLAIN_ACCESSORS(MaxMRECPosition)
    VARDENIX_PLAIN_ACCESSORS(mBannerExpandable)
    VARDENIX_PLAIN_ACCESSORS(logNoInternetOnceOnly)
#undef VARDENIX_PLAIN_ACCESSORS
    // The getter of adTimerInter is getadTimerInter (never 0); the setter is plain.
    void setadTimerInter(int32_t value) {
        adTimerInter = value;
    }

    // ---------------------------------------------------------------- analytics
    void logEvent(const std::string& eventName);
    void logEventWithIntValueParameter(const std::string& eventName, const std::string& parameterName,
                                       int32_t parameterValue);
    void logEventWithStringValueParameter(const std::string& eventName, const std::string& parameterName,
                                          const std::string& parameterValue);
    void logLevelProgression(FirebaseManager::LevelStatus levelStatus, FirebaseManager::LevelType levelType,
                             int32_t LevelNumber, FirebaseManager::LevelFailReason levelFailReason,
                             bool boosterUsed = false, const std::string& boosterName = "",
                             int32_t boosterUsedCount = 0, int32_t bootserBalance = 0,
                             int32_t wrongMoveCount = 0, int32_t remainingHealth = 0,
                             const std::string& CurrencyName = "", int32_t CurrencyBalance = 0,
                             int32_t MoveCount = 0);
    void logPowerUpUsage(FirebaseManager::PowerUpNames PowerUpNameStanderdized,
                         const std::string& powerUpNameAsPerGame);
    void logCurrencySource(const std::string& currency, int32_t balance, int32_t amount,
                           CurrencySourceType sourceType, const std::string& source,
                           const std::string& offerId, OfferType offerType);
    void logCurrencySink(const std::string& currency, int32_t balance, int32_t amount, SinkType sink);

    // ---------------------------------------------------------------- logging
    static void log(const std::string& callingPlace, const std::string& msg);
    static void logWarning(const std::string& callingPlace, const std::string& msg);
    static void logHiddenWarnings(const std::string& callingPlace, const std::string& msg);
    static void LogException(const std::exception* exception, const char* msg = nullptr);

    bool isPlaceholderRecordMissing(Placeholders p);

    // ---------------------------------------------------------------- remote configuration
    float maxWaitToShowOpenAd = 10;  // seconds
    int32_t UserReviewLevelNo = 3;
    bool byPassCutomRateUsDialog = true;
    // The review manager's settings, kept here for the review manager to read.
    int32_t ReviewDialogType = 2;
    bool EnableInAppReview = false;
    // The game's action for ByteBrew's remote values, kept until it has been passed to the bridge.
    Action byteBrewRemoteValuesFuntion;
    bool byteBrewRemoteValuesPassed = false;
    // The ByteBrew bridge's setRemoteConfigOnSuccess, installed by the bridge; empty while none exists.
    std::function<void(Action)> byteBrewSetRemoteConfigOnSuccess;

    void setFirebaseRemoteFuntionsForGameLogic(
        FirebaseManager::CustomDefaultsAction _customRemoteValuesFuntion, Action PullGameLogicRemoteFuntion);
    void setByteFuntionsForGameLogic(Action PullGameLogicRemoteFuntion);
    int64_t getRemoteLong(const std::string& key, int64_t DefaultValue);
    bool getRemoteValuebool(const std::string& key, bool DefaultValue);
    double getValueDouble(const std::string& key, double DefaultValue);
    std::string getValueString(const std::string& key, const std::string& DefaultValue);
    // ---------------------------------------------------------------- end of remote configuration

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // Writes the not-initialised warning and quits.
    void NotInitialized();
    // The interstitial request; a non-empty `showFailed` runs instead of `interAdClosed` when the
    // interstitial fails to show, and neither is kept when the request is refused.
    bool RequestInterestitial(Placeholders placeHolderName, const std::string& subPlaceholder,
                              Action interAdClosed, Action showFailed);
    void RequestRewardedVideo(Placeholders placeHolderName, const std::string& subPlaceholder,
                              const std::shared_ptr<RewardAnswer>& answer);
    engine::Routine AdBreakTimerRoutine(bool runOnlyOnce);
    engine::Routine EnableOpenAdsAfter(float delay);
    engine::Routine RestartFirebaseAfter(float seconds);

    Action sdkInitCallback_;
    bool solarInitialized_ = false;
    bool byteBrewInitialized_ = false;
    engine::RoutineHandle adBreakRoutine_;
    bool adBreakEverStarted_ = false;
    engine::RoutineHandle openAdsReenable_;
    float timeScaleBeforeDialog_ = 1;

    // ---------------------------------------------------------------- show orchestration and prompts
    engine::Routine ResumeOpenAdAfter(float seconds);
    void ResolveATTObjects();
    bool noInternetDialogUp_ = false;
    int adBreakGeneration_ = 0;  // a timer whose generation is stale ends instead of restarting
    engine::RoutineHandle resumeOpenAd_;
    std::function<void(bool)> firebaseStarter_;

    // ---------------------------------------------------------------- ad-event buffer
  public:
    // Oldest entries are dropped beyond this, so a service that never comes up cannot grow the buffer.
    static constexpr size_t kAdDataListCap = 256;
    // A service the entry still owes something to is up, or will not come up in this run.
    bool isBufferEntryReady(const AdData& entry) const;

  private:
    // Per service: up, or not coming up in this run.
    struct BufferSinks {
        bool firebase = false;
        bool solar = false;
        bool byteBrew = false;
    };
    BufferSinks BufferSinksSettled() const;
    // Something of the entry is still due to a destination that is settled.
    static bool EntryReady(const AdData& entry, const BufferSinks& sinks);
    // Sends what of the entry its settled destinations have not had yet; true when nothing is left.
    bool SendToSettledDestinations(AdData& entry, const BufferSinks& sinks, bool fromBuffer);
    engine::Routine FlushBufferWhenReady();
    void FlushBuffer();
    bool ByteBrewLibraryReady() const;
    engine::RoutineHandle bufferFlushRoutine_;
    struct HeldEvent {
        std::string name;
        std::string parameterName;
        int32_t value = 0;
    };
    std::vector<HeldEvent> heldEvents_;
};
