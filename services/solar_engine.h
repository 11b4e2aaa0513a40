#pragma once
// The Solar Engine attribution client as the layer uses it: pre-initialisation with the app key,
// initialisation with options and two callbacks, and the ad-impression revenue post-back.
#include <functional>
#include <map>
#include <string>

namespace services::solar {

// Codes of the initialisation-completed callback.
namespace InitCode {
inline constexpr int Success = 0;
inline constexpr int PreInitNotCalled = 101;
inline constexpr int IllegalAppKey = 102;
inline constexpr int NullContext = 103;
inline constexpr int MissingDistinctId = 104;
}  // namespace InitCode

// Ad types of the impression post-back.
namespace AdType {
inline constexpr int Other = 0;
inline constexpr int RewardedVideo = 1;
inline constexpr int Splash = 2;
inline constexpr int Interstitial = 3;
inline constexpr int RewardedInterstitial = 4;
inline constexpr int Banner = 5;
inline constexpr int Native = 6;
inline constexpr int MRec = 10;
}  // namespace AdType

struct InitOptions {
    bool logEnabled = false;
    bool debugModel = false;
    bool gdprArea = false;
    bool coppaEnabled = false;
    bool kidsAppEnabled = false;
    bool enable2GReporting = false;
    bool adPersonalizationEnabled = true;
    bool adUserDataEnabled = true;
    std::string facebookAppId;
    std::string customDomain;
    bool deferredDeepLinkEnabled = false;
};

struct InitCallbacks {
    std::function<void(int code)> initCompleted;
    // The attribution answer: a code and the attribution data as JSON text.
    std::function<void(int code, const std::string& data)> attribution;
};

struct AdImpression {
    std::string adNetworkPlatform;  // "Admob", or the MAX network name
    std::string mediationPlatform;  // "Admob", "max"
    std::string adNetworkAppId;
    std::string adNetworkAdId;  // the ad-unit id
    int adType = AdType::Other;
    double ecpm = 0;
    std::string currency;
    bool rendered = true;
    std::map<std::string, std::string> customProperties;
};

class Client {
  public:
    virtual ~Client() = default;
    virtual void preInitialize(const std::string& appKey) = 0;
    // The callbacks may run on any thread.
    virtual void initialize(const std::string& appKey, const InitOptions& options,
                            InitCallbacks callbacks) = 0;
    // The user's answer on personalised ads and ad user data, when it comes after the initialisation.
    virtual void updateConsent(bool adPersonalizationEnabled, bool adUserDataEnabled) = 0;
    virtual void trackAdImpression(const AdImpression& impression) = 0;
};

}  // namespace services::solar
