#pragma once
// The ads configuration: which format shows at which placeholder, on which network, from which session,
// and the layer's global switches. One JSON object; keys are matched exactly, case-sensitively; unknown
// keys are ignored; an absent key, entry or record keeps its default.
//
// A key that is present with a value of the wrong JSON type (a number for a bool, a bool or fraction for an
// integer, an integer outside 32 bits, null or a non-object for a record or entry, a non-text "Name")
// makes the whole text unreadable: ParseRoot throws AdsConfigError and nothing of it is used. A text
// that is the JSON literal null yields no record at all.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// Network ids used by `AdType::Network`.
inline constexpr int32_t kNetworkMax = 1;
inline constexpr int32_t kNetworkAdmob = 2;

// One ad format entry. The fields and their order follow the configuration format; most are read only in
// certain entries (see the readers), but every entry carries them all.
struct AdType {
    bool Enabled = false;
    bool ShowOpenAdOnClose = false;
    bool ShowOpenAdsAfterClick = false;
    int32_t Network = 0;
    bool Adaptive = false;
    bool ExpandableBanner = false;
    int32_t StartFromSession = 0;
    bool ShowOnLaunch = false;
    bool ShowOnResume = false;
    bool PreLoadOpenAd = false;
    bool ShowInterestitialOnResume = false;
    int32_t LaunchOpenAdSessionNumber = 0;
    int32_t multipleOpenAdCounter = 0;
    int32_t ResumeOpenAdSessionNumber = 0;
    bool SDKDoubleBannerAds = true;  // read, not used
    bool SDKEnableQualityControl = false;
    int32_t SDK_adTimerInter = 30;
    int32_t SDKmaxWaitToShowOpenAd = 7;
    int32_t UserReviewLevelNo = 7;
    bool SDKTestMode = false;
    bool ShowAdmobOnMaxFailOver = false;
    bool EnableCrashlytics = true;
    bool ShowInterInsteadOfRV = false;
    bool ResetAdTimerOnRV = true;
    bool SDKEnableNoInternetCheck = false;
    bool SDKEnableInAppReview = false;
    int32_t ReviewDialogType = 2;
    bool EnableNativeAds = false;
    bool DisableSDKOnLowMemory = false;
    bool SendRevDataToBB = false;
    bool EnableNativeAdsRevenuePostBack = true;
    bool EnableQualityAdjuster = false;
    bool KeepCheckingQuality = false;
    bool ChangeResolution = false;
    bool SDKEnableAdBreak = false;
    int32_t SDKAdBreakTimer = 90;
    bool byPassCutomRateUsDialog = true;
    int32_t SDKAdsCounterForTracking = 3;  // read, not used
    bool LogAFExtraEvents = false;         // read, not used

    bool operator==(const AdType&) const = default;
};

struct Placeholder {
    std::string Name;  // not used
    AdType Inter;
    AdType RV;
    AdType SimpleBanner;
    AdType MedRect;
    AdType DoubleBanners;
    AdType OpenAd;
    AdType RVInter;
    AdType Config;

    bool operator==(const Placeholder&) const = default;
};

// The 13 game placeholders under their own names, then the banner, app-open, rewarded-interstitial and
// global settings records.
struct Root {
    Placeholder Default;
    Placeholder Menu;
    Placeholder Selection;
    Placeholder Selection1;
    Placeholder LevelComplete;
    Placeholder LevelFailed;
    Placeholder GamePlay;
    Placeholder GamePlay1;
    Placeholder AdBreak;
    Placeholder Revive;
    Placeholder Reward;
    Placeholder SkipLevel;
    Placeholder Shop;
    Placeholder BannerAds;
    Placeholder OpenAds;
    Placeholder RVInters;
    Placeholder Configs;

    bool operator==(const Root&) const = default;
};

// Key tables, in format order; shared by the reader, the report and the tests.
struct AdTypeField {
    std::string_view key;
    std::variant<bool AdType::*, int32_t AdType::*> member;
};
extern const std::array<AdTypeField, 39> kAdTypeFields;

struct PlaceholderEntry {
    std::string_view key;
    AdType Placeholder::*member;
};
extern const std::array<PlaceholderEntry, 8> kPlaceholderEntries;

struct RootRecord {
    std::string_view key;
    Placeholder Root::*member;
};
extern const std::array<RootRecord, 17> kRootRecords;

// The record under `key`, or none for a name that is not one of the 17.
Placeholder* FindRecord(Root& root, std::string_view key);
const Placeholder* FindRecord(const Root& root, std::string_view key);

class AdsConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a configuration text. Returns no record for the literal null; throws AdsConfigError for a text
// that is not JSON or holds a value of the wrong type (the message names the key path).
std::optional<Root> ParseRoot(std::string_view text);

// Length of a text in characters (UTF-8 code points), as the remote length rules count it.
size_t TextLength(std::string_view text);

// Values the configuration hands to other parts of the layer, under their owners' field names. A value
// stays empty until a text sets it, so the owner keeps its own start value; the built-in text sets only
// its subset.
struct AdsGlobalSettings {
    // Vardenix
    std::optional<int32_t> adTimerInter{};
    std::optional<float> maxWaitToShowOpenAd{};  // seconds
    std::optional<int32_t> UserReviewLevelNo{};
    std::optional<bool> isTestModeEnabled{};
    std::optional<bool> ShowAdmobOnMaxFailOver{};
    std::optional<bool> ResetAdTimerOnRV{};
    std::optional<bool> EnableAdBreak{};
    std::optional<int32_t> AdBreakTimer{};
    std::optional<bool> byPassCutomRateUsDialog{};
    std::optional<bool> ShowInterInsteadOfRV{};  // remote text only
    // GooglePlayReviewManager
    std::optional<int32_t> ReviewDialogType{};
    std::optional<bool> EnableInAppReview{};
    // FirebaseManager
    std::optional<bool> EnableNativeAds{};
    std::optional<bool> DisableSDKOnLowMemory{};
    std::optional<bool> SendRevDataToBB{};
    std::optional<bool> EnableNativeAdsRevenuePostBack{};
    // OpenAdsManager
    std::optional<bool> preLoadOpenAd{};
    std::optional<bool> ShowInterestitialOnResume{};
    std::optional<int32_t> multipleOpenAdsCounter{};
    // AdmobBanners: from "BannerAds" for the built-in text, from "Configs" for a remote one.
    std::optional<bool> AreExpandableBanner{};
    // Stored key "EnableNoInternetCheck"; remote text only.
    std::optional<bool> EnableNoInternetCheck{};
    // QualityAdjuster; remote text only.
    std::optional<bool> EnableQualityAdjuster{};
    std::optional<bool> KeepCheckingQuality{};
    std::optional<bool> ChangeResolution{};
    // Crash reporting and the native quality helper; remote text only.
    std::optional<bool> EnableCrashlytics{};
    std::optional<bool> SDKEnableQualityControl{};

    bool operator==(const AdsGlobalSettings&) const = default;
};

// Writes the settings a built-in text carries into `settings`, leaving the others as they are.
void ApplyLocalGlobalSettings(const Root& root, AdsGlobalSettings& settings);
// Writes every setting a remote text carries into `settings`.
void ApplyRemoteGlobalSettings(const Root& root, AdsGlobalSettings& settings);
