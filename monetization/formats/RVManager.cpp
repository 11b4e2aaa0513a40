/*
 * Loads rewarded ads from AdMob and MAX, shows one on request and turns the network events that
 * follow into a completion or failure callback. A show request records the callbacks in BeginShow,
 * then queues the real show call on the main thread dispatcher. Reward and close events just set
 * flags; Update reads them on later frames and settles the result through Decide and EndShow,
 * while a failed show settles at once. Network events reach the manager through gate_, so it must
 * exist before subscribing or loading. Closes and failed loads lead back to loadRewardedVideoAds,
 * directly or after a delay.
 */
#include "monetization/formats/RVManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/AdData.h"
#include "monetization/FirebaseManager.h"
#include "monetization/InvariantFormat.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/AdmobFullScreenAd.h"
#include "monetization/formats/NetworkClients.h"
#include "monetization/formats/NetworkEvents.h"
#include "monetization/formats/RetryBackOff.h"
#include "services/services.h"

namespace {

namespace admob = services::admob;
namespace max = services::max;
using AdStatus = FirebaseManager::AdStatus;
constexpr auto kFormat = FirebaseManager::AdFormats::RewardedVideo;
constexpr const char* kPlace = "RVManager";

void Log(const std::string& msg) {
    VardenixLog::log(kPlace, msg);
}
void Warn(const std::string& msg) {
    VardenixLog::logWarning(kPlace, msg);
}
constexpr auto& Str = InvariantFormat::Bool;  // "True" / "False"
// Passed to both the AdMob readiness check and the event wiring. The last two entries are
// addresses of Vardenix members, not their values, so this constant can be built before a
// placeholder has been chosen.
const AdmobAdWords kAdmobWords{kPlace,
                               "HandleRewardedAdOpening event received for Admob RV",
                               "HandleRewardedVideoAdImpressionRecorded event received",
                               "HandleRewardedVideoAdClicked event received",
                               "Admob RV expired, it will be reloaded.",
                               "Admob RV CanShowAd failed ",
                               kFormat,
                               &Vardenix::Placeholder_RV,
                               &Vardenix::RV_subPlaceholder};
// A network answer that may be missing: "null".
std::string OptionalBool(const std::optional<bool>& b) {
    return b ? Str(*b) : std::string("null");
}

}  // namespace

IRONVALE_COMPONENT(RVManager) {
    type.Operation("loadRewardedVideoAds", &RVManager::loadRewardedVideoAds);
}

// ---------------------------------------------------------------- life cycle

void RVManager::Awake() {
    // Must run before SubscribeMax and before an AdMob load, because both copy gate_ into their
    // handlers and call Run on that copy later.
    gate_ = Gate::Create(this);
}

void RVManager::Start() {
    SubscribeMax();
}

void RVManager::OnDestroy() {
    // Each stored closure removes one MAX handler. Clearing the list afterwards releases the
    // client references those closures hold.
    for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
}

