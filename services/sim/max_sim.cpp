/*
 * Plays the MAX ads SDK from scripts: start-up, loading and showing full-screen ads, and banner
 * and MREC views. A public call is recorded, changes unit or view state under `mutex_`, takes a
 * scripted outcome and schedules its delivery. The scheduled callback works in two stages: it
 * updates the state first, then returns a function that raises the events with the lock released.
 * Callbacks carry the epoch of the load or creation they belong to, so answers that come too late
 * are recognised. Full-screen units need a successful `initializeSdk`, then a load, before a show
 * is accepted.
 */
#include "services/sim/max_sim.h"

#include <algorithm>

namespace services::sim {

namespace {

constexpr const char* kService = "max";
constexpr const char* kNoNetwork = "No network connection.";

// Raises an event later; for a background thread the subscribers are taken now, on the main thread.
template <class... A, class... V>
std::function<void()> RaiseLater(const Event<A...>& event, bool copyNow, V... values) {
    // With `copyNow` the returned function owns copies of the handlers, so a later subscribe or
    // unsubscribe does not affect it. Without it only a reference to the event is kept: the
    // subscribers are those present when the function runs, and the event must still exist by
    // then.
    if (copyNow) {
        auto handlers = event.snapshot();
        return [handlers, values...] {
            for (const auto& h : handlers) h(values...);
        };
    }
    return [&event, values...] { event.raise(values...); };
}

const char* FormatOf(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "INTER";
        case AdKind::Rewarded:
            return "REWARDED";
        case AdKind::AppOpen:
            return "APPOPEN";
        case AdKind::Banner:
            return "BANNER";
        case AdKind::MRec:
            return "MREC";
        case AdKind::RewardedInterstitial:
            return "REWARDED_INTER";
    }
    // Reached only by a value outside the enumerators; the switch itself has a case for the kinds
    // it names and no default.
    return "INTER";
}

Json UnitJson(AdKind kind, const std::string& unit) {
    return Json{{"kind", AdKindName(kind)}, {"adUnitId", unit}};
}

// Meant for outcomes that failed. NoFill has a fixed code and text whatever the script put in its
// error fields; other failures pass on their own. The summary is built from the chosen message, so
// NoFill gives "Ad load failed: No Fill".
max::ErrorInfo LoadError(const LoadOutcome& o) {
    max::ErrorInfo e;
    if (o.kind == LoadOutcome::Kind::NoFill) {
        e.code = max::ErrorCode::NoFill;
        e.message = "No Fill";
    } else {
        e.code = o.errorCode;
        e.message = o.errorMessage;
    }
    e.adLoadFailureInfo = "Ad load failed: " + e.message;
    return e;
}

}  // namespace

MaxSim::MaxSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {
    // Rewarded is the one kind given its own default script here; the other kinds keep the default
    // that `shows_` starts with.
    shows_.setDefault(AdKind::Rewarded, ShowScript::Rewarded());
}

MaxSim::~MaxSim() {
    // Scheduled callbacks capture a raw `this`, so they must not run once the object is gone.
    // `this` is also the owner key passed to each `schedule` call in this class; a new call with
    // another key would not be covered.
    context_->scheduler().cancel(this);
}

void MaxSim::setInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.setDefault(std::move(outcome));
}

void MaxSim::queueInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.push(std::move(outcome));
}

int MaxSim::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}
std::optional<bool> MaxSim::hasUserConsent() const {
    std::lock_guard lock(mutex_);
    return hasUserConsent_;
}
std::optional<bool> MaxSim::doNotSell() const {
    std::lock_guard lock(mutex_);
    return doNotSell_;
}
int MaxSim::mediationDebuggerShown() const {
    std::lock_guard lock(mutex_);
    return mediationDebugger_;
}
std::optional<bool> MaxSim::creativeDebuggerEnabled() const {
    std::lock_guard lock(mutex_);
    return creativeDebugger_;
}

MaxSim::UnitState MaxSim::unitState(AdKind kind, const std::string& adUnitId) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find({kind, adUnitId});
    // Looks up without inserting, so asking about a unit that was never loaded or shown answers
    // Idle and leaves `units_` unchanged.
    return it == units_.end() ? UnitState::Idle : it->second.state;
}

