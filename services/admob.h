#pragma once
// The AdMob (Google Mobile Ads) client as the layer uses it: initialisation and request configuration,
// full-screen ads (app-open, interstitial, rewarded, rewarded interstitial) loaded per ad-unit id, and
// banner views. Per-ad events are plain function members that the app assigns (empty ones are skipped).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services::admob {

// A paid event's value: micros (millionths) of the currency unit.
struct AdValue {
    enum class PrecisionType { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
    PrecisionType precision = PrecisionType::Unknown;
    int64_t value = 0;
    std::string currencyCode;
};

struct AdError {
    int code = 0;
    std::string domain;
    std::string message;
};

// Full-screen show errors of the client.
namespace FullScreenError {
inline constexpr int InternalError = 0;
inline constexpr int AdReused = 1;
inline constexpr int AdNotReady = 2;
inline constexpr int AppNotInForeground = 3;
}  // namespace FullScreenError

// Load errors of the client.
namespace LoadError {
inline constexpr int InternalError = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;
inline constexpr int NoFill = 3;
}  // namespace LoadError

struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
    // When set, reading the adapter class name throws std::runtime_error with this text (a mediation
    // adapter that fails to report itself).
    std::optional<std::string> adapterClassNameError;

    std::string getResponseId() const { return responseId; }
    std::string getMediationAdapterClassName() const;
    // The response as text, for logs.
    std::string toString() const;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
std::string AdPositionName(AdPosition position);

struct AdSize {
    enum class Type { Standard, AnchoredAdaptive };
    static constexpr int FullWidth = -1;

    int width = 320;
    int height = 50;
    Type type = Type::Standard;

    static AdSize Banner() { return {320, 50, Type::Standard}; }
    static AdSize MediumRectangle() { return {300, 250, Type::Standard}; }
    static AdSize IABBanner() { return {468, 60, Type::Standard}; }
    static AdSize Leaderboard() { return {728, 90, Type::Standard}; }
    bool operator==(const AdSize&) const = default;
};

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
enum class TagForUnderAgeOfConsent { Unspecified = -1, False = 0, True = 1 };
enum class MaxAdContentRating { Unspecified, G, PG, T, MA };
std::string TagName(TagForChildDirectedTreatment tag);  // "unspecified", "false", "true"
std::string TagName(TagForUnderAgeOfConsent tag);
std::string RatingName(MaxAdContentRating rating);  // "", "G", "PG", "T", "MA"

struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
    std::vector<std::string> testDeviceIds;
};

// A load request; the extras are network extras ("npa" = "1" for non-personalised ads, "collapsible").
struct AdRequest {
    std::map<std::string, std::string> extras;
    std::vector<std::string> keywords;
};

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State initializationState = State::Ready;
    std::string description;
    int latencyMillis = 0;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapterStatusMap;
};

// What every full-screen ad has. The events are raised by the client; assign before showing.
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    // The error may be absent.
    std::function<void(const std::optional<AdError>&)> OnAdFullScreenContentFailed;

    // Whether the ad may be shown now. May throw.
    virtual bool canShowAd() = 0;
    // Releases the ad. May throw.
    virtual void destroy() = 0;
    virtual ResponseInfo getResponseInfo() const = 0;
    virtual std::string getAdUnitID() const = 0;
};

class AppOpenAd : public FullScreenAd {
  public:
    virtual void show() = 0;
};

class InterstitialAd : public FullScreenAd {
  public:
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
  public:
    // The callback runs when the user earns the reward.
    virtual void show(std::function<void(const Reward&)> userRewardEarned) = 0;
    virtual Reward getRewardItem() const = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
  public:
    // The callback runs when the user earns the reward; the reward object may be absent.
    virtual void show(std::function<void(const std::optional<Reward>&)> userRewardEarned) = 0;
    virtual Reward getRewardItem() const = 0;
};

class BannerView {
  public:
    virtual ~BannerView() = default;

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    // A click opens full-screen content; closing it returns to the app.
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual AdSize getAdSize() const = 0;
    virtual AdPosition getPosition() const = 0;
    virtual ResponseInfo getResponseInfo() const = 0;
};

// The load callback gets the ad or an error; both may be absent.
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, const std::optional<AdError>& error)>;

class Client {
  public:
    virtual ~Client() = default;

    // Ad and load events are raised on the main thread once this is on.
    virtual void setRaiseAdEventsOnMainThread(bool on) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual RequestConfiguration getRequestConfiguration() const = 0;
    // An absent status means the initialisation failed.
    virtual void initialize(std::function<void(const std::optional<InitializationStatus>&)> onComplete) = 0;

    virtual void loadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                               LoadCallback<AppOpenAd> onLoaded) = 0;
    virtual void loadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    LoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void loadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                                LoadCallback<RewardedAd> onLoaded) = 0;
    virtual void loadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                            LoadCallback<RewardedInterstitialAd> onLoaded) = 0;

    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, const AdSize& size,
                                                         AdPosition position) = 0;
    // The anchored adaptive size for the current orientation; AdSize::FullWidth for the screen's width.
    virtual AdSize getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) = 0;
};

}  // namespace services::admob