// Without a MAX client at this moment nothing is subscribed, and Start is the one place that calls
// this. Handlers capture the gate rather than this, and copy the event data they need so the inner
// action does not depend on the caller's reference staying alive.
void RVManager::SubscribeMax() {
    maxClient_ = MaxClient();
    if (!maxClient_) return;
    auto& events = maxClient_->Rewarded;
    // The closure keeps a reference to an event that lives inside the client, so it also holds the
    // client's shared pointer. Without keep, the reference could dangle by the time OnDestroy
    // unsubscribes.
    auto add = [this](auto& event, auto handler) {
        const int id = event.subscribe(std::move(handler));
        unsubscribe_.push_back([&event, id, keep = maxClient_] { event.unsubscribe(id); });
    };
    auto g = gate_;
    add(events.OnAdLoadedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](RVManager& m) { m.OnMaxLoaded(info); });
    });
    add(events.OnAdLoadFailedEvent, [g](const std::string&, const max::ErrorInfo& error) {
        g->Run([error](RVManager& m) { m.OnMaxLoadFailed(error); });
    });
    add(events.OnAdDisplayedEvent,
        [g](const std::string&, const max::AdInfo&) { g->Run([](RVManager& m) { m.OnMaxDisplayed(); }); });
    add(events.OnAdHiddenEvent,
        [g](const std::string&, const max::AdInfo&) { g->Run([](RVManager& m) { m.OnMaxHidden(); }); });
    add(events.OnAdDisplayFailedEvent,
        [g](const std::string&, const max::ErrorInfo& error, const max::AdInfo&) {
            g->Run([error](RVManager& m) { m.OnMaxDisplayFailed(error); });
        });
    add(events.OnAdReceivedRewardEvent, [g](const std::string&, const max::Reward&, const max::AdInfo&) {
        g->Run([](RVManager& m) { m.OnMaxReward(); });
    });
    add(events.OnAdRevenuePaidEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](RVManager& m) { m.OnMaxPaid(info); });
    });
    add(events.OnAdClickedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](RVManager& m) { m.OnMaxClicked(info); });
    });
}

// Settles a closed show. For a close at frame 100 and 5,000,000 microseconds, frame 100 is
// skipped; at 5,016,000 the elapsed time is 0.016 s and it keeps waiting; at 6,100,000 it is 1.1 s
// and the show counts as not completed. The reward flag is tested before the time, so a reward
// already recorded wins even when this check runs after the grace period.
void RVManager::Update() {
    if (!rewardedVideoAdClosed || !showOpen_) return;
    // Delivered on a later frame than the close event.
    if (engine().time().frameCount() <= closedFrame_) return;
    if (rewardedVideoAdisCompleted) {
        Decide(true);
        return;
    }
    // The reward may follow the close; wait for it a little before calling the show skipped.
    const double sinceClose = static_cast<double>(engine().time().realMicros() - closedRealMicros_) * 1e-6;
    if (sinceClose < kRewardGraceSeconds) return;
    Decide(false);
}

// ---------------------------------------------------------------- the outcome of a show

void RVManager::BeginShow(Network network, std::function<void()> rewardedAdCompleted,
                          std::function<void()> rewardedFailedCallback) {
    // The old show must be settled before the fields below are overwritten, otherwise its failure
    // would run the new request's callback and the old caller would hear nothing.
    if (showOpen_) {
        Warn("The previous rewarded show never closed; it counts as not completed.");
        Decide(false);
    }
    // A new number makes rewards of earlier shows stale. If show 4 is replaced by show 5, a late
    // reward carrying 4 no longer matches showId_ and RewardEarned drops it.
    ++showId_;
    showOpen_ = true;
    showNetwork_ = network;
    rewardedVideoAdisCompleted = false;
    rewardedVideoAdClosed = false;
    rewardedVideoAdCallbackAction = std::move(rewardedAdCompleted);
    showFailedCallback_ = std::move(rewardedFailedCallback);
}

// Records the reward without running a callback. Completion waits for the close, so the caller's
// action does not run while the ad is still reported as open. A reward that comes between the
// close and the decision still passes this check, because showOpen_ stays true until EndShow.
void RVManager::RewardEarned(uint64_t show) {
    if (show != showId_ || !showOpen_) {
        Log("Reward for a rewarded show already decided is ignored.");
        return;
    }
    rewardedVideoAdisCompleted = true;
}

// The second condition keeps a repeated close event from restarting the grace period. Events from
// a network other than the one showing are ignored.
void RVManager::ShowClosed(Network network) {
    if (!Undecided(network) || rewardedVideoAdClosed) return;
    rewardedVideoAdClosed = true;
    closedFrame_ = engine().time().frameCount();
    closedRealMicros_ = engine().time().realMicros();
}

// Settles immediately, without the frame delay or the grace period of a close. Once it has run,
// Undecided is false, so a second failure report for the same show has no effect.
void RVManager::ShowFailed(Network network) {
    if (!Undecided(network)) return;
    EndShow(false);
}

