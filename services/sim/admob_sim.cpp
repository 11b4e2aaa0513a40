/*
 * Plays the part of the AdMob client from scripts, so that an app's ad code runs without a
 * network. A load or show call is recorded, takes its scripted outcome at once and becomes jobs on
 * the context's scheduler. Each job runs in two stages: the scheduled lambda updates the
 * simulator's state and returns a second function, which calls the app's handlers. A loaded
 * full-screen ad reaches back through a weak pointer to play its show script, while banner views
 * get their events from loads or by injection. The simulator's mutex guards its own lists and
 * flags, and each ad or view has another for its state.
 */
#include "services/sim/admob_sim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/device.h"
#include "engine/engine.h"

namespace services::sim {

namespace {

constexpr const char* kService = "admob";
constexpr const char* kDomain = "com.google.android.gms.ads";
constexpr const char* kAdapter = "com.google.ads.mediation.admob.AdMobAdapter";
constexpr const char* kNoNetwork = "Network error.";

// Calls an event member of `owner`. For a background thread the member is copied now, on the main
// thread, so that the simulator never reads the app's handlers while the app may be writing them.
template <class Owner, class Base, class Fn, class... Args>
std::function<void()> Fire(std::shared_ptr<Owner> owner, Fn Base::*member, bool copyNow, Args... args) {
    // Only the handler is captured on this path, not the owner, so a handler the app sets or
    // clears after this point does not affect this event. Base is deduced apart from Owner because
    // the event members belong to the client interface, while the owner may be a derived type such
    // as SimBannerView.
    if (copyNow) {
        Fn fn = (*owner).*member;
        return [fn, args...] {
            if (fn) fn(args...);
        };
    }
    // The handler is looked up when the event fires, so the app may still set or replace it after
    // the event was scheduled. The captured owner keeps the ad or view alive until then.
    return [owner, member, args...] {
        Fn fn = (*owner).*member;
        if (fn) fn(args...);
    };
}

Json ExtrasJson(const admob::AdRequest& request) {
    // Starting from an explicit empty object makes a request without extras appear in the record
    // as an empty object.
    Json extras = Json::object();
    for (const auto& [k, v] : request.extras) extras[k] = v;
    return extras;
}

Json SizeJson(const admob::AdSize& size) {
    return Json{{"width", size.width},
                {"height", size.height},
                {"adaptive", size.type == admob::AdSize::Type::AnchoredAdaptive}};
}

admob::AdValue Value(const ShowStep& s) {
    admob::AdValue v;
    // The script's number is clamped before the cast so that the enum stays within 0 to 3: a
    // scripted 7 becomes 3 and -1 becomes 0.
    v.precision = static_cast<admob::AdValue::PrecisionType>(std::clamp(s.precision, 0, 3));
    // Scripts give the value in whole currency units and the event carries millionths: 0.0125
    // becomes 12500. Rounding instead of truncating keeps a product that lands just below a whole
    // number from losing one.
    v.value = static_cast<int64_t>(std::llround(s.value * 1e6));
    v.currencyCode = s.currency;
    return v;
}

// The parts every kind of full-screen ad shares.
template <class Base>
class SimAdCommon : public Base, public AdmobAdRecord {
  public:
    // The new object has empty sim_ and self_ pointers, which AdmobSim::Load fills before the app
    // gets the ad. Without them a show would do nothing at all and calls on the ad would go
    // unrecorded.
    SimAdCommon(AdKind kind, std::string unit, admob::AdRequest request)
        : AdmobAdRecord(kind, std::move(unit), std::move(request)) {}

    admob::FullScreenAd& ad() override { return *this; }

    // The scripted answer is applied to the ad's real state, which is true until the ad is shown
    // or destroyed. Connectivity plays no part in that state, so an ad can report true while
    // offline and still fail to show.
    bool canShowAd() override {
        Record("canShowAd");
        Answer answer;
        bool real;
        {
            std::lock_guard lock(mutex_);
            answer = canShow_;
            real = !shown_ && !destroyed_;
        }
        return answer.apply(real);
    }

    void destroy() override {
        Record("destroy");
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            answer = destroy_;
        }
        // A scripted throw leaves before destroyed_ is set, so the ad still counts as alive and a
        // later show is not refused as destroyed.
        if (answer.kind == Answer::Kind::Throw) throw std::runtime_error(answer.error);
        std::lock_guard lock(mutex_);
        destroyed_ = true;
    }

