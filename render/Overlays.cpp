/*
 * Draws simulated ads and short notices over the game view. GatherAds copies the state of the
 * simulated services into an AdsView, and DrawAds paints from that copy alone, taking its
 * rectangles from BannerRect and AdCloseRect. Notices work in two steps: Gather turns new toasts
 * and recorded service calls into timed entries, and Draw shows those that have not run out.
 * Gather has to run regularly, as it is also what removes old entries.
 */
#include "render/Overlays.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/application.h"
#include "engine/engine.h"
#include "monetization/Vardenix.h"
#include "render/UiDrawer.h"
#include "services/sim/simulated_services.h"

namespace render {

namespace {

using services::sim::AdKind;

const char* FormatName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::Rewarded:
            return "Rewarded video";
        case AdKind::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdKind::AppOpen:
            return "App open";
        case AdKind::Banner:
            return "Banner";
        case AdKind::MRec:
            return "MREC";
    }
    // Reached only by a value outside the cases above. Leaving out a default lets the compiler
    // warn when a new kind has no name.
    return "Ad";
}

// Anything other than the exact text "max" is shown as AdMob.
const char* NetworkName(const std::string& network) {
    return network == "max" ? "AppLovin MAX" : "AdMob";
}

// The placeholder the layer last asked this format for.
std::string PlacementOf(engine::Engine& engine, AdKind kind) {
    const Vardenix* v = engine.FindObjectOfType<Vardenix>(true);
    // An empty result makes DrawAds leave the placement line blank; banners and MRECs get one too.
    if (!v) return "";
    auto both = [](Vardenix::Placeholders p, const std::string& sub) {
        return std::string(PlaceholderName(p)) + " / " + sub;
    };
    switch (kind) {
        case AdKind::Interstitial:
            return both(v->Placeholder_Inter, v->Inter_subPlaceholder);
        case AdKind::Rewarded:
            return both(v->Placeholder_RV, v->RV_subPlaceholder);
        case AdKind::RewardedInterstitial:
            return both(v->Placeholder_RVInter, v->RVInter_subPlaceholder);
        case AdKind::AppOpen:
            return std::string(PlaceholderName(v->Placeholder_OpenAd));
        default:
            return "";
    }
}

// 0 left or top, 0.5 centre, 1 right or bottom.
std::pair<float, float> Anchor(services::admob::AdPosition p) {
    using P = services::admob::AdPosition;
    switch (p) {
        case P::Top:
            return {0.5f, 0};
        case P::Bottom:
            return {0.5f, 1};
        case P::TopLeft:
            return {0, 0};
        case P::TopRight:
            return {1, 0};
        case P::BottomLeft:
            return {0, 1};
        case P::BottomRight:
            return {1, 1};
        case P::Center:
            return {0.5f, 0.5f};
    }
    // A position not listed above goes to the bottom centre.
    return {0.5f, 1};
}

std::pair<float, float> Anchor(services::max::AdViewPosition p) {
    const int i = static_cast<int>(p);  // TopLeft .. BottomRight, row by row, with Centered in the middle
    using P = services::max::AdViewPosition;
    if (p == P::Centered) return {0.5f, 0.5f};
    if (p == P::CenterLeft) return {0, 0.5f};
    if (p == P::CenterRight) return {1, 0.5f};
    // The middle row has been answered by name, so this serves the top and bottom rows only. Index
    // 2 gives column 2 and the top row, {1, 0}; index 7 gives column 1 and the bottom row, {0.5,
    // 1}.
    const float x = static_cast<float>(i % 3) * 0.5f;
    return {x, i < 3 ? 0.0f : 1.0f};
}

ImVec2 V(float x, float y) {
    return {x, y};
}

}  // namespace

AdsView GatherAds(engine::Engine& engine, services::sim::SimulatedServices& sims) {
    AdsView v;
    // DrawAds subtracts this from closesAt for the countdown, so both must be on the same clock.
    v.now = engine.time().realtimeAsDouble();
    v.fullScreen = sims.adOnScreen();
    if (v.fullScreen) {
        v.format = FormatName(v.fullScreen->kind);
        v.network = NetworkName(v.fullScreen->network);
        v.placement = PlacementOf(engine, v.fullScreen->kind);
    }
    for (const auto& view : sims.admob().bannerViews()) {
        // A view takes up space only while it is shown, filled and not yet destroyed.
        if (!view->visible() || !view->loaded() || view->destroyed()) continue;
        const auto size = view->getAdSize();
        const auto [x, y] = Anchor(view->getPosition());
        v.banners.push_back({std::string("AdMob ") + FormatName(view->kind()) + " " + view->adUnitId(),
                             static_cast<float>(size.width), static_cast<float>(size.height), x, y});
    }
    for (const auto& view : sims.max().adViews()) {
        if (!view.visible || !view.loaded || view.destroyed) continue;
        const bool mrec = view.kind == AdKind::MRec;
        const auto [x, y] = Anchor(view.configuration.position);
        // Sizes are in dp: 300 by 250 for an MREC, otherwise 50 high and 320 wide. An adaptive
        // banner gets width -1, which BannerRect reads as the full width of the view.
        v.banners.push_back({std::string("AppLovin MAX ") + FormatName(view.kind) + " " + view.adUnitId,
                             mrec                            ? 300.0f
                             : view.configuration.isAdaptive ? -1.0f
                                                             : 320.0f,
                             mrec ? 250.0f : 50.0f, x, y});
    }
    return v;
}