// Takes the outcome from Update, or from BeginShow when an earlier show is still open. The
// completion log depends on EndShow's result, so it is not written when there was no completion
// callback.
void RVManager::Decide(bool completed) {
    if (!completed || !rewardedVideoAdCallbackAction)
        Warn("Rewarded Video Ad is not completed or callback is Null.");
    if (EndShow(completed)) Log("Rewarded Video Ad is completed with CALLBACK.");
}

// State is reset and the callback moved to a local before it is called, because the callback may
// request another show. Resetting afterwards would wipe out what that new request had stored.
bool RVManager::EndShow(bool completed) {
    showOpen_ = false;
    rewardedVideoAdisCompleted = false;
    rewardedVideoAdClosed = false;
    std::function<void()> callback =
        std::move(completed ? rewardedVideoAdCallbackAction : showFailedCallback_);
    // A moved-from std::function has an unspecified state, so both members are emptied explicitly.
    // This also releases whatever the callback that was not chosen had captured.
    rewardedVideoAdCallbackAction = nullptr;
    showFailedCallback_ = nullptr;
    if (!callback) return false;
    // A std::exception from game code is logged here and does not change the outcome, so the
    // return value still reports completion.
    try {
        callback();
    } catch (const std::exception& e) {
        Warn(std::string("Rewarded callback failed: ") + e.what());
    }
    return completed;
}

// ---------------------------------------------------------------- loading

void RVManager::loadRewardedVideoAds() {
    // Both networks are handled in one call, and each is skipped while it is loading or already
    // has an ad. Repeated calls are therefore harmless, and a retry started for one network can
    // also refill the other.
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    if (v->ShowInterInsteadOfRV) {
        Log("Not Loading Rewarded Ads because Interestitials are to be Shown instead of Rewarded Ads.");
        return;
    }
    if (FirebaseManager::Instance().isQualityPoor()) return;
    auto& reader = PlaceholderReader::Instance();
    Log("Loading Rewarded Ads.");
    Log("AreEVAdmob " + Str(reader.areRewardedAdmob) + " isAdmobAvailable: " + Str(!isAdmobRVAvailable) +
        " isAdmobRVLoading: " + Str(!isAdmobRVLoading));
    auto& reports = AdReports::Current();
    // Readiness is asked through IsAdmobRVReady rather than the flag alone, so the age of the held
    // ad counts too.
    if (reader.areRewardedAdmob && !isAdmobRVLoading && !IsAdmobRVReady()) {
        reports.logAdmobData(AdStatus::AdRequest, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                             std::nullopt, false, true);
        loadAdmobRewardedAds();
        Log("Loading Admob Rewarded Ads.");
    }
    auto maxClient = MaxClient();
    if (reader.areRewardedMax && !isMaxRVAvailable && !isMaxRVLoading && maxClient) {
        reports.logMaxAdData(AdStatus::AdRequest, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                             std::nullopt);
        // Marked before the call: a client may answer inside it.
        isMaxRVLoading = true;
        maxClient->loadRewardedAd(v->MaxRewardedVideoUnitID);
        Log("Loading Max Rewarded Ads.");
    }
    if (!reader.areRewardedMax && !reader.areRewardedAdmob)
        Warn("Rewarded Ads are Disabled: No Rewarded Ads will be Loaded or Displayed.");
}