std::optional<MaxSim::AdViewRecord> MaxSim::adView(AdKind kind, const std::string& adUnitId) const {
    std::lock_guard lock(mutex_);
    auto it = views_.find({kind, adUnitId});
    // Empty only for a view that was never created. A destroyed one still has its entry, with
    // `destroyed` set, so a test can inspect it afterwards.
    if (it == views_.end()) return std::nullopt;
    return it->second.record;
}

std::vector<MaxSim::AdViewRecord> MaxSim::adViews() const {
    std::lock_guard lock(mutex_);
    std::vector<AdViewRecord> out;
    for (const auto& [key, view] : views_) out.push_back(view.record);
    return out;
}

void MaxSim::setHasUserConsent(bool consent) {
    context_->record(kService, "setHasUserConsent", Json{{"consent", consent}});
    std::lock_guard lock(mutex_);
    hasUserConsent_ = consent;
}

void MaxSim::setDoNotSell(bool doNotSell) {
    context_->record(kService, "setDoNotSell", Json{{"doNotSell", doNotSell}});
    std::lock_guard lock(mutex_);
    doNotSell_ = doNotSell;
}

void MaxSim::showMediationDebugger() {
    context_->record(kService, "showMediationDebugger");
    std::lock_guard lock(mutex_);
    ++mediationDebugger_;
}

void MaxSim::setCreativeDebuggerEnabled(bool enabled) {
    context_->record(kService, "setCreativeDebuggerEnabled", Json{{"enabled", enabled}});
    std::lock_guard lock(mutex_);
    creativeDebugger_ = enabled;
}

bool MaxSim::isInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void MaxSim::initializeSdk() {
    context_->record(kService, "initializeSdk");
    context_->logRequest(kService, "initializeSdk");
    InitOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        // Counts each call, including those that the check below turns away.
        ++initializeCalls_;
        // A second call while one is running or after success does not start another.
        if (initPending_ || initialized_) return;
        // Taken only after the check, so an ignored call does not use up a queued outcome.
        outcome = init_.take();
        initPending_ = true;
    }
    // Without a network the SDK cannot fetch its configuration: the start fails.
    if (!context_->online()) outcome = InitOutcome::Failure(outcome.delivery);
    const bool copyNow = outcome.delivery.mode == Delivery::Mode::Thread;
    context_->scheduler().schedule(this, outcome.delivery, [this, outcome, copyNow]() {
        max::SdkConfiguration config;
        config.countryCode = "US";
        {
            std::lock_guard lock(mutex_);
            // Cleared on success and failure alike. After a failure `initialized_` is still false,
            // so the program may call `initializeSdk` again and get the next outcome.
            initPending_ = false;
            if (outcome.kind == InitOutcome::Kind::Success) initialized_ = true;
            config.isSuccessfullyInitialized = initialized_;
        }
        return RaiseLater(OnSdkInitializedEvent, copyNow, config);
    });
}

// Kinds other than Rewarded and AppOpen share the interstitial events, so a new full-screen kind
// needs a case of its own here.
max::FullScreenEvents& MaxSim::EventsOf(AdKind kind) {
    switch (kind) {
        case AdKind::Rewarded:
            return Rewarded;
        case AdKind::AppOpen:
            return AppOpen;
        default:
            return Interstitial;
    }
}

max::AdViewEvents& MaxSim::ViewEventsOf(AdKind kind) {
    return kind == AdKind::MRec ? MRec : Banner;
}

// Builds the ad description that events carry. Network name and revenue come from the load
// outcome, with a fixed name when the script gives none; the remaining details are constants or
// echo the arguments. For a Paid step the caller overwrites `revenue` with the value of that step.
max::AdInfo MaxSim::Info(AdKind kind, const std::string& unit, const LoadOutcome& outcome,
                         const std::string& placement) const {
    max::AdInfo info;
    info.adUnitIdentifier = unit;
    info.adFormat = FormatOf(kind);
    info.networkName = outcome.networkName.empty() ? "AppLovin" : outcome.networkName;
    info.networkPlacement = unit;
    info.placement = placement;
    info.creativeIdentifier = "sim-creative";
    info.revenue = outcome.revenue;
    info.revenuePrecision = "exact";
    return info;
}

// ---------------------------------------------------------------- full-screen units

