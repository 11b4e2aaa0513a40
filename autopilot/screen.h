#pragma once
// What the phone's screen shows above the game: the ad networks' full-screen ads, which are not part
// of the engine's scene. The program that runs the autopilot says what is on screen and closes an ad
// when the autopilot taps its close button.
#include <optional>
#include <string>

namespace autopilot {

struct AdView {
    std::string format;        // "appOpen", "interstitial", "rewarded", "rewardedInterstitial"
    double shownAt = 0;        // simulated real seconds of its show: tells one show from the next
    bool closesItself = true;  // its countdown ends it; otherwise only its close button does
};

class Screen {
  public:
    virtual ~Screen() = default;
    virtual std::optional<AdView> AdOnScreen() const = 0;
    // The ad's close button; false when no ad is on screen.
    virtual bool CloseAd() = 0;
};

}  // namespace autopilot