// Has its own loading check because it is public and can be called without going through
// loadRewardedVideoAds. The empty ID check comes before the discard, so a missing ID leaves the
// current ad and flags untouched.
void RVManager::loadAdmobRewardedAds() {
    if (isAdmobRVLoading) {
        Log("Admob RV is already loading.");
        return;
    }
    Vardenix* v = Vardenix::Instance();
    auto client = AdmobClient();
    if (!v || !client) return;
    if (v->AdmobRVideoID.empty()) {
        Warn("Admob RV ID is empty, skipping load.");
        return;
    }
    // The held ad is given up before the request, so the manager keeps at most one AdMob ad. A
    // show queued earlier then finds a null pointer in ShowAdmobNow and ends as failed.
    DiscardAdmobRV();
    isAdmobRVLoading = true;
    admob::AdRequest request;
    // The "npa" extra set to "1" asks AdMob for non-personalised ads.
    if (v->UserTypeChild) request.extras["npa"] = "1";
    auto g = gate_;
    client->loadRewardedAd(
        v->AdmobRVideoID, request,
        [g](std::shared_ptr<admob::RewardedAd> ad, const std::optional<admob::AdError>& error) {
            g->Run([ad, error](RVManager& m) { m.OnAdmobLoaded(ad, error); });
        });
}

// Clears the loading flag on both paths, since a later load would otherwise be refused. A null ad
// without an error is treated as a failure with its own message.
void RVManager::OnAdmobLoaded(std::shared_ptr<admob::RewardedAd> ad,
                              const std::optional<admob::AdError>& error) {
    isAdmobRVLoading = false;
    Log("Loading Admob RewardedVideoAd");
    if (error || !ad) {
        const std::string message = error ? error->message : "Ad is null";
        Warn("HandleRewardedAdFailedToLoad event received with message: " + message);
        if (Vardenix* v = Vardenix::Instance()) v->AdFailedReason = CleanAdError(message);
        isAdmobRVAvailable = false;
        ScheduleAdmobRVRetry("load failed");
        return;
    }
    // Success ends the current retry series and stamps the time from which the expiry in
    // IsAdmobRVReady is measured. With a limit of 55 minutes, an ad loaded at 10:00 UTC reaches it
    // at 10:55.
    rewardedVideoAd = ad;
    admobRVRetryAttempt = 0;
    admobRVLoadTime = engine().wallClock().UtcNow();
    isAdmobRVAvailable = true;
    Log("HandleRewardedVideoAdLoaded event received with Network Admob.");

    // The closed and failed handlers receive a weak pointer, so they can tell which ad is
    // reporting without owning it.
    AdmobFullScreenAd::Wire(ad, gate_, kAdmobWords, &RVManager::OnAdmobClosed, &RVManager::OnAdmobShowFailed,
                            &RVManager::OnAdmobPaid);
}

bool RVManager::IsAdmobRVReady() {
    return AdmobFullScreenAd::Ready(rewardedVideoAd, isAdmobRVAvailable, admobRVLoadTime,
                                    engine().wallClock().UtcNow(), AdmobAdExpiryMinutes, kAdmobWords);
}

std::optional<bool> RVManager::AdmobCanShowAnswer() const {
    return AdmobFullScreenAd::CanShowAnswer(rewardedVideoAd.get());
}

void RVManager::DiscardAdmobRV() {
    AdmobFullScreenAd::Discard(rewardedVideoAd, isAdmobRVAvailable);
}

// Takes the placeholder as a plain number and casts it without a range check. A value for which
// the lookup finds no record is answered with false.
bool RVManager::isRewardedVideoAvailable(int placeholder, bool loadNew) {
    return isRewardedVideoAdAvailable(static_cast<VardenixPlaceholders>(placeholder), loadNew);
}

// Answers for the network named in the placeholder record; a MAX placeholder gives false even if
// an AdMob ad could serve as fail-over. Any network other than AdMob is treated as MAX. When
// loadNewRV is set, a negative answer also starts a load, but the result still describes the
// moment of the call.
bool RVManager::isRewardedVideoAdAvailable(VardenixPlaceholders placeholder, bool loadNewRV) {
    Placeholder* record = PlaceholderReader::Instance().getPlceHolderObj(placeholder);
    if (!record) {
        Warn("RV Json Object is Null. Check JSON");
        return false;
    }
    if (!record->RV.Enabled) {
        Warn("RV are Disabled from Json for Placeholder: " + std::string(PlaceholderName(placeholder)));
        return false;
    }
    if (record->RV.Network != kNetworkAdmob) {
        Vardenix* v = Vardenix::Instance();
        auto client = MaxClient();
        const bool ready = v && client && client->isRewardedAdReady(v->MaxRewardedVideoUnitID);
        if (!ready && loadNewRV) loadRewardedVideoAds();
        return ready;
    }
    if (IsAdmobRVReady()) return true;
    if (loadNewRV) loadRewardedVideoAds();
    Warn("Admob RewardedAd is Null");
    return false;
}

