/*
 * Declares an ad client whose behaviour is set by scripts and whose history can be queried. The
 * public methods fall into three groups: scripting calls, queries about what happened, and the
 * overridden client calls. The private helpers take an AdKind, so the interstitial, rewarded and
 * app-open calls can share one path, and banners and MRECs another. Full-screen units and ad views
 * sit in separate maps keyed by kind and unit id, while a single screen slot and a single showing
 * flag serve the full-screen kinds together.
 */
#pragma once
// Simulated AppLovin MAX client. Each full-screen unit is idle, loading, ready or showing; loads answer
// from the load scripts, shows play the show scripts. Showing a unit that is not ready, or while another
// full-screen ad is on screen, fails to display as the real client does; loads before the SDK has
// initialised fail. Banner and MREC units load when created and keep their configuration and visibility.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/max.h"
#include "services/sim/recorder.h"
#include "services/sim/screen_ad.h"
#include "services/sim/script.h"

namespace services::sim {

class MaxSim : public max::Client {
  public:
    enum class UnitState { Idle, Loading, Ready, Showing };

    // The queries hand this out by value, so a caller's copy can be kept after the call and does
    // not follow later changes to the view.
    struct AdViewRecord {
        AdKind kind = AdKind::Banner;
        std::string adUnitId;
        max::AdViewConfiguration configuration;
        // A count where the other fields are flags, so repeated creation of one unit can be told
        // from a single creation.
        int creates = 0;
        bool visible = false;
        bool loaded = false;
        bool destroyed = false;
    };

    // Shares ownership of the context, which therefore lives at least as long as this object.
    explicit MaxSim(std::shared_ptr<SimContext> context);
    ~MaxSim() override;

    // --- scripting
    void setInit(InitOutcome outcome);
    void queueInit(InitOutcome outcome);
    // Returns the member itself, so edits apply in place; the reference must not outlive this
    // object.
    LoadScripts& loads() { return loads_; }
    ShowScripts& shows() { return shows_; }
    // Events injected on a banner (AdKind::Banner) or MREC (AdKind::MRec) unit.
    void injectAdViewClick(AdKind kind, const std::string& adUnitId,
                           Delivery delivery = Delivery::NextFrame());
    void injectAdViewPaid(AdKind kind, const std::string& adUnitId, double revenue,
                          Delivery delivery = Delivery::NextFrame());
    void injectAdViewSteps(AdKind kind, const std::string& adUnitId, std::vector<ShowStep> steps,
                           Delivery::Mode mode = Delivery::Mode::Frame);

    // --- what happened
    int initializeCalls() const;
    // Starts empty, which is distinct from false: a consent that was not set can be told from one
    // that was refused.
    std::optional<bool> hasUserConsent() const;
    std::optional<bool> doNotSell() const;
    int mediationDebuggerShown() const;
    std::optional<bool> creativeDebuggerEnabled() const;
    UnitState unitState(AdKind kind, const std::string& adUnitId) const;
    std::optional<AdViewRecord> adView(AdKind kind, const std::string& adUnitId) const;
    std::vector<AdViewRecord> adViews() const;
    // The full-screen ad on screen now, and the user closing it before its script does.
    std::optional<ScreenAd> adOnScreen() const;
    bool closeAdOnScreen();

    // --- the client
    void setHasUserConsent(bool consent) override;
    void setDoNotSell(bool doNotSell) override;
    void initializeSdk() override;
    bool isInitialized() const override;
    void showMediationDebugger() override;
    void setCreativeDebuggerEnabled(bool enabled) override;

    void loadInterstitial(const std::string& adUnitId) override;
    bool isInterstitialReady(const std::string& adUnitId) override;
    void showInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;
    void loadRewardedAd(const std::string& adUnitId) override;
    bool isRewardedAdReady(const std::string& adUnitId) override;
    void showRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;
    void loadAppOpenAd(const std::string& adUnitId) override;
    bool isAppOpenAdReady(const std::string& adUnitId) override;
    void showAppOpenAd(const std::string& adUnitId, const std::string& placement,
                       const std::string& customData) override;

    void createBanner(const std::string& adUnitId, const max::AdViewConfiguration& configuration) override;
    void showBanner(const std::string& adUnitId) override;
    void hideBanner(const std::string& adUnitId) override;
    void destroyBanner(const std::string& adUnitId) override;
    void createMRec(const std::string& adUnitId, const max::AdViewConfiguration& configuration) override;
    void showMRec(const std::string& adUnitId) override;
    void hideMRec(const std::string& adUnitId) override;
    void destroyMRec(const std::string& adUnitId) override;

  private:
    struct Unit {
        UnitState state = UnitState::Idle;
        // Kept with the unit because Info needs a LoadOutcome to describe the ad after its load
        // has finished.
        LoadOutcome loaded;
        // PlaySteps takes an epoch as well, which lets steps be matched to the showing they belong
        // to.
        int epoch = 0;
    };
    struct View {
        AdViewRecord record;
        LoadOutcome loadedWith;
        int epoch = 0;
    };
    using Key = std::pair<AdKind, std::string>;

    void Load(AdKind kind, const std::string& unit);
    bool Ready(AdKind kind, const std::string& unit, const char* method);
    void Show(AdKind kind, const std::string& unit, const std::string& placement,
              const std::string& customData);
    void PlaySteps(AdKind kind, const std::string& unit, int epoch, const std::string& placement,
                   const std::vector<ShowStep>& steps, Delivery::Mode mode,
                   const std::shared_ptr<ScreenShow>& show);
    void CreateView(AdKind kind, const std::string& unit, const max::AdViewConfiguration& configuration);
    void SetViewVisible(AdKind kind, const std::string& unit, bool visible, const char* method);
    void DestroyView(AdKind kind, const std::string& unit, const char* method);
    void PlayViewSteps(AdKind kind, const std::string& unit, int epoch, const std::vector<ShowStep>& steps,
                       Delivery::Mode mode, double startDelay);
    max::FullScreenEvents& EventsOf(AdKind kind);
    max::AdViewEvents& ViewEventsOf(AdKind kind);
    // The placement defaults to empty, so events that have none can leave it out.
    max::AdInfo Info(AdKind kind, const std::string& unit, const LoadOutcome& outcome,
                     const std::string& placement = "") const;

    std::shared_ptr<SimContext> context_;
    LoadScripts loads_;
    ShowScripts shows_{ShowScript::Standard()};
    ScreenAdSlot screen_;

    // Mutable so that the const queries can lock it too.
    mutable std::mutex mutex_;
    // Begins with success as the default outcome, so initialisation has an answer without being
    // scripted.
    OutcomeQueue<InitOutcome> init_{InitOutcome::Success()};
    bool initialized_ = false;
    // Held apart from initialized_ so that not started, in progress and finished are three
    // distinct phases.
    bool initPending_ = false;
    int initializeCalls_ = 0;
    std::optional<bool> hasUserConsent_;
    std::optional<bool> doNotSell_;
    int mediationDebugger_ = 0;
    std::optional<bool> creativeDebugger_;
    std::map<Key, Unit> units_;
    // The kind is part of the key: one id used both as a Banner and as an MRec gives two entries.
    // Pairs sort by kind first, so views of one kind are adjacent when iterating.
    std::map<Key, View> views_;
    // One flag across the full-screen kinds, because the rule against overlapping ads concerns the
    // screen and not a single unit.
    bool fullscreenShowing_ = false;
};

}  // namespace services::sim