void MaxSim::Load(AdKind kind, const std::string& unit) {
    // A kind missing from this table makes `at` throw `std::out_of_range`, so `Load` accepts just
    // these three. `Show` has a table with the same keys.
    static const std::map<AdKind, const char*> methods{{AdKind::Interstitial, "loadInterstitial"},
                                                       {AdKind::Rewarded, "loadRewardedAd"},
                                                       {AdKind::AppOpen, "loadAppOpenAd"}};
    context_->record(kService, methods.at(kind), UnitJson(kind, unit));
    context_->logRequest(kService, methods.at(kind), unit);
    int epoch;
    LoadOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        Unit& u = units_[{kind, unit}];
        // The call has been recorded by now, but it raises no event and leaves the scripted
        // outcomes untouched. A full-screen unit goes Idle, Loading, Ready, Showing and back to
        // Idle, and a load may start only from Idle.
        if (u.state != UnitState::Idle) return;  // already loading, loaded or on screen
        if (!initialized_) {
            // A load before initialization still passes through Loading and fails on the next
            // frame, so the caller gets its failure event and not an error from the call. The
            // scripted outcome stays in place for a later load.
            outcome = LoadOutcome::Error(max::ErrorCode::Unspecified, "SDK not initialized", 0);
            outcome.delivery = Delivery::NextFrame();
        } else {
            // Taken before the network check, so an offline load uses up a queued outcome too.
            // `Offline` is handed that outcome together with the no-network error.
            outcome = loads_.take(kind, unit);
            if (!context_->online())
                outcome = LoadOutcome::Offline(outcome, max::ErrorCode::NoNetwork, kNoNetwork);
        }
        u.state = UnitState::Loading;
        // Numbers this load. The delivery and the steps of a later show compare against it to see
        // whether the unit has moved on to another load.
        epoch = ++u.epoch;
    }
    // The unit stays in Loading, so further loads of it return at the Idle check above without an
    // event.
    if (outcome.kind == LoadOutcome::Kind::Never) return;
    const bool copyNow = outcome.delivery.mode == Delivery::Mode::Thread;
    context_->scheduler().schedule(
        this, outcome.delivery, [this, kind, unit, epoch, outcome, copyNow]() -> std::function<void()> {
            auto& events = EventsOf(kind);
            {
                std::lock_guard lock(mutex_);
                Unit& u = units_[{kind, unit}];
                // An answer that no longer belongs to the current load changes nothing, and the
                // empty function means there is no event to raise.
                if (u.epoch != epoch || u.state != UnitState::Loading) return {};
                if (outcome.kind == LoadOutcome::Kind::Success) {
                    u.state = UnitState::Ready;
                    u.loaded = outcome;
                } else {
                    // A failed load goes back to Idle before its event is raised, so a handler
                    // that retries at once is not turned away as already loading.
                    u.state = UnitState::Idle;
                }
            }
            if (outcome.kind == LoadOutcome::Kind::Success)
                return RaiseLater(events.OnAdLoadedEvent, copyNow, unit, Info(kind, unit, outcome));
            return RaiseLater(events.OnAdLoadFailedEvent, copyNow, unit, LoadError(outcome));
        });
}

// Each query is recorded, as the program's polling is part of its behaviour. The answer is true
// only for a Ready unit of an initialized SDK; a unit that is on screen already counts as not
// ready.
bool MaxSim::Ready(AdKind kind, const std::string& unit, const char* method) {
    context_->record(kService, method, UnitJson(kind, unit));
    std::lock_guard lock(mutex_);
    auto it = units_.find({kind, unit});
    return initialized_ && it != units_.end() && it->second.state == UnitState::Ready;
}