// ---------------------------------------------------------------- showing

bool RVManager::showRewardedVideoAds(std::function<void()> rewardedAdCompleted,
                                     std::function<void()> rewardedFailedCallback) {
    // The first four exits, up to the disabled placeholder, return false without running the
    // failure callback. Later exits that return false do run it if one was given, so a caller
    // should not handle a false result and the callback as the same event.
    Vardenix* v = Vardenix::Instance();
    if (!v) return false;
    if (!v->AdsSDKInitialized) {
        Log("SDK is not Initialized. Make sure you have called init function.");
        return false;
    }
    Placeholder* record = PlaceholderReader::Instance().getPlceHolderObj(v->Placeholder_RV);
    if (!record) {
        Warn("RV Json Object is Null. Check JSON");
        return false;
    }
    if (!record->RV.Enabled) {
        Log("RV are Disabled from Json for Placeholder: " + std::string(PlaceholderName(v->Placeholder_RV)));
        return false;
    }
    auto& reports = AdReports::Current();
    // Shared by the AdMob placeholder and the MAX fail-over. BeginShow comes before Queue so that
    // a failed queue can report through ShowFailed, and the show number is read after BeginShow
    // because that call increments it.
    auto showAdmob = [this, v](std::function<void()> completed, std::function<void()> failed) {
        v->pauseOpenAdsTemporarily();
        BeginShow(Network::Admob, std::move(completed), std::move(failed));
        const uint64_t show = showId_;
        if (Queue([show](RVManager& m) { m.ShowAdmobNow(show); })) return true;
        ShowFailed(Network::Admob);
        return false;
    };
    if (record->RV.Network == kNetworkAdmob) {
        if (IsAdmobRVReady()) {
            reports.LogAdShowRequestedData(kFormat, v->Placeholder_RV, v->RV_subPlaceholder, "Admob");
            return showAdmob(std::move(rewardedAdCompleted), std::move(rewardedFailedCallback));
        }
        if (rewardedFailedCallback) rewardedFailedCallback();
        const std::optional<bool> canShow = AdmobCanShowAnswer();
        Warn("Admob RV Ad Failed to Show with issues isAdmobInterNull=" + Str(!rewardedVideoAd) +
             " AND AdmobCanShow = " + OptionalBool(canShow) + " And Admob Availbility is " +
             Str(isAdmobRVAvailable));
        // The last two arguments say whether the ad is null and whether it can be shown. When the
        // SDK gives no answer, the report uses true, while the log line above prints "null".
        reports.logAdmobData(AdStatus::AdFailedToShowIsNull, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                             std::nullopt, !rewardedVideoAd, canShow.value_or(true));
        loadRewardedVideoAds();
        return false;
    }
    auto maxClient = MaxClient();
    // The client is asked directly instead of using isMaxRVAvailable, which merely mirrors past
    // events and serves to limit loading.
    if (maxClient && maxClient->isRewardedAdReady(v->MaxRewardedVideoUnitID)) {
        v->pauseOpenAdsTemporarily();
        reports.LogAdShowRequestedData(kFormat, v->Placeholder_RV, v->RV_subPlaceholder, "Max");
        BeginShow(Network::Max, std::move(rewardedAdCompleted), std::move(rewardedFailedCallback));
        if (Queue([](RVManager& m) { m.ShowMaxNow(); })) return true;
        ShowFailed(Network::Max);
        return false;
    }
    Warn("Max RV Failed to Show.");
    if (!v->ShowAdmobOnMaxFailOver) {
        reports.logMaxAdData(AdStatus::AdFailedToShowIsNull, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                             std::nullopt);
        if (rewardedFailedCallback) rewardedFailedCallback();
        loadRewardedVideoAds();
        return false;
    }
    Log("Trying to Show Admob RV on Max RV Fail where rewardedVideoAd null value is " +
        Str(!rewardedVideoAd) + " and  AdmobRVCanShow Value is " + OptionalBool(AdmobCanShowAnswer()) +
        " and AdmobRVAd Availability is " + Str(isAdmobRVAvailable));
    // The show is registered under AdMob although the placeholder names MAX. Undecided compares
    // networks, so registering it as MAX would make the AdMob close and failure events be ignored.
    if (IsAdmobRVReady()) return showAdmob(std::move(rewardedAdCompleted), std::move(rewardedFailedCallback));
    Warn("Admob RV Failed to Show on Max RV Fail");
    if (rewardedFailedCallback) rewardedFailedCallback();
    reports.logAdmobData(AdStatus::AdFailedToShowIsNull, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                         std::nullopt, !rewardedVideoAd, AdmobCanShowAnswer().value_or(true));
    loadRewardedVideoAds();
    return false;
}

