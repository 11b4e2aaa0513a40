#pragma once
// The full-screen ad a user would be looking at: on screen from its opened step to its close or failure.
// A front-end draws it and may close it before its script does (an early close: the steps still to
// come are dropped, a rewarded ad pays nothing).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/sim/script.h"

namespace services::sim {

struct ScreenAd {
    std::string network;  // "admob" or "max"
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    double shownAt = 0;              // real seconds of the show call
    std::optional<double> closesAt;  // when its script closes it; none when it never does
};

// One show, shared by the steps a simulator scheduled for it.
struct ScreenShow {
    ScreenAd ad;
    std::function<void()> close;  // delivers the close the user asked for
    bool closedByUser = false;
};

// Where the network's ad on screen is kept.
class ScreenAdSlot {
  public:
    // Its opened step: the show is on screen now.
    void Opened(const std::shared_ptr<ScreenShow>& show);
    // Its close or failure: off screen.
    void Ended(const std::shared_ptr<ScreenShow>& show);
    // True when the user has closed this show; its later steps are not delivered.
    bool ClosedByUser(const ScreenShow& show) const;
    std::optional<ScreenAd> OnScreen() const;
    // The user closes the ad on screen; false when there is none.
    bool CloseEarly();

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<ScreenShow> current_;
};

// A show called at `now` (real seconds) that plays `steps`; `close` delivers an early close.
std::shared_ptr<ScreenShow> NewScreenShow(std::string network, AdKind kind, std::string adUnitId, double now,
                                          const std::vector<ShowStep>& steps, std::function<void()> close);

}  // namespace services::sim