void MaxSim::Show(AdKind kind, const std::string& unit, const std::string& placement,
                  const std::string& customData) {
    static const std::map<AdKind, const char*> methods{{AdKind::Interstitial, "showInterstitial"},
                                                       {AdKind::Rewarded, "showRewardedAd"},
                                                       {AdKind::AppOpen, "showAppOpenAd"}};
    Json args = UnitJson(kind, unit);
    args["placement"] = placement;
    args["customData"] = customData;
    context_->record(kService, methods.at(kind), args);
    context_->logRequest(kService, methods.at(kind), unit);

    std::optional<max::ErrorInfo> refusal;
    int epoch = 0;
    {
        std::lock_guard lock(mutex_);
        Unit& u = units_[{kind, unit}];
        // The order of the checks decides which error the caller sees: a unit that is not ready
        // reports that even when the device is offline or another ad is showing. None of the
        // refusals changes the state, so a Ready unit refused for the network or for another ad
        // can be shown later without a new load.
        if (!initialized_ || u.state != UnitState::Ready) {
            refusal = max::ErrorInfo{max::ErrorCode::FullscreenAdNotReady,
                                     "Attempting to show ad that is not ready", 0, "", ""};
        } else if (!context_->online()) {
            refusal = max::ErrorInfo{max::ErrorCode::AdDisplayFailed, kNoNetwork, 0, "", ""};
        } else if (fullscreenShowing_) {
            refusal = max::ErrorInfo{max::ErrorCode::FullscreenAdAlreadyShowing,
                                     "Attempting to show ad when another fullscreen ad is already showing", 0,
                                     "", ""};
        } else {
            u.state = UnitState::Showing;
            // One flag for all kinds and units: while an interstitial is up, a rewarded ad that is
            // Ready is refused. It is cleared when the Closed or FailedToShow step of the show is
            // played.
            fullscreenShowing_ = true;
            epoch = u.epoch;
        }
    }
    if (refusal) {
        // There may be no loaded ad behind a refused show, so the info is built from a default
        // outcome and carries only the unit, the placement and fixed values.
        const auto info = Info(kind, unit, LoadOutcome{}, placement);
        context_->scheduler().schedule(this, Delivery::NextFrame(), [this, kind, unit, info, refusal]() {
            return RaiseLater(EventsOf(kind).OnAdDisplayFailedEvent, false, unit, *refusal, info);
        });
        return;
    }
    // Past the refusals, so a refused show leaves the queued scripts for the next one that is
    // accepted.
    const ShowScript script = shows_.take(kind, unit);
    // Lets the ad be closed before its script ends. The callback plays the steps of
    // `ShowScript().closed()` under the same epoch, which returns the unit to Idle. It passes no
    // `show`, because `PlaySteps` drops steps tied to a show that the user closed, and these
    // closing steps must get through.
    auto show =
        NewScreenShow(kService, kind, unit, context_->scheduler().now().seconds(), script.steps,
                      [this, kind, unit, epoch, placement, mode = script.mode] {
                          PlaySteps(kind, unit, epoch, placement, ShowScript().closed().steps, mode, nullptr);
                      });
    PlaySteps(kind, unit, epoch, placement, script.steps, script.mode, show);
}

std::optional<ScreenAd> MaxSim::adOnScreen() const {
    return screen_.OnScreen();
}

bool MaxSim::closeAdOnScreen() {
    return screen_.CloseEarly();
}