// True means the action was handed to a dispatcher, not that an ad appeared. The dispatcher is
// checked first because Execute's result is not used here.
bool RVManager::Queue(std::function<void(RVManager&)> show) {
    const bool queued = MainThreadDispatcher::Instance() != nullptr;
    // Without a dispatcher this logs its error and drops the show.
    MainThreadDispatcher::Execute(Guard(this, std::move(show)));
    return queued;
}

// Runs after the request has returned, so the ad is checked again. If it is gone, the failure
// callback runs even though showRewardedVideoAds already returned true.
void RVManager::ShowAdmobNow(uint64_t show) {
    if (!rewardedVideoAd) {
        Warn("Admob RV was discarded before it could be shown.");
        if (Vardenix* v = Vardenix::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused(8);
        ShowFailed(Network::Admob);
        return;
    }
    // The reward callback names its show, so a late reward cannot complete another one.
    auto g = gate_;
    rewardedVideoAd->show(
        [g, show](const admob::Reward&) { g->Run([show](RVManager& m) { m.RewardEarned(show); }); });
}

// No show number is passed along: MAX reports through handlers subscribed once in SubscribeMax,
// and OnMaxReward matches them by network.
void RVManager::ShowMaxNow() {
    Vardenix* v = Vardenix::Instance();
    auto client = MaxClient();
    if (v && client) client->showRewardedAd(v->MaxRewardedVideoUnitID, "", "");
}

// Called from the two close handlers, so a show that fails to appear leaves lastAdShownTime
// unchanged.
void RVManager::ResetAdTimer() {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    if (v->ResetAdTimerOnRV)
        v->lastAdShownTime = engine().wallClock().UtcNow();
    else
        Log("Not Reseting Ad Timer on Rewarded Ads");
}

// ---------------------------------------------------------------- AdMob events

void RVManager::OnAdmobClosed(const std::weak_ptr<admob::RewardedAd>& ad) {
    Log("HandleRewardedVideoAdClosed event received for Admob RV");
    ResetAdTimer();
    // The held ad is dropped only if it is the one that closed; a newer ad may already have taken
    // its place. This must precede the load below, which skips AdMob while the held ad still
    // counts as ready.
    if (auto held = ad.lock(); held && held == rewardedVideoAd) DiscardAdmobRV();
    Vardenix* v = Vardenix::Instance();
    if (v) v->AdShowingAtTheMoment = false;
    ShowClosed(Network::Admob);
    if (v) v->enableOpenAdsWhichWereTemporarilyPaused(8);
    loadRewardedVideoAds();
}

// Settles the show right away and goes through the delayed retry instead of loading at once, so an
// ad that keeps failing does not cause a tight load and show loop.
void RVManager::OnAdmobShowFailed(const std::weak_ptr<admob::RewardedAd>& ad,
                                  const std::optional<admob::AdError>& error) {
    const std::optional<std::string> message =
        error ? std::optional<std::string>(error->message) : std::nullopt;
    Warn("HandleRewardedAdFailedToShow event received with message: " + message.value_or("N.A"));
    Vardenix* v = Vardenix::Instance();
    if (v) v->AdFailedReason = CleanAdError(message);
    if (auto held = ad.lock(); held && held == rewardedVideoAd) DiscardAdmobRV();
    if (v) {
        v->AdShowingAtTheMoment = false;
        v->enableOpenAdsWhichWereTemporarilyPaused(8);
    }
    ShowFailed(Network::Admob);
    ScheduleAdmobRVRetry("show failed");
}

void RVManager::OnAdmobPaid(const admob::AdValue& value) {
    Log("Admob Ad Paid.");
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // Revenue only: the on-screen flag follows the open and close events, and a paid event may come
    // after the close.
    const AdmobPaidValue paid = ToPaidValue(value);
    AdReports::Current().logAdmobData(AdStatus::AdPaid, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                                      paid, false, true);
    AdReports::Current().trackAdmobRevenue(paid, kFormat);
}

// Load and show failures share one counter and one pending retry; a failure that arrives while a
// retry is waiting is not counted. Attempts 1 to 10 each schedule a load. The 11th logs the pause
// and resets the counter, so a failure after the next load request starts again at 1.
void RVManager::ScheduleAdmobRVRetry(const std::string& reason) {
    if (CR_AdmobRVRetry.IsRunning()) return;
    const int n = ++admobRVRetryAttempt;
    if (n > maxRetryAttempts) {
        Warn("Admob RV failed " + std::to_string(maxRetryAttempts) + " times in a row (" + reason +
             "). Pausing retries until the next load request.");
        admobRVRetryAttempt = 0;
        return;
    }
    const double delay = RetryBackOffSeconds(n);
    Log("Admob RV retry " + std::to_string(n) + "/" + std::to_string(maxRetryAttempts) + " in " +
        InvariantFormat::General(delay) + "s (" + reason + ").");
    CR_AdmobRVRetry = StartCoroutine(AdmobRVRetryAfter(delay));
}

engine::Routine RVManager::AdmobRVRetryAfter(double delay) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delay));
    // The handle is cleared before loading so that a failure reported during the call does not
    // find a retry still running and skip scheduling the next one.
    CR_AdmobRVRetry = {};
    loadRewardedVideoAds();
}