// The anchor scales the free space, so 0 and 1 sit flush with the edges. With 2 pixels per dp, a
// 320 by 50 banner is 640 by 100; anchored {0.5, 1} in a 1000 by 600 view it starts 180 from the
// left and 500 from the top. Larger sizes are cut to the view, which keeps the free space from
// going negative.
ScreenRect BannerRect(const AdsView::Banner& b, const ScreenRect& view, float pixelsPerUnit) {
    const float perDp = pixelsPerUnit * kUnitsPerDp;
    const float w = b.width < 0 ? view.w : std::min(b.width * perDp, view.w);
    const float h = std::min(b.height * perDp, view.h);
    return {view.x + (view.w - w) * b.anchorX, view.y + (view.h - h) * b.anchorY, w, h};
}

// A square of 96 units, 28 in from the top and right edges. At one pixel per unit, in a view 1000
// wide starting at 0, its left edge is at 1000 - 96 - 28 = 876.
ScreenRect AdCloseRect(const ScreenRect& view, float pixelsPerUnit) {
    const float side = 96 * pixelsPerUnit, margin = 28 * pixelsPerUnit;
    return {view.x + view.w - side - margin, view.y + margin, side, side};
}

void DrawAds(const AdsView& ads, const ScreenRect& view, float pixelsPerUnit, bool closeHovered,
             ImFont* font) {
    // ImGui draws the foreground list after its windows, so ads also cover the notices.
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    for (const auto& b : ads.banners) {
        const ScreenRect r = BannerRect(b, view, pixelsPerUnit);
        list.AddRectFilled(V(r.x, r.y), V(r.x + r.w, r.y + r.h), PackColor(kBannerStrip));
        list.AddRect(V(r.x, r.y), V(r.x + r.w, r.y + r.h), PackColor({0.3f, 0.25f, 0.05f, 1}), 0, 0, 2);
        // A strip 50 pixels high gets 14-pixel text; one of 250 would get 70 and is held to 22.
        const float size = std::clamp(r.h * 0.28f, 10.0f, 22.0f);
        // Cuts a long unit id off at the edge of the strip. Each push needs the pop below, or
        // later drawing stays clipped.
        list.PushClipRect(V(r.x, r.y), V(r.x + r.w, r.y + r.h), true);
        list.AddText(font, size, V(r.x + 8, r.y + (r.h - size) / 2), PackColor({0.15f, 0.12f, 0.02f, 1}),
                     ("Ad  " + b.label).c_str());
        list.PopClipRect();
    }
    if (!ads.fullScreen) return;

    // The ad covers the whole view, as it would on a phone.
    const float u = pixelsPerUnit;
    list.AddRectFilled(V(view.x, view.y), V(view.x + view.w, view.y + view.h), PackColor(kAdBackdrop));
    // Centred by its fractions: 0.2 + 0.6 + 0.2 across and 0.22 + 0.56 + 0.22 down.
    const ScreenRect card{view.x + view.w * 0.2f, view.y + view.h * 0.22f, view.w * 0.6f, view.h * 0.56f};
    list.AddRectFilled(V(card.x, card.y), V(card.x + card.w, card.y + card.h), PackColor(kAdCard), 18 * u);
    char countdown[64];
    // Only an ad with a closing time counts down; the floor of 0 keeps an overdue one from showing
    // a negative time.
    if (ads.fullScreen->closesAt)
        std::snprintf(countdown, sizeof countdown, "closes in %.1f s",
                      std::max(0.0, *ads.fullScreen->closesAt - ads.now));
    else
        std::snprintf(countdown, sizeof countdown, "stays until closed");
    // An unknown placement stays in the list as an empty line, so the lines below it do not move.
    const std::string lines[] = {ads.format + " ad", ads.network,
                                 ads.placement.empty() ? std::string() : "Placement: " + ads.placement,
                                 "Unit " + ads.fullScreen->adUnitId, countdown};
    float y = card.y + 56 * u;
    for (size_t i = 0; i < std::size(lines); ++i) {
        const float size = (i == 0 ? 72 : 42) * u;
        // The huge width limit and wrap width 0 measure the text as one line, which is what
        // centring it needs.
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, lines[i].c_str());
        list.AddText(font, size, V(card.centerX() - extent.x / 2, y), PackColor({0.1f, 0.1f, 0.12f, 1}),
                     lines[i].c_str());
        y += size * 1.45f;
    }
    const ScreenRect close = AdCloseRect(view, pixelsPerUnit);
    const engine::Color face = closeHovered ? engine::Color{0.95f, 0.3f, 0.3f, 1} : kAdClose;
    list.AddCircleFilled(V(close.centerX(), close.centerY()), close.w / 2, PackColor(face), 32);
    // The arms scale with the button, but the stroke is at least 2 pixels so that the cross stays
    // visible in a small window.
    const float arm = close.w * 0.22f, thick = std::max(2.0f, close.w * 0.08f);
    const ImU32 white = PackColor(engine::Color::white());
    list.AddLine(V(close.centerX() - arm, close.centerY() - arm),
                 V(close.centerX() + arm, close.centerY() + arm), white, thick);
    list.AddLine(V(close.centerX() + arm, close.centerY() - arm),
                 V(close.centerX() - arm, close.centerY() + arm), white, thick);
}