    admob::ResponseInfo getResponseInfo() const override {
        std::lock_guard lock(mutex_);
        return response_;
    }
    std::string getAdUnitID() const override { return unit_; }

  protected:
    void StartShow(std::function<void(const std::optional<admob::Reward>&)> rewardCallback) {
        {
            // The callback has to be stored before Show is called, because a Reward step reads it
            // from the record when the step is delivered. App-open and interstitial ads pass
            // nullptr, which leaves it empty, and the step then skips the call.
            std::lock_guard lock(mutex_);
            rewardCallback_ = std::move(rewardCallback);
        }
        // The ad holds weak pointers only, so it does not keep the simulator alive. If the
        // simulator is gone the show is dropped silently, with no failure event.
        auto sim = sim_.lock();
        auto self = self_.lock();
        if (sim && self) sim->Show(self);
    }

  private:
    void Record(const char* method) {
        if (auto sim = sim_.lock())
            sim->context().record(kService, method, Json{{"kind", AdKindName(kind_)}, {"adUnitId", unit_}});
    }
};

class SimAppOpenAd final : public SimAdCommon<admob::AppOpenAd> {
  public:
    using SimAdCommon::SimAdCommon;
    void show() override { StartShow(nullptr); }
};

class SimInterstitialAd final : public SimAdCommon<admob::InterstitialAd> {
  public:
    using SimAdCommon::SimAdCommon;
    void show() override { StartShow(nullptr); }
};

class SimRewardedAd final : public SimAdCommon<admob::RewardedAd> {
  public:
    using SimAdCommon::SimAdCommon;
    void show(std::function<void(const admob::Reward&)> userRewardEarned) override {
        // This kind's callback takes a plain reward, so a step scripted with an absent reward
        // never reaches the app here. SimRewardedInterstitialAd passes the optional through, and
        // its callback does run with no value.
        StartShow([cb = std::move(userRewardEarned)](const std::optional<admob::Reward>& r) {
            if (cb && r) cb(*r);
        });
    }
    // This is a fixed item, independent of the script. The reward handed to the callback comes
    // from the Reward step's own type and amount, so the two may differ.
    admob::Reward getRewardItem() const override { return {"coins", 1}; }
};

class SimRewardedInterstitialAd final : public SimAdCommon<admob::RewardedInterstitialAd> {
  public:
    using SimAdCommon::SimAdCommon;
    void show(std::function<void(const std::optional<admob::Reward>&)> userRewardEarned) override {
        StartShow(std::move(userRewardEarned));
    }
    admob::Reward getRewardItem() const override { return {"coins", 1}; }
};

}  // namespace

// ---------------------------------------------------------------- records

int AdmobAdRecord::showCalls() const {
    std::lock_guard lock(mutex_);
    return showCalls_;
}
bool AdmobAdRecord::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}
bool AdmobAdRecord::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}
// Changes this one ad, even after it was loaded. AdmobSim::setCanShow instead sets what later ads
// of a kind start with.
void AdmobAdRecord::setCanShow(Answer answer) {
    std::lock_guard lock(mutex_);
    canShow_ = std::move(answer);
}
void AdmobAdRecord::setDestroy(Answer answer) {
    std::lock_guard lock(mutex_);
    destroy_ = std::move(answer);
}

// ---------------------------------------------------------------- banner views

SimBannerView::SimBannerView(std::weak_ptr<AdmobSim> sim, AdKind kind, std::string unit, admob::AdSize size,
                             admob::AdPosition position)
    : sim_(std::move(sim)), kind_(kind), unit_(std::move(unit)), size_(size), position_(position) {}

std::vector<admob::AdRequest> SimBannerView::loads() const {
    std::lock_guard lock(mutex_);
    return loads_;
}
bool SimBannerView::visible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}
bool SimBannerView::loaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}
bool SimBannerView::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}
int SimBannerView::showCalls() const {
    std::lock_guard lock(mutex_);
    return showCalls_;
}
int SimBannerView::hideCalls() const {
    std::lock_guard lock(mutex_);
    return hideCalls_;
}
admob::ResponseInfo SimBannerView::getResponseInfo() const {
    std::lock_guard lock(mutex_);
    return response_;
}

void SimBannerView::loadAd(const admob::AdRequest& request) {
    // shared_from_this needs the view to be owned by a shared_ptr, as createBannerView arranges.
    // The pending load then holds the view, even if the app lets go of it.
    if (auto sim = sim_.lock()) sim->LoadBanner(shared_from_this(), request);
}