// ---------------------------------------------------------------- MAX events

void RVManager::OnMaxLoaded(const max::AdInfo& info) {
    Log("HandleRewardedVideoAdLoaded event received with Network:" + info.networkName);
    isMaxRVLoading = false;
    isMaxRVAvailable = true;
    retryAttempt = 0;
}

// Both flags are cleared before the retry is set up, because the delayed load skips MAX while
// either of them is true.
void RVManager::OnMaxLoadFailed(const max::ErrorInfo& error) {
    Log("HandleRewardedAdFailedToLoad event received");
    isMaxRVAvailable = false;
    isMaxRVLoading = false;
    if (Vardenix* v = Vardenix::Instance()) v->AdFailedReason = CleanAdError(error.message);
    MaxRetry();
}

// A displayed ad is used up, so availability ends here and not at the close. The on-screen flag
// set here is cleared by the hidden or display-failed handler.
void RVManager::OnMaxDisplayed() {
    isMaxRVAvailable = false;
    if (Vardenix* v = Vardenix::Instance()) v->AdShowingAtTheMoment = true;
}

// Availability is cleared before the load, which would otherwise skip MAX. ShowClosed just notes
// the time, so loading first does not delay or change the outcome.
void RVManager::OnMaxHidden() {
    Log("HandleRewardedVideoAdClosed event received");
    isMaxRVAvailable = false;
    ResetAdTimer();
    loadRewardedVideoAds();
    Vardenix* v = Vardenix::Instance();
    if (v) v->AdShowingAtTheMoment = false;
    // A close is not a reward: only the reward event completes the show.
    ShowClosed(Network::Max);
    if (v) v->enableOpenAdsWhichWereTemporarilyPaused(8);
}

