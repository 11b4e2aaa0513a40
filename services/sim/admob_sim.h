#pragma once
// Simulated AdMob client. Loads answer from the load scripts (per ad kind and unit), shows play the show
// scripts, banner views keep what was asked of them. An ad object shows once: a second show, or a show
// after destroy, fails to show as the real client does. Once ad events are asked for on the main thread,
// load and ad events scripted for a background thread arrive from the frame hook instead.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/admob.h"
#include "services/sim/recorder.h"
#include "services/sim/screen_ad.h"
#include "services/sim/script.h"

namespace services::sim {

class AdmobSim;

// What the simulator keeps about every full-screen ad it handed out.
class AdmobAdRecord {
  public:
    virtual ~AdmobAdRecord() = default;
    AdKind kind() const { return kind_; }
    const std::string& adUnitId() const { return unit_; }
    admob::AdRequest request() const { return request_; }
    int showCalls() const;
    bool shown() const;
    bool destroyed() const;
    void setCanShow(Answer answer);
    void setDestroy(Answer answer);
    virtual admob::FullScreenAd& ad() = 0;

  protected:
    AdmobAdRecord(AdKind kind, std::string unit, admob::AdRequest request)
        : kind_(kind), unit_(std::move(unit)), request_(std::move(request)) {}

    friend class AdmobSim;
    const AdKind kind_;
    const std::string unit_;
    const admob::AdRequest request_;
    mutable std::mutex mutex_;
    admob::ResponseInfo response_;
    Answer canShow_;
    Answer destroy_;
    int showCalls_ = 0;
    bool shown_ = false;
    bool destroyed_ = false;
    std::function<void(const std::optional<admob::Reward>&)> rewardCallback_;
    std::weak_ptr<AdmobSim> sim_;
    std::weak_ptr<AdmobAdRecord> self_;
};

class SimBannerView : public admob::BannerView, public std::enable_shared_from_this<SimBannerView> {
  public:
    SimBannerView(std::weak_ptr<AdmobSim> sim, AdKind kind, std::string unit, admob::AdSize size,
                  admob::AdPosition position);

    AdKind kind() const { return kind_; }
    const std::string& adUnitId() const { return unit_; }
    std::vector<admob::AdRequest> loads() const;  // every loadAd request, in order
    bool visible() const;
    bool loaded() const;
    bool destroyed() const;
    int showCalls() const;
    int hideCalls() const;

    void loadAd(const admob::AdRequest& request) override;
    void show() override;
    void hide() override;
    void destroy() override;
    admob::AdSize getAdSize() const override { return size_; }
    admob::AdPosition getPosition() const override { return position_; }
    admob::ResponseInfo getResponseInfo() const override;

  private:
    friend class AdmobSim;
    std::weak_ptr<AdmobSim> sim_;
    const AdKind kind_;
    const std::string unit_;
    const admob::AdSize size_;
    const admob::AdPosition position_;
    mutable std::mutex mutex_;
    std::vector<admob::AdRequest> loads_;
    admob::ResponseInfo response_;
    bool visible_ = true;  // a view shows itself once loaded unless hidden
    bool loaded_ = false;
    bool destroyed_ = false;
    int showCalls_ = 0;
    int hideCalls_ = 0;
};

class AdmobSim : public admob::Client, public std::enable_shared_from_this<AdmobSim> {
  public:
    explicit AdmobSim(std::shared_ptr<SimContext> context);
    ~AdmobSim() override;

    // --- scripting
    void setInit(InitOutcome outcome);    // every initialisation from now on
    void queueInit(InitOutcome outcome);  // the next initialisation
    LoadScripts& loads() { return loads_; }
    ShowScripts& shows() { return shows_; }
    // canShowAd / destroy of every ad of a kind loaded from now on (a load outcome may override).
    void setCanShow(AdKind kind, Answer answer);
    void setDestroy(AdKind kind, Answer answer);
    // Banner events injected on a view: a click (clicked, then full-screen opened), the return from it
    // (full-screen closed), a paid event, or any steps.
    void injectBannerClick(SimBannerView& view, Delivery delivery = Delivery::NextFrame());
    void injectBannerReturn(SimBannerView& view, Delivery delivery = Delivery::NextFrame());
    void injectBannerPaid(SimBannerView& view, double value, const std::string& currency = "USD",
                          Delivery delivery = Delivery::NextFrame());
    void injectBannerSteps(SimBannerView& view, std::vector<ShowStep> steps,
                           Delivery::Mode mode = Delivery::Mode::Frame);