// Schedules one callback for each group of steps, timed by `group.at`. All state changes of a
// group happen first, in step order, and its events are raised together afterwards. `show` is null
// when the steps come from an early close; the screen tracking is then skipped.
void MaxSim::PlaySteps(AdKind kind, const std::string& unit, int epoch, const std::string& placement,
                       const std::vector<ShowStep>& steps, Delivery::Mode mode,
                       const std::shared_ptr<ScreenShow>& show) {
    for (auto& group : GroupSteps(steps)) {
        const Delivery d = StepDelivery(mode, group.at);
        const bool copyNow = d.mode == Delivery::Mode::Thread;
        context_->scheduler().schedule(this, d, [this, kind, unit, epoch, placement, group, copyNow, show]() {
            // Once the user has closed the ad, what remains of the original script is dropped, so
            // its own Closed step does not raise a second hidden event.
            if (show && screen_.ClosedByUser(*show)) return std::function<void()>();
            auto& events = EventsOf(kind);
            LoadOutcome loaded;
            {
                std::lock_guard lock(mutex_);
                // Copied under the lock, so the infos can be built and the events prepared after
                // it is released.
                loaded = units_[{kind, unit}].loaded;
            }
            std::vector<std::function<void()>> calls;
            for (const auto& s : group.steps) {
                if (show && s.kind == ShowStep::Kind::Opened) screen_.Opened(show);
                if (show && (s.kind == ShowStep::Kind::Closed || s.kind == ShowStep::Kind::FailedToShow))
                    screen_.Ended(show);
                auto info = Info(kind, unit, loaded, placement);
                switch (s.kind) {
                    case ShowStep::Kind::Opened:
                        calls.push_back(RaiseLater(events.OnAdDisplayedEvent, copyNow, unit, info));
                        break;
                    case ShowStep::Kind::Impression:
                        break;  // MAX reports impressions as revenue
                    case ShowStep::Kind::Paid:
                        info.revenue = s.value;
                        calls.push_back(RaiseLater(events.OnAdRevenuePaidEvent, copyNow, unit, info));
                        break;
                    case ShowStep::Kind::Click:
                        calls.push_back(RaiseLater(events.OnAdClickedEvent, copyNow, unit, info));
                        break;
                    case ShowStep::Kind::Reward:
                        // A script may hold a Reward step for another kind; it is then passed over
                        // without an event.
                        if (kind == AdKind::Rewarded)
                            calls.push_back(RaiseLater(
                                Rewarded.OnAdReceivedRewardEvent, copyNow, unit,
                                max::Reward{s.rewardType, static_cast<int>(s.rewardAmount)}, info));
                        break;
                    case ShowStep::Kind::Closed:
                    case ShowStep::Kind::FailedToShow: {
                        {
                            std::lock_guard lock(mutex_);
                            Unit& u = units_[{kind, unit}];
                            // Frees the unit only if it is still showing the same load. If a
                            // script has FailedToShow and then Closed, the first sets Idle and
                            // clears the flag, and the second finds Idle and changes nothing.
                            // Without the epoch, a late step from load 1 could end the show of
                            // load 2.
                            if (u.epoch == epoch && u.state == UnitState::Showing) {
                                u.state = UnitState::Idle;
                                fullscreenShowing_ = false;
                            }
                        }
                        // By now the unit is Idle and the screen is free, so a handler of the
                        // hidden or failed event can load this unit again or show another ad
                        // straight away.
                        if (s.kind == ShowStep::Kind::Closed) {
                            calls.push_back(RaiseLater(events.OnAdHiddenEvent, copyNow, unit, info));
                        } else {
                            max::ErrorInfo e{s.errorCode.value_or(max::ErrorCode::AdDisplayFailed),
                                             s.errorMessage, 0, "", ""};
                            e.adLoadFailureInfo = "Ad display failed: " + s.errorMessage;
                            calls.push_back(
                                RaiseLater(events.OnAdDisplayFailedEvent, copyNow, unit, e, info));
                        }
                        break;
                    }
                }
            }
            // Runs after the whole group was applied. If Opened and Closed fall into one group,
            // the handler of the displayed event already finds the unit Idle, although the hidden
            // event has yet to be raised.
            return std::function<void()>([calls] {
                for (const auto& c : calls) c();
            });
        });
    }
}

// The public full-screen methods only fix the kind. `Ready` also needs the method name to record,
// whereas `Load` and `Show` find theirs in a table.
void MaxSim::loadInterstitial(const std::string& adUnitId) {
    Load(AdKind::Interstitial, adUnitId);
}
bool MaxSim::isInterstitialReady(const std::string& adUnitId) {
    return Ready(AdKind::Interstitial, adUnitId, "isInterstitialReady");
}
void MaxSim::showInterstitial(const std::string& adUnitId, const std::string& placement,
                              const std::string& customData) {
    Show(AdKind::Interstitial, adUnitId, placement, customData);
}
void MaxSim::loadRewardedAd(const std::string& adUnitId) {
    Load(AdKind::Rewarded, adUnitId);
}
bool MaxSim::isRewardedAdReady(const std::string& adUnitId) {
    return Ready(AdKind::Rewarded, adUnitId, "isRewardedAdReady");
}
void MaxSim::showRewardedAd(const std::string& adUnitId, const std::string& placement,
                            const std::string& customData) {
    Show(AdKind::Rewarded, adUnitId, placement, customData);
}
void MaxSim::loadAppOpenAd(const std::string& adUnitId) {
    Load(AdKind::AppOpen, adUnitId);
}
bool MaxSim::isAppOpenAdReady(const std::string& adUnitId) {
    return Ready(AdKind::AppOpen, adUnitId, "isAppOpenAdReady");
}
void MaxSim::showAppOpenAd(const std::string& adUnitId, const std::string& placement,
                           const std::string& customData) {
    Show(AdKind::AppOpen, adUnitId, placement, customData);
}

// ---------------------------------------------------------------- banner and MREC units