namespace {
Json ViewJson(const SimBannerView& v) {
    return Json{{"kind", AdKindName(v.kind())}, {"adUnitId", v.adUnitId()}};
}
}  // namespace

void SimBannerView::show() {
    // Recording is done before the view's mutex is taken, so the lock covers only the view's own
    // fields. hide and destroy keep the same order.
    if (auto sim = sim_.lock()) sim->context().record(kService, "bannerShow", ViewJson(*this));
    std::lock_guard lock(mutex_);
    ++showCalls_;
    // A call after destroy is still counted and recorded, but it can't make the view visible
    // again.
    if (!destroyed_) visible_ = true;
}

void SimBannerView::hide() {
    if (auto sim = sim_.lock()) sim->context().record(kService, "bannerHide", ViewJson(*this));
    std::lock_guard lock(mutex_);
    ++hideCalls_;
    if (!destroyed_) visible_ = false;
}

void SimBannerView::destroy() {
    if (auto sim = sim_.lock()) sim->context().record(kService, "bannerDestroy", ViewJson(*this));
    std::lock_guard lock(mutex_);
    // Nothing scheduled is cancelled here. Pending load and event jobs look at this flag when they
    // come due and then deliver nothing. loaded_ keeps its value, so it tells whether a load ever
    // succeeded.
    destroyed_ = true;
    visible_ = false;
}

// ---------------------------------------------------------------- the client

AdmobSim::AdmobSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {
    shows_.setNetworkDefault(ShowScript::Standard());
    shows_.setDefault(AdKind::Rewarded, ShowScript::Rewarded());
    shows_.setDefault(AdKind::RewardedInterstitial, ShowScript::Rewarded());
}

AdmobSim::~AdmobSim() {
    // The scheduled jobs capture a raw this and are registered under it, and the scheduler belongs
    // to a shared context that may outlive this object. Any new job must be scheduled with the
    // same owner, or it would not be cancelled here.
    context_->scheduler().cancel(this);
}

void AdmobSim::setInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.setDefault(std::move(outcome));
}

void AdmobSim::queueInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.push(std::move(outcome));
}

void AdmobSim::setCanShow(AdKind kind, Answer answer) {
    std::lock_guard lock(mutex_);
    canShow_[kind] = std::move(answer);
}

void AdmobSim::setDestroy(AdKind kind, Answer answer) {
    std::lock_guard lock(mutex_);
    destroy_[kind] = std::move(answer);
}

bool AdmobSim::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

int AdmobSim::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}

bool AdmobSim::raisesAdEventsOnMainThread() const {
    std::lock_guard lock(mutex_);
    return raiseOnMain_;
}

std::vector<std::shared_ptr<AdmobAdRecord>> AdmobSim::ads(AdKind kind) const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<AdmobAdRecord>> out;
    // Ads are listed in the order their loads were delivered, which can differ from the order they
    // were requested in. Failed loads leave no entry.
    for (const auto& a : ads_)
        if (a->kind() == kind) out.push_back(a);
    return out;
}

std::shared_ptr<AdmobAdRecord> AdmobSim::lastAd(AdKind kind) const {
    // ads() takes mutex_ itself and the mutex is not recursive, so the lock must not be held here.
    auto all = ads(kind);
    return all.empty() ? nullptr : all.back();
}

std::vector<std::shared_ptr<SimBannerView>> AdmobSim::bannerViews() const {
    std::lock_guard lock(mutex_);
    return banners_;
}

std::shared_ptr<SimBannerView> AdmobSim::lastBannerView() const {
    std::lock_guard lock(mutex_);
    return banners_.empty() ? nullptr : banners_.back();
}

Delivery AdmobSim::Effective(Delivery d) const {
    // Only background delivery is redirected. With the option on, Thread with 0 frames becomes
    // Frame with 1 frame, so the event can't arrive in the frame count of 0, while a Frame
    // delivery passes unchanged. This locks mutex_ through the getter, so callers must not hold
    // it.
    if (d.mode == Delivery::Mode::Thread && raisesAdEventsOnMainThread()) {
        d.mode = Delivery::Mode::Frame;
        d.frames = std::max(d.frames, 1);
    }
    return d;
}

Delivery::Mode AdmobSim::Effective(Delivery::Mode m) const {
    return m == Delivery::Mode::Thread && raisesAdEventsOnMainThread() ? Delivery::Mode::Frame : m;
}