void RVManager::OnMaxDisplayFailed(const max::ErrorInfo& error) {
    isMaxRVLoading = false;
    isMaxRVAvailable = false;
    Vardenix* v = Vardenix::Instance();
    if (v) {
        v->enableOpenAdsWhichWereTemporarilyPaused(8);
        v->AdFailedReason = CleanAdError(error.message);
        v->AdShowingAtTheMoment = false;
    }
    Log("OnRewardedAdFailedToDisplayEvent");
    ShowFailed(Network::Max);
}

// The MAX reward event carries no show number, so it is credited to the open show if that show
// runs on MAX. The check here keeps a MAX reward from completing an AdMob show.
void RVManager::OnMaxReward() {
    if (!Undecided(Network::Max)) {
        Log("Reward for a rewarded show already decided is ignored.");
        return;
    }
    RewardEarned(showId_);
}

void RVManager::OnMaxClicked(const max::AdInfo& info) {
    if (Vardenix* v = Vardenix::Instance())
        AdReports::Current().logMaxAdData(AdStatus::AdClick, kFormat, v->Placeholder_RV, v->RV_subPlaceholder,
                                          ToAdInfo(info));
}

// When the impression cannot be logged, its data is handed to Vardenix's buffer, marked as a MAX
// impression. Revenue tracking and the paid report follow in both cases, so they do not depend on
// the impression log succeeding.
void RVManager::OnMaxPaid(const max::AdInfo& info) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    auto& reports = AdReports::Current();
    const MaxAdInfo adInfo = ToAdInfo(info);
    if (reports.logMaxAdImpression(adInfo)) {
        Log("ad_impression Logged for Max Rewarded to Firebase");
        VardenixLog::logHiddenWarnings(kPlace, "MAX ON PAID REV " + InvariantFormat::Shortest(info.revenue));
    } else {
        Warn("ISSUES IN FIREBASE SDK While Logging ad_impression for Max RV. Needs Investigation.");
        AdData held(AdStatus::AdPaid, kFormat, v->Placeholder_RV, v->RV_subPlaceholder, std::nullopt, adInfo);
        held.network = "Max";
        held.MaxImpression = true;
        v->setBufferDataObjs(std::move(held));
    }
    // Revenue only; a rewarded paid event leaves the ad timer alone.
    reports.trackMaxRevenue(adInfo, kFormat);
    reports.logMaxAdData(AdStatus::AdPaid, kFormat, v->Placeholder_RV, v->RV_subPlaceholder, adInfo);
}

// Attempts 1 to 10 schedule a delayed load and later ones just warn. Unlike the AdMob counter,
// this one is not reset at the limit; a successful load in OnMaxLoaded sets it back to 0.
void RVManager::MaxRetry() {
    const int n = ++retryAttempt;
    if (n > maxRetryAttempts) {
        Warn("Max Rewarded Ad permanently failed to load after " + std::to_string(maxRetryAttempts) +
             " attempts. Will retry again on next explicit load call (e.g. app foreground/session change).");
        return;
    }
    retryDelay = RetryBackOffSeconds(n);
    StartCoroutine(MaxRetryAfter(retryDelay));
}

// Keeps no handle, so several waits may overlap. That does not produce parallel MAX requests,
// because loadRewardedVideoAds checks isMaxRVLoading.
engine::Routine RVManager::MaxRetryAfter(double delay) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delay));
    loadRewardedVideoAds();
}