// ---------------------------------------------------------------- notices

namespace {

constexpr double kNoticeSeconds = 3;

// The native dialogs a simulated client puts up, by the call that asks for them.
struct Dialog {
    // Gather compares service and method with the recorded call as exact text; a row that does not
    // match shows nothing and gives no error.
    const char* service;
    const char* method;
    const char* title;
    const char* text;
};
constexpr Dialog kDialogs[] = {
    {"consent", "loadAndShowConsentFormIfRequired", "Consent",
     "The privacy consent form, when one is required"},
    {"tracking", "requestTrackingAuthorization", "App tracking",
     "Allow Ironvale to track your activity across other apps?"},
    {"review", "launchReviewFlow", "Store review", "Rate Ironvale on the store"},
    {"notifications", "requestPermission", "Notifications", "Allow Ironvale to send you notifications?"},
    {"native", "openWifiSettings", "Wi-Fi settings", "The phone's Wi-Fi settings"},
};

}  // namespace

// Every entry lives equally long, so entries added in time order also run out in that order.
// Gather relies on this when it removes from the front only. An empty title marks a toast.
void Notices::Add(std::string title, std::string text, double now) {
    shown_.push_back({std::move(title), std::move(text), now + kNoticeSeconds});
}

void Notices::Gather(engine::Engine& engine, services::sim::SimulatedServices* sims) {
    const double now = engine.time().realtimeAsDouble();
    while (!shown_.empty() && shown_.front().until <= now) shown_.pop_front();
    const auto& app = engine.application();
    // toasts_ is the number already taken over, so each toast is shown once; this relies on the
    // application's list only growing.
    for (; toasts_ < app.toasts().size(); ++toasts_) Add("", app.toasts()[toasts_], now);
    // Toasts need no simulated services, but everything below reads their call record.
    if (!sims) return;
    const auto calls = sims->calls().since(calls_);
    // Moves past the calls just fetched, so the next Gather sees only newer ones.
    calls_ += calls.size();
    for (const auto& call : calls) {
        if (call.service == "platform" && call.method == "openURL")
            Add("Opening a page", call.args.value("url", std::string()), now);
        for (const Dialog& d : kDialogs)
            if (call.service == d.service && call.method == d.method) Add(d.title, d.text, now);
    }
}

void Notices::Draw(const ScreenRect& view, double now, float pixelsPerUnit) const {
    float bottom = view.y + view.h - 60 * pixelsPerUnit;
    int i = 0;
    // Goes from newest to oldest and stacks upwards, so the latest notice is at the bottom.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it, ++i) {
        // Draw is const and cannot remove entries, so one that ran out since the last Gather is
        // passed over.
        if (it->until <= now) continue;
        // ImGui hides the text from ## on but counts it in the window's identity, so notices with
        // the same title stay separate windows.
        const std::string id = "##notice" + std::to_string(i);
        // The pivot {0.5, 1} places the window by its bottom centre, so a taller notice grows
        // upwards.
        ImGui::SetNextWindowPos(V(view.centerX(), bottom), ImGuiCond_Always, V(0.5f, 1));
        ImGui::SetNextWindowBgAlpha(0.88f);
        const bool toast = it->title.empty();
        ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoCollapse;
        if (toast) flags |= ImGuiWindowFlags_NoDecoration;
        ImGui::Begin(((toast ? std::string() : it->title) + id).c_str(), nullptr, flags);
        ImGui::TextUnformatted(it->text.c_str());
        // Read before End, while this window is still the current one; the next notice goes above
        // it with a gap of 10 units.
        bottom -= ImGui::GetWindowHeight() + 10 * pixelsPerUnit;
        ImGui::End();
    }
}

}  // namespace render
