/*
 * Declares the interface through which callers drive ads, with the data that goes with it.
 * Requests go in as virtual calls, and their outcome comes back through the Event members that the
 * client holds and an implementation raises. One event set serves all units of a kind, so a
 * handler tells units apart by the id in its first argument. A full-screen unit is loaded, checked
 * for readiness and shown, while a banner or MREC unit is created once, then shown and hidden
 * until it is destroyed.
 */
#pragma once
// The AppLovin MAX client as the layer uses it: initialisation and consent flags, full-screen units
// (interstitial, rewarded, app-open) loaded, queried and shown by unit id, banner and MREC units, and the
// events of each kind. Every event carries the unit id; handlers subscribe to the event members.
#include <string>

#include "services/event.h"

namespace services::max {

// The numbers are not a row-by-column grid: row * 3 + column would give 4 for the middle, but
// Centered is 3 and CenterLeft is 4. Convert by enumerator, not by arithmetic.
enum class AdViewPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
};
std::string AdViewPositionName(AdViewPosition position);

struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED", "APPOPEN", "BANNER", "MREC"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    // Test for a negative before adding it up: 0.02 plus an unreported -1 would total -0.98. An
    // AdInfo nobody filled in reads 0, not -1.
    double revenue = 0;  // US dollars; -1 when the network did not report it
    std::string revenuePrecision;
};

struct ErrorInfo {
    int code = 0;
    std::string message;
    int mediatedNetworkErrorCode = 0;
    std::string mediatedNetworkErrorMessage;
    std::string adLoadFailureInfo;
};

namespace ErrorCode {
// Plain int constants, so they compare directly with ErrorInfo::code, which can also hold numbers
// that are not listed here.
inline constexpr int Unspecified = -1;
inline constexpr int NoFill = 204;
inline constexpr int AdLoadFailed = -5001;
inline constexpr int AdDisplayFailed = -4205;
inline constexpr int NetworkError = -1000;
inline constexpr int NetworkTimeout = -1001;
inline constexpr int NoNetwork = -1009;
inline constexpr int FullscreenAdAlreadyShowing = -23;
inline constexpr int FullscreenAdNotReady = -24;
}  // namespace ErrorCode

struct Reward {
    std::string label;
    int amount = 0;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
};

struct AdViewConfiguration {
    AdViewPosition position = AdViewPosition::BottomCenter;
    bool isAdaptive = false;  // banners only
};

using UnitEvent = Event<const std::string&, const AdInfo&>;
using UnitErrorEvent = Event<const std::string&, const ErrorInfo&>;

// Each Event owns a mutex and cannot be copied, so neither can this set: pass it by reference, for
// instance as FullScreenEvents&.
struct FullScreenEvents {
    UnitEvent OnAdLoadedEvent;
    UnitErrorEvent OnAdLoadFailedEvent;
    UnitEvent OnAdDisplayedEvent;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    UnitEvent OnAdHiddenEvent;
    UnitEvent OnAdClickedEvent;
    UnitEvent OnAdRevenuePaidEvent;
};

// Binds to a FullScreenEvents&, so one wiring function can serve all three full-screen kinds; the
// reward event needs the derived type.
struct RewardedEvents : FullScreenEvents {
    Event<const std::string&, const Reward&, const AdInfo&> OnAdReceivedRewardEvent;
};

struct AdViewEvents {
    UnitEvent OnAdLoadedEvent;
    UnitErrorEvent OnAdLoadFailedEvent;
    UnitEvent OnAdClickedEvent;
    UnitEvent OnAdRevenuePaidEvent;
    UnitEvent OnAdExpandedEvent;
    UnitEvent OnAdCollapsedEvent;
};

class Client {
  public:
    virtual ~Client() = default;

    // Subscribe before calling initializeSdk: raising reaches just the handlers present at that
    // moment, and a later subscriber gets no replay. Late code can ask isInitialized instead.
    Event<const SdkConfiguration&> OnSdkInitializedEvent;
    FullScreenEvents Interstitial;
    FullScreenEvents AppOpen;
    RewardedEvents Rewarded;
    AdViewEvents Banner;
    AdViewEvents MRec;

    virtual void setHasUserConsent(bool consent) = 0;
    virtual void setDoNotSell(bool doNotSell) = 0;
    // Raises OnSdkInitializedEvent when done.
    virtual void initializeSdk() = 0;
    virtual bool isInitialized() const = 0;
    virtual void showMediationDebugger() = 0;
    virtual void setCreativeDebuggerEnabled(bool enabled) = 0;

    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) = 0;
    // Default arguments of a virtual call come from the static type of the object, so an override
    // with other defaults would behave differently when called through the derived class.
    virtual void showInterstitial(const std::string& adUnitId, const std::string& placement = "",
                                  const std::string& customData = "") = 0;

    virtual void loadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void showRewardedAd(const std::string& adUnitId, const std::string& placement = "",
                                const std::string& customData = "") = 0;

    virtual void loadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool isAppOpenAdReady(const std::string& adUnitId) = 0;
    virtual void showAppOpenAd(const std::string& adUnitId, const std::string& placement = "",
                               const std::string& customData = "") = 0;

    // Creating a banner or MREC unit starts loading it.
    virtual void createBanner(const std::string& adUnitId, const AdViewConfiguration& configuration) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;
    virtual void destroyBanner(const std::string& adUnitId) = 0;

    virtual void createMRec(const std::string& adUnitId, const AdViewConfiguration& configuration) = 0;
    virtual void showMRec(const std::string& adUnitId) = 0;
    virtual void hideMRec(const std::string& adUnitId) = 0;
    virtual void destroyMRec(const std::string& adUnitId) = 0;
};

}  // namespace services::max