    // --- what happened
    bool initialized() const;
    int initializeCalls() const;
    bool raisesAdEventsOnMainThread() const;
    std::vector<std::shared_ptr<AdmobAdRecord>> ads(AdKind kind) const;
    std::shared_ptr<AdmobAdRecord> lastAd(AdKind kind) const;
    std::vector<std::shared_ptr<SimBannerView>> bannerViews() const;
    std::shared_ptr<SimBannerView> lastBannerView() const;
    // The full-screen ad on screen now, and the user closing it before its script does.
    std::optional<ScreenAd> adOnScreen() const;
    bool closeAdOnScreen();

    // --- the client
    void setRaiseAdEventsOnMainThread(bool on) override;
    void setRequestConfiguration(const admob::RequestConfiguration& configuration) override;
    admob::RequestConfiguration getRequestConfiguration() const override;
    void initialize(
        std::function<void(const std::optional<admob::InitializationStatus>&)> onComplete) override;
    void loadAppOpenAd(const std::string& adUnitId, const admob::AdRequest& request,
                       admob::LoadCallback<admob::AppOpenAd> onLoaded) override;
    void loadInterstitialAd(const std::string& adUnitId, const admob::AdRequest& request,
                            admob::LoadCallback<admob::InterstitialAd> onLoaded) override;
    void loadRewardedAd(const std::string& adUnitId, const admob::AdRequest& request,
                        admob::LoadCallback<admob::RewardedAd> onLoaded) override;
    void loadRewardedInterstitialAd(const std::string& adUnitId, const admob::AdRequest& request,
                                    admob::LoadCallback<admob::RewardedInterstitialAd> onLoaded) override;
    std::shared_ptr<admob::BannerView> createBannerView(const std::string& adUnitId,
                                                        const admob::AdSize& size,
                                                        admob::AdPosition position) override;
    admob::AdSize getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) override;

    // Used by the ad objects.
    void Show(const std::shared_ptr<AdmobAdRecord>& ad);
    void LoadBanner(const std::shared_ptr<SimBannerView>& view, const admob::AdRequest& request);
    SimContext& context() { return *context_; }

  private:
    template <class Ad, class Impl>
    void Load(AdKind kind, const std::string& unit, const admob::AdRequest& request,
              admob::LoadCallback<Ad> cb, const char* method);
    Delivery Effective(Delivery d) const;
    Delivery::Mode Effective(Delivery::Mode m) const;
    void PlaySteps(const std::shared_ptr<AdmobAdRecord>& ad, const std::vector<ShowStep>& steps,
                   Delivery::Mode mode, const std::shared_ptr<ScreenShow>& show);
    void PlayBannerSteps(const std::shared_ptr<SimBannerView>& view, const std::vector<ShowStep>& steps,
                         Delivery::Mode mode, double startDelay);

    std::shared_ptr<SimContext> context_;
    LoadScripts loads_;
    ShowScripts shows_{ShowScript::Standard()};
    std::shared_ptr<ScreenAdSlot> screen_ = std::make_shared<ScreenAdSlot>();

    mutable std::mutex mutex_;
    OutcomeQueue<InitOutcome> init_{InitOutcome::Success()};
    bool initialized_ = false;
    int initializeCalls_ = 0;
    bool raiseOnMain_ = false;
    admob::RequestConfiguration configuration_;
    std::map<AdKind, Answer> canShow_;
    std::map<AdKind, Answer> destroy_;
    std::vector<std::shared_ptr<AdmobAdRecord>> ads_;
    std::vector<std::shared_ptr<SimBannerView>> banners_;
    int nextResponse_ = 1;
};

}  // namespace services::sim
