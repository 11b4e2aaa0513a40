#pragma once
// Analytics and remote configuration on Firebase. A plain object, one per app, created on first use.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "monetization/AdTypes.h"
#include "monetization/VardenixPlaceholders.h"
#include "services/firebase.h"

namespace services {
struct Services;
}

// One event parameter: text, 64-bit integer or double.
struct AnalyticsParam {
    std::string name;
    std::variant<std::string, int64_t, double> value;
    bool operator==(const AnalyticsParam&) const = default;
};

class FirebaseManager {
  public:
    // Delivers an event to Firebase Analytics; bound to the analytics service at start-up.
    using EventSender =
        std::function<void(const std::string& name, const std::vector<AnalyticsParam>& params)>;

    enum class LevelStatus : int32_t { LevelStart, LevelFailed, LevelComplete, LevelSkip, LevelQuit };
    enum class LevelType : int32_t {
        Classic,
        Boss,
        Multiplayer,
        Challenge,
        MetaGame,
        Puzzle,
        Mode1,
        Mode2,
        Mode3,
        GamePlay
    };
    enum class LevelFailReason : int32_t {
        NotApplicable,
        OutOfTime,
        OutOfMoves,
        Collided,
        OutOfHealth,
        None
    };
    enum class PowerUpNames : int32_t {
        PowerUp1,
        PowerUp2,
        PowerUp3,
        PowerUp4,
        PowerUp5,
        PowerUp6,
        PowerUp7,
        PowerUp8,
        PowerUp9,
        PowerUp10
    };
    enum class AdFormats : int32_t {
        Banner = 0,
        MedRect = 1,
        OpenAd = 2,
        Interestitial = 3,
        RewardedVideo = 4,
        RewardedInterestitial = 5,
        NativeAds = 6
    };
    enum class AdStatus : int32_t {
        AdRequest = 0,
        AdClick = 1,
        AdPaid = 2,
        AdFailedToShow = 3,
        ShowAdRequested = 4,
        AdFailedToShowIsNull = 5
    };

    static FirebaseManager& Instance();
    static void ResetForNewProcess();

    // The services the manager talks to (set at start-up; absent in tests that need none).
    void SetServices(services::Services* s) { services_ = s; }
    services::Services* GetServices() const { return services_; }
    void SetEventSender(EventSender sender) { sender_ = std::move(sender); }

    // Day of play as sent in "CurrentDay" parameters.
    std::string CurrentDayText() const;
    void SendEvent(const std::string& name, const std::vector<AnalyticsParam>& params = {});

    bool _FirebaseOkToUse = false;
    bool canCallStartUpScene = true;
    int32_t currentLevelNumber = -1;
    std::string currentLevelType = "Default";
    std::string currentLevelStatus = "Default";
    double DuzIdaz_threshold = 0.02;
    bool DisableSDKOnLowMemory = false;

    // The device-quality stop: the quality adjuster is on and rates the device Poor, and the
    // configuration lets that stop the layer.
    bool isQualityPoor();

    // ---------------------------------------------------------------- start-up chain
    // Dependencies, consent for analytics, Remote Config defaults, fetch and activation; every failure
    // hands over to the ad-network start-up. `WasInternetOff` restarts the networks at the end.
    void InitializeFirebase(bool WasInternetOff);
    // A launch app-open ad is due in this session.
    bool shouldShowOpenAdsOnStartUpBasedOnSessionNumber();
    // ---------------------------------------------------------------- end of start-up chain

    void logEvent(const std::string& eventName);
    void logEventWithIntValueParameter(const std::string& eventName, const std::string& parameterName,
                                       int32_t parameterValue);
    void LogEventWithStringValueParameter(const std::string& eventName, const std::string& parameterName,
                                          const std::string& parameterValue);
    void logLevelProgression(LevelStatus levelStatus, LevelType levelType, int32_t LevelNumber,
                             LevelFailReason levelFailReason);
    void logPowerUpUsage(PowerUpNames powerUpNameStandardized, const std::string& powerUpNameAsPerGame);
    void logAdmobData(AdStatus status, AdFormats format, VardenixPlaceholders placeholder,
                      const std::string& subPlaceholder, const std::optional<AdmobPaidValue>& admobData,
                      bool AdFailedToShowIsNull, bool CanShowAdmobAd);
    void logMaxAdData(AdStatus status, AdFormats format, VardenixPlaceholders placeholder,
                      const std::string& subPlaceholder, const std::optional<MaxAdInfo>& maxAdData);
    void LogAdShowRequestedData(AdFormats format, VardenixPlaceholders placeholder,
                                const std::string& subPlaceholder, const std::string& AdPlatform);