void AdmobSim::setRaiseAdEventsOnMainThread(bool on) {
    context_->record(kService, "setRaiseAdEventsOnMainThread", Json{{"on", on}});
    std::lock_guard lock(mutex_);
    // Deliveries are worked out when a job is scheduled, so turning the option on does not move
    // jobs that are already waiting.
    raiseOnMain_ = on;
}

void AdmobSim::setRequestConfiguration(const admob::RequestConfiguration& c) {
    context_->record(kService, "setRequestConfiguration",
                     Json{{"tagForChildDirectedTreatment", admob::TagName(c.tagForChildDirectedTreatment)},
                          {"tagForUnderAgeOfConsent", admob::TagName(c.tagForUnderAgeOfConsent)},
                          {"maxAdContentRating", admob::RatingName(c.maxAdContentRating)},
                          {"testDeviceIds", c.testDeviceIds}});
    std::lock_guard lock(mutex_);
    configuration_ = c;
}

admob::RequestConfiguration AdmobSim::getRequestConfiguration() const {
    std::lock_guard lock(mutex_);
    return configuration_;
}

void AdmobSim::initialize(std::function<void(const std::optional<admob::InitializationStatus>&)> onComplete) {
    context_->record(kService, "initialize");
    context_->logRequest(kService, "initialize");
    InitOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        ++initializeCalls_;
        if (initialized_) {
            // Once initialised, a further call succeeds on the next frame and takes nothing from
            // the script, so queued outcomes stay in place. Calls made before the first success is
            // delivered each take their own outcome.
            outcome = InitOutcome::Success(Delivery::NextFrame());
        } else {
            outcome = init_.take();
        }
    }
    // The completion is raised wherever the script says; it is not bound to the main-thread option.
    context_->scheduler().schedule(this, outcome.delivery, [this, outcome, cb = std::move(onComplete)]() {
        // Any outcome other than success leaves this empty, and the app's completion then runs
        // with no status.
        std::optional<admob::InitializationStatus> status;
        if (outcome.kind == InitOutcome::Kind::Success) {
            status.emplace();
            status->adapterStatusMap["com.google.android.gms.ads.MobileAds"] = {
                admob::AdapterStatus::State::Ready, "Ready", 10};
            std::lock_guard lock(mutex_);
            // The flag is set in the first stage, so initialized() is already true when the app's
            // completion runs. The lock ends with this block and is not held during that call.
            initialized_ = true;
        }
        return std::function<void()>([cb, status] {
            if (cb) cb(status);
        });
    });
}

template <class Ad, class Impl>
void AdmobSim::Load(AdKind kind, const std::string& unit, const admob::AdRequest& request,
                    admob::LoadCallback<Ad> cb, const char* method) {
    context_->record(kService, method, Json{{"adUnitId", unit}, {"extras", ExtrasJson(request)}});
    context_->logRequest(kService, method, unit);
    // The outcome is taken when the load is requested, so later script changes don't touch a load
    // already under way. It is taken before the connectivity check, which means an offline load
    // uses up a scripted outcome too.
    LoadOutcome outcome = loads_.take(kind, unit);
    if (!context_->online())
        outcome = LoadOutcome::Offline(outcome, admob::LoadError::NetworkError, kNoNetwork);
    // The request has been recorded, but the app's callback will never run, as with a load that
    // hangs.
    if (outcome.kind == LoadOutcome::Kind::Never) return;
    context_->scheduler().schedule(
        this, Effective(outcome.delivery), [this, kind, unit, request, outcome, cb = std::move(cb)]() {
            if (outcome.kind == LoadOutcome::Kind::Error) {
                admob::AdError error{outcome.errorCode, kDomain, outcome.errorMessage};
                return std::function<void()>([cb, error] {
                    if (cb) cb(nullptr, error);
                });
            }
            // No fill reaches the app as a null ad with no error, unlike the Error outcome, which
            // carries one. App code has to check the ad as well as the error.
            if (outcome.kind == LoadOutcome::Kind::NoFill) {
                return std::function<void()>([cb] {
                    if (cb) cb(nullptr, std::nullopt);
                });
            }
            auto ad = std::make_shared<Impl>(kind, unit, request);
            {
                // mutex_ alone is enough to fill in the ad: no other code has the object yet, and
                // it becomes visible through ads_ only under this same lock.
                std::lock_guard lock(mutex_);
                ad->sim_ = weak_from_this();
                // The record needs a pointer to its own shared owner because StartShow hands that
                // to Show. It is weak, since a strong one would keep the ad alive forever.
                ad->self_ = ad;
                // Banner loads draw from the same counter, so response ids are unique across all
                // kinds within one simulator: sim-admob-1, sim-admob-2 and so on.
                ad->response_.responseId = "sim-admob-" + std::to_string(nextResponse_++);
                ad->response_.mediationAdapterClassName =
                    outcome.adapterClassName.empty() ? kAdapter : outcome.adapterClassName;
                ad->response_.adapterClassNameError = outcome.adapterClassNameError;
                // The load outcome's own answer wins over the one set for the kind, and with
                // neither the record keeps its default. The kind's answer is read on delivery, so
                // setCanShow still counts for a load that is pending. destroy follows the same
                // order.
                if (outcome.canShow)
                    ad->canShow_ = *outcome.canShow;
                else if (auto it = canShow_.find(kind); it != canShow_.end())
                    ad->canShow_ = it->second;
                if (outcome.destroy)
                    ad->destroy_ = *outcome.destroy;
                else if (auto it = destroy_.find(kind); it != destroy_.end())
                    ad->destroy_ = it->second;
                ads_.push_back(ad);
            }
            std::shared_ptr<Ad> typed = ad;
            return std::function<void()>([cb, typed] {
                if (cb) cb(typed, std::nullopt);
            });
        });
}

