#pragma once
// What the simulated services put in front of the game, gathered each frame and drawn with Dear ImGui:
// the full-screen ad on screen (format, placement, network, a countdown to its scripted close and a
// close button), banner and MREC views as strips at their size and position, and toasts, opened pages
// and the networks' native dialogs (consent, tracking, review, notifications) as pop-ups.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "render/UiLayout.h"
#include "services/sim/screen_ad.h"

struct ImFont;

namespace engine {
class Engine;
}
namespace services::sim {
class SimulatedServices;
}

namespace render {

// Canvas units per density-independent pixel of a banner (a 1080-pixel landscape phone at 2.75x).
inline constexpr float kUnitsPerDp = 2.75f;

inline constexpr engine::Color kAdBackdrop{0.06f, 0.08f, 0.11f, 1};
inline constexpr engine::Color kAdCard{0.93f, 0.93f, 0.9f, 1};
inline constexpr engine::Color kAdClose{0.85f, 0.2f, 0.2f, 1};
inline constexpr engine::Color kBannerStrip{0.98f, 0.85f, 0.25f, 1};

struct AdsView {
    std::optional<services::sim::ScreenAd> fullScreen;
    std::string format;     // "Interstitial", "Rewarded video", "Rewarded interstitial", "App open"
    std::string network;    // "AdMob" or "AppLovin MAX"
    std::string placement;  // the placeholder and sub-placeholder the layer showed it for
    double now = 0;         // the engine's real seconds

    struct Banner {
        std::string label;                  // network, kind and unit
        float width = 320, height = 50;     // dp; a width below 0 spans the view
        float anchorX = 0.5f, anchorY = 1;  // 0 left/top, 0.5 centre, 1 right/bottom
    };
    std::vector<Banner> banners;  // loaded, shown and not destroyed
};

AdsView GatherAds(engine::Engine& engine, services::sim::SimulatedServices& sims);
ScreenRect BannerRect(const AdsView::Banner& banner, const ScreenRect& view, float pixelsPerUnit);
// Where the full-screen ad's close button sits.
ScreenRect AdCloseRect(const ScreenRect& view, float pixelsPerUnit);

// Banners, then the full-screen ad over everything, with its close button lit while the pointer is on it.
void DrawAds(const AdsView& ads, const ScreenRect& view, float pixelsPerUnit, bool closeHovered,
             ImFont* font);

// Toasts, opened pages and native dialogs, each shown for a few seconds of the engine's real time.
class Notices {
  public:
    void Gather(engine::Engine& engine, services::sim::SimulatedServices* sims);
    void Draw(const ScreenRect& view, double now, float pixelsPerUnit) const;

    struct Notice {
        std::string title;  // empty for a toast
        std::string text;
        double until = 0;
    };
    const std::deque<Notice>& shown() const { return shown_; }

  private:
    void Add(std::string title, std::string text, double now);
    size_t toasts_ = 0, calls_ = 0;
    std::deque<Notice> shown_;
};

}  // namespace render