    // ---------------------------------------------------------------- remote configuration
    using RemoteDefaults = std::map<std::string, services::firebase::DefaultValue>;
    using CustomDefaultsAction = std::function<void(RemoteDefaults& defaults)>;

    static constexpr const char* kAdsConfigKey = "AdsConfig";
    static constexpr const char* kAdsConfigWeekendKey = "AdsConfig_Weekend";
    static constexpr const char* kDuzIdazThresholdKey = "DuzIdaz_threshold";

    // Handed to Remote Config as its defaults; absent until the start-up builds it.
    std::optional<RemoteDefaults> defaults;
    CustomDefaultsAction customRemoteValuesFuntion;
    std::function<void()> setGameLogicRemoteValuesFuntion;
    std::string AdsJson;
    bool EnableNativeAds = false;
    bool SendRevDataToBB = false;
    bool EnableNativeAdsRevenuePostBack = true;
    // Steps owned elsewhere, installed by their owners. An empty hand-over leaves the start-up to its
    // back-up timer.
    std::function<void(const std::string& callingPlace, float delaySeconds)> startOpenAdLogicAfter;
    std::function<void()> logGameStartTimeOfTheDay;

    void setFirebaseRemoteValuesGameLogicFN(CustomDefaultsAction customRemoteValues,
                                            std::function<void()> gameLogicRemoteValues);
    // defaults := { "DuzIdaz_threshold": DuzIdaz_threshold }.
    void buildRemoteDefaults();
    void callFirebaseCustomDefaults();
    // Applies the activated remote values and ends the start-up with the hand-over. Never throws.
    void setUpSDKAfterFBInit();
    // Child user: analytics and crash collection off, analytics refused, every format on AdMob.
    void ApplyChildProtections();
    int64_t GetRemoteLong(const std::string& key, int64_t defaultValue);
    bool GetRemoteValueBool(const std::string& key, bool defaultValue);
    double GetRemoteValueDouble(const std::string& key, double defaultValue);
    std::string GetRemoteValueString(const std::string& key, const std::string& defaultValue);
    // ---------------------------------------------------------------- end of remote configuration

    // ---------------------------------------------------------------- analytics
    // A loosely typed event parameter as the game hands it in. Values of any other type travel as
    // `Unsupported` with their type name and text.
    struct UnsupportedValue {
        std::string typeName;
        std::string text;
    };
    using ParameterValue =
        std::variant<std::monostate, std::string, int32_t, int64_t, bool, double, float, UnsupportedValue>;
    // Name to value, sent in the order given.
    using ParameterDictionary = std::vector<std::pair<std::string, ParameterValue>>;

    void logEventWithParameter(const std::string& eventName, const ParameterDictionary& parameters);
    void LogAdRevenueForCampaigns(AdFormats format, float revenue);
    void logStandAloneFormatEvents(AdFormats format);
    void LogToFirebase(const std::string& eventName, float value);
    // Device quality events. They announce the quality stop, so only readiness gates them.
    void logQualityEvent(const std::string& eventName, int64_t availableMemoryMB);

  private:
    services::Services* services_ = nullptr;
    EventSender sender_;
};

const char* PowerUpName(FirebaseManager::PowerUpNames p);
const char* FailReasonName(FirebaseManager::LevelFailReason r);

const char* AdFormatName(FirebaseManager::AdFormats f);
const char* AdStatusName(FirebaseManager::AdStatus s);
const char* LevelStatusName(FirebaseManager::LevelStatus s);
const char* LevelTypeName(FirebaseManager::LevelType t);