void AdmobSim::loadAppOpenAd(const std::string& adUnitId, const admob::AdRequest& request,
                             admob::LoadCallback<admob::AppOpenAd> onLoaded) {
    Load<admob::AppOpenAd, SimAppOpenAd>(AdKind::AppOpen, adUnitId, request, std::move(onLoaded),
                                         "loadAppOpenAd");
}

void AdmobSim::loadInterstitialAd(const std::string& adUnitId, const admob::AdRequest& request,
                                  admob::LoadCallback<admob::InterstitialAd> onLoaded) {
    Load<admob::InterstitialAd, SimInterstitialAd>(AdKind::Interstitial, adUnitId, request,
                                                   std::move(onLoaded), "loadInterstitialAd");
}

void AdmobSim::loadRewardedAd(const std::string& adUnitId, const admob::AdRequest& request,
                              admob::LoadCallback<admob::RewardedAd> onLoaded) {
    Load<admob::RewardedAd, SimRewardedAd>(AdKind::Rewarded, adUnitId, request, std::move(onLoaded),
                                           "loadRewardedAd");
}

void AdmobSim::loadRewardedInterstitialAd(const std::string& adUnitId, const admob::AdRequest& request,
                                          admob::LoadCallback<admob::RewardedInterstitialAd> onLoaded) {
    Load<admob::RewardedInterstitialAd, SimRewardedInterstitialAd>(
        AdKind::RewardedInterstitial, adUnitId, request, std::move(onLoaded), "loadRewardedInterstitialAd");
}

void AdmobSim::Show(const std::shared_ptr<AdmobAdRecord>& ad) {
    context_->record(kService, "show", Json{{"kind", AdKindName(ad->kind())}, {"adUnitId", ad->adUnitId()}});
    context_->logRequest(kService, "show", ad->adUnitId());
    bool reused, destroyed;
    {
        std::lock_guard lock(ad->mutex_);
        ++ad->showCalls_;
        // The old value must be read before shown_ is set, or every first show would look like a
        // reuse. Testing and setting under one lock lets only one of two shows count as the first.
        reused = ad->shown_;
        destroyed = ad->destroyed_;
        // This happens before connectivity matters, so a show that fails offline still uses up the
        // ad, and showing it again reports AdReused. A destroyed ad is not marked, so repeated
        // shows keep reporting that it is not ready.
        if (!destroyed) ad->shown_ = true;
    }
    const bool offline = !context_->online();
    // A refused show leaves the show scripts untouched and plays a single failure on the frame
    // hook. Reuse is tested first: an ad that was shown and then destroyed reports AdReused. The
    // null show keeps the failure away from the on-screen slot.
    if (reused || destroyed || offline) {
        ShowScript fail;
        if (reused)
            fail.failed(admob::FullScreenError::AdReused, "The ad has already been shown.");
        else if (destroyed)
            fail.failed(admob::FullScreenError::AdNotReady, "The ad is not ready.");
        else
            fail.failed(admob::FullScreenError::InternalError, kNoNetwork);
        PlaySteps(ad, fail.steps, Delivery::Mode::Frame, nullptr);
        return;
    }
    const ShowScript script = shows_.take(ad->kind(), ad->adUnitId());
    // The lambda supplies the closed event for when the user ends the ad early. It passes a null
    // show on purpose: with the real one, PlaySteps would see the ad as closed by the user and
    // drop this very event. It keeps the script's delivery mode.
    auto show = NewScreenShow(
        kService, ad->kind(), ad->adUnitId(), context_->scheduler().now().seconds(), script.steps,
        [this, ad, mode = script.mode] { PlaySteps(ad, ShowScript().closed().steps, mode, nullptr); });
    PlaySteps(ad, script.steps, script.mode, show);
}