void MaxSim::CreateView(AdKind kind, const std::string& unit, const max::AdViewConfiguration& configuration) {
    Json args = UnitJson(kind, unit);
    args["position"] = max::AdViewPositionName(configuration.position);
    args["adaptive"] = configuration.isAdaptive;
    context_->record(kService, kind == AdKind::MRec ? "createMRec" : "createBanner", args);
    context_->logRequest(kService, kind == AdKind::MRec ? "createMRec" : "createBanner", unit);
    int epoch;
    // As with full-screen loads, the outcome is consumed even when the device is offline.
    LoadOutcome outcome = loads_.take(kind, unit);
    if (!context_->online()) outcome = LoadOutcome::Offline(outcome, max::ErrorCode::NoNetwork, kNoNetwork);
    {
        std::lock_guard lock(mutex_);
        View& v = views_[{kind, unit}];
        // Creating a unit again starts it afresh.
        v.record.kind = kind;
        v.record.adUnitId = unit;
        v.record.configuration = configuration;
        // The entry is reused, so the count runs on over destroys and new creations, while the
        // visible, loaded and destroyed flags start again.
        ++v.record.creates;
        v.record.visible = false;
        v.record.loaded = false;
        v.record.destroyed = false;
        // Separates this creation from earlier ones. Create, destroy and create again move the
        // epoch three times, so the load of the first creation no longer matches and is dropped,
        // although `destroyed` is false again.
        epoch = ++v.epoch;
    }
    // The view exists and can be made visible, but `loaded` stays false and no event comes.
    if (outcome.kind == LoadOutcome::Kind::Never) return;
    const bool copyNow = outcome.delivery.mode == Delivery::Mode::Thread;
    context_->scheduler().schedule(
        this, outcome.delivery, [this, kind, unit, epoch, outcome, copyNow]() -> std::function<void()> {
            auto& events = ViewEventsOf(kind);
            {
                std::lock_guard lock(mutex_);
                View& v = views_[{kind, unit}];
                // Both a destroyed view and one created again since then refuse this answer.
                if (v.epoch != epoch || v.record.destroyed) return {};
                if (outcome.kind == LoadOutcome::Kind::Success) {
                    v.record.loaded = true;
                    v.loadedWith = outcome;
                }
            }
            if (outcome.kind != LoadOutcome::Kind::Success)
                return RaiseLater(events.OnAdLoadFailedEvent, copyNow, unit, LoadError(outcome));
            // Steps scripted to follow the load are timed from its delivery, not from the
            // creation. A load delivered on a thread keeps them on a thread; other modes turn into
            // Frame. They carry the epoch, so destroying the view stops the ones still pending.
            PlayViewSteps(kind, unit, epoch, outcome.afterLoad,
                          copyNow ? Delivery::Mode::Thread : Delivery::Mode::Frame, 0);
            return RaiseLater(events.OnAdLoadedEvent, copyNow, unit, Info(kind, unit, outcome));
        });
}

// Changes only the flag: a view may be visible before it has loaded, and no event is raised. For a
// view that is unknown or destroyed the call is recorded and has no other effect.
void MaxSim::SetViewVisible(AdKind kind, const std::string& unit, bool visible, const char* method) {
    context_->record(kService, method, UnitJson(kind, unit));
    std::lock_guard lock(mutex_);
    auto it = views_.find({kind, unit});
    if (it != views_.end() && !it->second.record.destroyed) it->second.record.visible = visible;
}

void MaxSim::DestroyView(AdKind kind, const std::string& unit, const char* method) {
    context_->record(kService, method, UnitJson(kind, unit));
    std::lock_guard lock(mutex_);
    auto it = views_.find({kind, unit});
    if (it == views_.end()) return;
    // Marks the entry and does not erase it, so that `adView` can still report it. With the epoch
    // moved on, a pending load or scripted step of this creation is out of date.
    it->second.record.destroyed = true;
    it->second.record.visible = false;
    ++it->second.epoch;
}