std::optional<ScreenAd> AdmobSim::adOnScreen() const {
    return screen_->OnScreen();
}

bool AdmobSim::closeAdOnScreen() {
    return screen_->CloseEarly();
}

void AdmobSim::PlaySteps(const std::shared_ptr<AdmobAdRecord>& ad, const std::vector<ShowStep>& steps,
                         Delivery::Mode mode, const std::shared_ptr<ScreenShow>& show) {
    // Each group becomes one job, timed by its offset from the start of the show, and the handlers
    // of its steps run back to back in script order.
    for (auto& group : GroupSteps(steps)) {
        const Delivery d = Effective(StepDelivery(mode, group.at));
        const bool copyNow = d.mode == Delivery::Mode::Thread;
        context_->scheduler().schedule(this, d, [ad, group, copyNow, show, screen = screen_]() {
            // Once the user has closed the ad, the groups still waiting deliver nothing, so the
            // scripted close can't arrive as a second closed event.
            if (show && screen->ClosedByUser(*show)) return std::function<void()>();
            // AdmobAdRecord is not itself a FullScreenAd, so this pointer shares ownership with
            // the record while pointing at the interface part of the same object.
            std::shared_ptr<admob::FullScreenAd> fa(ad, &ad->ad());
            using FS = admob::FullScreenAd;
            std::vector<std::function<void()>> calls;
            for (const auto& s : group.steps) {
                // The on-screen slot is updated here in the first stage, before any handler of
                // this group runs. A failure to show ends the slot's entry just as a close does.
                if (show && s.kind == ShowStep::Kind::Opened) screen->Opened(show);
                if (show && (s.kind == ShowStep::Kind::Closed || s.kind == ShowStep::Kind::FailedToShow))
                    screen->Ended(show);
                switch (s.kind) {
                    case ShowStep::Kind::Opened:
                        calls.push_back(Fire(fa, &FS::OnAdFullScreenContentOpened, copyNow));
                        break;
                    case ShowStep::Kind::Impression:
                        calls.push_back(Fire(fa, &FS::OnAdImpressionRecorded, copyNow));
                        break;
                    case ShowStep::Kind::Paid:
                        calls.push_back(Fire(fa, &FS::OnAdPaid, copyNow, Value(s)));
                        break;
                    case ShowStep::Kind::Click:
                        calls.push_back(Fire(fa, &FS::OnAdClicked, copyNow));
                        break;
                    case ShowStep::Kind::Closed:
                        calls.push_back(Fire(fa, &FS::OnAdFullScreenContentClosed, copyNow));
                        break;
                    case ShowStep::Kind::FailedToShow: {
                        std::optional<admob::AdError> error;
                        // A failure step without an error code reaches the handler with an empty
                        // error, so the app can be tested against that case.
                        if (s.errorCode) error = admob::AdError{*s.errorCode, kDomain, s.errorMessage};
                        calls.push_back(Fire(fa, &FS::OnAdFullScreenContentFailed, copyNow, error));
                        break;
                    }
                    case ShowStep::Kind::Reward: {
                        std::function<void(const std::optional<admob::Reward>&)> cb;
                        {
                            // The callback is copied out under the ad's lock and called later
                            // without it, so the app may call back into the ad from its reward
                            // handler.
                            std::lock_guard lock(ad->mutex_);
                            cb = ad->rewardCallback_;
                        }
                        std::optional<admob::Reward> reward;
                        if (!s.rewardAbsent) reward = admob::Reward{s.rewardType, s.rewardAmount};
                        calls.push_back([cb, reward] {
                            if (cb) cb(reward);
                        });
                        break;
                    }
                }
            }
            return std::function<void()>([calls] {
                for (const auto& c : calls) c();
            });
        });
    }
}

std::shared_ptr<admob::BannerView> AdmobSim::createBannerView(const std::string& adUnitId,
                                                              const admob::AdSize& size,
                                                              admob::AdPosition position) {
    // The size alone decides the kind, and the kind selects the load script later: a medium
    // rectangle draws from the MRec scripts and any other size from the Banner ones. Creating a
    // view requests no ad; that takes loadAd.
    const AdKind kind = size == admob::AdSize::MediumRectangle() ? AdKind::MRec : AdKind::Banner;
    context_->record(kService, "createBannerView",
                     Json{{"adUnitId", adUnitId},
                          {"kind", AdKindName(kind)},
                          {"size", SizeJson(size)},
                          {"position", admob::AdPositionName(position)}});
    auto view = std::make_shared<SimBannerView>(weak_from_this(), kind, adUnitId, size, position);
    std::lock_guard lock(mutex_);
    banners_.push_back(view);
    return view;
}

admob::AdSize AdmobSim::getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    // Density-independent screen size; without an engine a common phone in landscape.
    double wDp = 800, hDp = 360;
    // Engine data is read only on the main thread. A call from elsewhere gets the 800 by 360
    // fallback, even when an engine is present.
    if (auto* e = context_->engine(); e && context_->scheduler().onMainThread()) {
        // A dp is one pixel at 160 dpi, so 320 dpi gives a scale of 2 and 1600 pixels become 800
        // dp. The floor of 1 prevents a division by zero when the device reports no dpi.
        const double scale = std::max(1.0f, e->device().dpi()) / 160.0;
        wDp = e->device().screenWidth() / scale;
        hDp = e->device().screenHeight() / scale;
    }
    admob::AdSize size;
    size.type = admob::AdSize::Type::AnchoredAdaptive;
    size.width = width == admob::AdSize::FullWidth ? static_cast<int>(std::lround(wDp)) : width;
    // Never above 15 % of the screen's height, never below 50, at most 90.
    size.height = size.width >= 728 ? 90 : std::clamp(static_cast<int>(std::lround(hDp * 0.15)), 50, 90);
    context_->record(kService, "getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth",
                     Json{{"width", width}, {"size", SizeJson(size)}});
    return size;
}

void AdmobSim::LoadBanner(const std::shared_ptr<SimBannerView>& view, const admob::AdRequest& request) {
    context_->record(kService, "loadAd",
                     Json{{"kind", AdKindName(view->kind())},
                          {"adUnitId", view->adUnitId()},
                          {"extras", ExtrasJson(request)}});
    context_->logRequest(kService, "loadAd", view->adUnitId());
    {
        std::lock_guard lock(view->mutex_);
        // A load on a destroyed view is recorded but goes no further. It takes no scripted
        // outcome, so the next live view of that kind and unit still gets it.
        if (view->destroyed_) return;
        view->loads_.push_back(request);
    }
    LoadOutcome outcome = loads_.take(view->kind(), view->adUnitId());
    if (!context_->online())
        outcome = LoadOutcome::Offline(outcome, admob::LoadError::NetworkError, kNoNetwork);
    if (outcome.kind == LoadOutcome::Kind::Never) return;
    const Delivery d = Effective(outcome.delivery);
    const bool copyNow = d.mode == Delivery::Mode::Thread;
    context_->scheduler().schedule(this, d, [this, view, outcome, copyNow]() -> std::function<void()> {
        {
            std::lock_guard lock(view->mutex_);
            // The view may have been destroyed between the request and this point, in which case
            // neither the loaded nor the failed event is raised.
            if (view->destroyed_) return {};
        }
        if (outcome.kind != LoadOutcome::Kind::Success) {
            // Unlike full-screen loads, a banner without fill gets a real error with the NoFill
            // code, since its failure handler takes an error by value.
            admob::AdError error = outcome.kind == LoadOutcome::Kind::NoFill
                                       ? admob::AdError{admob::LoadError::NoFill, kDomain, "No fill."}
                                       : admob::AdError{outcome.errorCode, kDomain, outcome.errorMessage};
            return Fire(view, &admob::BannerView::OnBannerAdLoadFailed, copyNow, error);
        }
        {
            std::lock_guard lock(mutex_);
            // The simulator's mutex is taken first and the view's second. Code that needs both
            // must keep this order to avoid a deadlock.
            std::lock_guard viewLock(view->mutex_);
            view->loaded_ = true;
            view->response_.responseId = "sim-admob-" + std::to_string(nextResponse_++);
            view->response_.mediationAdapterClassName =
                outcome.adapterClassName.empty() ? kAdapter : outcome.adapterClassName;
        }
        // Both locks are released by now, which matters because Effective takes mutex_ again. If
        // the app destroys the view in its loaded handler, the steps that come due later are
        // dropped by the check in PlayBannerSteps.
        PlayBannerSteps(view, outcome.afterLoad,
                        Effective(copyNow ? Delivery::Mode::Thread : Delivery::Mode::Frame), 0);
        return Fire(view, &admob::BannerView::OnBannerAdLoaded, copyNow);
    });
}