void MaxSim::PlayViewSteps(AdKind kind, const std::string& unit, int epoch,
                           const std::vector<ShowStep>& steps, Delivery::Mode mode, double startDelay) {
    for (auto& group : GroupSteps(steps)) {
        // `startDelay` shifts the whole script: a group at 2 seconds with a start delay of 1 is
        // due after 3.
        const Delivery d = StepDelivery(mode, startDelay + group.at);
        const bool copyNow = d.mode == Delivery::Mode::Thread;
        context_->scheduler().schedule(
            this, d, [this, kind, unit, epoch, group, copyNow]() -> std::function<void()> {
                auto& events = ViewEventsOf(kind);
                LoadOutcome loaded;
                {
                    std::lock_guard lock(mutex_);
                    auto it = views_.find({kind, unit});
                    // Checked when the step is due, not when it is scheduled. Steps can thus be
                    // injected before the view is created, as long as it exists by the time they
                    // are played.
                    if (it == views_.end() || it->second.record.destroyed) return {};
                    if (epoch != 0 && it->second.epoch != epoch) return {};  // 0: injected, any creation
                    loaded = it->second.loadedWith;
                }
                std::vector<std::function<void()>> calls;
                for (const auto& s : group.steps) {
                    auto info = Info(kind, unit, loaded);
                    switch (s.kind) {
                        case ShowStep::Kind::Paid:
                            info.revenue = s.value;
                            calls.push_back(RaiseLater(events.OnAdRevenuePaidEvent, copyNow, unit, info));
                            break;
                        case ShowStep::Kind::Click:
                            calls.push_back(RaiseLater(events.OnAdClickedEvent, copyNow, unit, info));
                            break;
                        // The same step kinds mean something else for a view: Opened reports it
                        // expanded and Closed reports it collapsed. Neither touches `visible` or
                        // the epoch.
                        case ShowStep::Kind::Opened:
                            calls.push_back(RaiseLater(events.OnAdExpandedEvent, copyNow, unit, info));
                            break;
                        case ShowStep::Kind::Closed:
                            calls.push_back(RaiseLater(events.OnAdCollapsedEvent, copyNow, unit, info));
                            break;
                        // Impression, Reward and FailedToShow have no event here and are passed
                        // over.
                        default:
                            break;
                    }
                }
                return [calls] {
                    for (const auto& c : calls) c();
                };
            });
    }
}

void MaxSim::injectAdViewSteps(AdKind kind, const std::string& adUnitId, std::vector<ShowStep> steps,
                               Delivery::Mode mode) {
    // Epoch 0 makes the steps apply to whichever creation is alive when they are due, so they
    // survive a destroy followed by a new create.
    PlayViewSteps(kind, adUnitId, 0, steps, mode, 0);
}

void MaxSim::injectAdViewClick(AdKind kind, const std::string& adUnitId, Delivery delivery) {
    ShowStep s;
    s.kind = ShowStep::Kind::Click;
    // The delivery is taken apart: its seconds become the delay of a lone step and its mode is
    // passed on separately. A delivery of 2 seconds gives one click step with a delay of 2.
    s.delay = delivery.seconds;
    injectAdViewSteps(kind, adUnitId, {s}, delivery.mode);
}

void MaxSim::injectAdViewPaid(AdKind kind, const std::string& adUnitId, double revenue, Delivery delivery) {
    ShowStep s;
    s.kind = ShowStep::Kind::Paid;
    s.delay = delivery.seconds;
    // Replaces the revenue of the load in the info of this one event; the stored outcome keeps its
    // own.
    s.value = revenue;
    injectAdViewSteps(kind, adUnitId, {s}, delivery.mode);
}

// Banner and MREC methods share the code above and differ in the kind and the recorded name. The
// kind is part of the key in `views_`, so a banner and an MREC with the same ad unit id are
// separate views.
void MaxSim::createBanner(const std::string& adUnitId, const max::AdViewConfiguration& configuration) {
    CreateView(AdKind::Banner, adUnitId, configuration);
}
void MaxSim::showBanner(const std::string& adUnitId) {
    SetViewVisible(AdKind::Banner, adUnitId, true, "showBanner");
}
void MaxSim::hideBanner(const std::string& adUnitId) {
    SetViewVisible(AdKind::Banner, adUnitId, false, "hideBanner");
}
void MaxSim::destroyBanner(const std::string& adUnitId) {
    DestroyView(AdKind::Banner, adUnitId, "destroyBanner");
}
void MaxSim::createMRec(const std::string& adUnitId, const max::AdViewConfiguration& configuration) {
    CreateView(AdKind::MRec, adUnitId, configuration);
}
void MaxSim::showMRec(const std::string& adUnitId) {
    SetViewVisible(AdKind::MRec, adUnitId, true, "showMRec");
}
void MaxSim::hideMRec(const std::string& adUnitId) {
    SetViewVisible(AdKind::MRec, adUnitId, false, "hideMRec");
}
void MaxSim::destroyMRec(const std::string& adUnitId) {
    DestroyView(AdKind::MRec, adUnitId, "destroyMRec");
}

}  // namespace services::sim