void AdmobSim::PlayBannerSteps(const std::shared_ptr<SimBannerView>& view, const std::vector<ShowStep>& steps,
                               Delivery::Mode mode, double startDelay) {
    for (auto& group : GroupSteps(steps)) {
        const Delivery d = Effective(StepDelivery(mode, startDelay + group.at));
        const bool copyNow = d.mode == Delivery::Mode::Thread;
        context_->scheduler().schedule(this, d, [view, group, copyNow]() -> std::function<void()> {
            {
                std::lock_guard lock(view->mutex_);
                // Checked for every group as it comes due, so destroying a view in the middle of a
                // script silences the rest.
                if (view->destroyed_) return {};
            }
            using BV = admob::BannerView;
            std::vector<std::function<void()>> calls;
            for (const auto& s : group.steps) {
                switch (s.kind) {
                    case ShowStep::Kind::Opened:
                        calls.push_back(Fire(view, &BV::OnAdFullScreenContentOpened, copyNow));
                        break;
                    case ShowStep::Kind::Impression:
                        calls.push_back(Fire(view, &BV::OnAdImpressionRecorded, copyNow));
                        break;
                    case ShowStep::Kind::Paid:
                        calls.push_back(Fire(view, &BV::OnAdPaid, copyNow, Value(s)));
                        break;
                    case ShowStep::Kind::Click:
                        calls.push_back(Fire(view, &BV::OnAdClicked, copyNow));
                        // One click step raises two events, clicked and then full-screen opened.
                        // The return to the app is a separate Closed step, as injectBannerReturn
                        // sends. Banner steps never touch the on-screen slot.
                        calls.push_back(Fire(view, &BV::OnAdFullScreenContentOpened, copyNow));
                        break;
                    case ShowStep::Kind::Closed:
                        calls.push_back(Fire(view, &BV::OnAdFullScreenContentClosed, copyNow));
                        break;
                    case ShowStep::Kind::Reward:
                    case ShowStep::Kind::FailedToShow:
                        break;  // not banner events
                }
            }
            return [calls] {
                for (const auto& c : calls) c();
            };
        });
    }
}

void AdmobSim::injectBannerSteps(SimBannerView& view, std::vector<ShowStep> steps, Delivery::Mode mode) {
    // The view must be owned by a shared_ptr. Nothing here asks for a finished load, so events can
    // be injected into a view that never loaded; a destroyed one gets none.
    PlayBannerSteps(view.shared_from_this(), steps, mode, 0);
}

namespace {
std::vector<ShowStep> OneStep(ShowStep::Kind kind, double delay) {
    ShowStep s;
    s.kind = kind;
    s.delay = delay;
    return {s};
}
}  // namespace

void AdmobSim::injectBannerClick(SimBannerView& view, Delivery delivery) {
    // Of the delivery, the mode and the seconds are used, with the seconds becoming the step's
    // delay.
    injectBannerSteps(view, OneStep(ShowStep::Kind::Click, delivery.seconds), delivery.mode);
}

void AdmobSim::injectBannerReturn(SimBannerView& view, Delivery delivery) {
    injectBannerSteps(view, OneStep(ShowStep::Kind::Closed, delivery.seconds), delivery.mode);
}

void AdmobSim::injectBannerPaid(SimBannerView& view, double value, const std::string& currency,
                                Delivery delivery) {
    auto steps = OneStep(ShowStep::Kind::Paid, delivery.seconds);
    // The value is in whole currency units and becomes millionths on delivery: 0.01 reaches the
    // handler as 10000.
    steps[0].value = value;
    steps[0].currency = currency;
    injectBannerSteps(view, steps, delivery.mode);
}

}  // namespace services::sim
