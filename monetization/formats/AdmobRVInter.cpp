/*
 * Runs rewarded interstitials as a small state machine driven by Update. A load comes back through
 * the gate to OnLoaded, which stores the ad and attaches its handlers; a show request opens a show
 * and queues ShowNow on the main-thread dispatcher. Reward, close and failure events set flags or
 * call Decide, which ends the show and queues its outcome. Update delivers outcomes and then
 * starts the loads flagged meanwhile. The show id ties a reward to its show, and the weak pointer
 * to the shown ad does the same for a close or a failure.
 */
#include "monetization/formats/AdmobRVInter.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/NetworkClients.h"
#include "monetization/formats/NetworkEvents.h"
#include "monetization/formats/RVManager.h"
#include "services/services.h"

namespace {

namespace admob = services::admob;
using AdStatus = FirebaseManager::AdStatus;
constexpr auto kFormat = FirebaseManager::AdFormats::RewardedInterestitial;
constexpr const char* kPlace = "AdmobRvInter";
constexpr const char* kIdsPlace = "RVInter";

void Log(const std::string& msg) {
    VardenixLog::log(kPlace, msg);
}
void Warn(const std::string& msg) {
    VardenixLog::logWarning(kPlace, msg);
}

// Lifts the pause that showAdmobRVInter puts on app-open ads. A close, a failed show and a show
// whose ad has vanished all have to come through here, or the pause would outlive the show.
void EnableOpenAdsLater() {
    if (Vardenix* v = Vardenix::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused(8);
}

// A standard exception from a caller's callback stops here, so that Update can still deliver the
// remaining outcomes and start a pending load. An empty callback is skipped.
void Run(const std::function<void()>& callback, const char* which) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Warn(std::string("Rewarded interstitial ") + which + " callback failed: " + e.what());
    }
}

}  // namespace

IRONVALE_COMPONENT(AdmobRVInter) {
    type.Operation("loadAdmobRVInter", &AdmobRVInter::loadAdmobRVInter);
}

void AdmobRVInter::Awake() {
    // Loading is refused until the gate exists. The network callbacks capture the gate instead of
    // the component, so an answer that arrives after the component is gone finds nothing to run
    // on.
    gate_ = Gate::Create(this);
}

// ---------------------------------------------------------------- per frame

void AdmobRVInter::Update() {
    if (closedWithoutReward_ && showOpen_) {
        // The reward may follow the close; it gets the same grace as a rewarded video's.
        const double sinceClose =
            static_cast<double>(engine().time().realMicros() - closedRealMicros_) * 1e-6;
        // Tested before the elapsed time, so a reward that has arrived still counts when the grace
        // runs out in the same frame.
        if (adRewarded)
            Decide(true);
        else if (sinceClose >= RVManager::kRewardGraceSeconds)
            Decide(false);
    }
    // Outcomes reach the caller in a frame after they were decided, in the order decided.
    const int64_t frame = engine().time().frameCount();
    // An outcome decided in frame 100 is delivered in frame 101 at the earliest, even when the
    // block above decided it. Outcomes are appended in frame order, so looking at the front is
    // enough.
    while (!outcomes_.empty() && outcomes_.front().frame < frame) {
        // Taken off the queue before the callback runs, because the callback may ask for another
        // show and so append to this same queue.
        Outcome outcome = std::move(outcomes_.front());
        outcomes_.pop_front();
        Run(outcome.callback, outcome.completed ? "completion" : "failure");
    }
    // Both flags are recomputed from what is still queued: they drop once the last outcome of
    // their kind is delivered, and stay up for one that a callback has just added.
    adCompleted =
        std::any_of(outcomes_.begin(), outcomes_.end(), [](const Outcome& o) { return o.completed; });
    adFailed = std::any_of(outcomes_.begin(), outcomes_.end(), [](const Outcome& o) { return !o.completed; });
    // Set by a refused or failed show; this path waits out the back-off. The flag is cleared
    // before the call, so a request raised during it is kept for the next frame.
    if (invokeLoadCall) {
        invokeLoadCall = false;
        invokeLoadAd();
    }
    // Set by a close or an expired ad; this path loads at once, without the back-off.
    if (reloadNow) {
        reloadNow = false;
        loadAdmobRVInter();
    }
}

// Clearing showOpen_ is what limits a show to one outcome: later rewards, closes and failures test
// it and do nothing more to the show. It may also be called with no show open, which is how a
// request that found no ad gets its failure callback.
void AdmobRVInter::Decide(bool completed) {
    showOpen_ = false;
    closedWithoutReward_ = false;
    adRewarded = false;
    (completed ? adCompleted : adFailed) = true;
    // The callbacks of the request decided now, whatever a later request stores in their place.
    outcomes_.push_back(
        {completed, engine().time().frameCount(), completed ? rvCompletedCallBack : rvFailedCallBack});
}

// ---------------------------------------------------------------- loading

void AdmobRVInter::loadAdmobRVInter() {
    if (FirebaseManager::Instance().isQualityPoor()) return;
    Vardenix* v = Vardenix::Instance();
    auto client = AdmobClient();
    if (!v || !client || !gate_) return;
    if (v->AdmobRVInterID.empty()) {
        VardenixLog::logWarning(kIdsPlace, "IDs are Null. Skipping Load for RV Inter");
        return;
    }
    if (CurrentlyTheAdIsBeingLoaded) return;
    // Raised before the request, because the client may answer inside the call and OnLoaded lowers
    // it. Raised afterwards, it could stay up with no load under way and block later loads.
    CurrentlyTheAdIsBeingLoaded = true;
    AdReports::Current().logAdmobData(AdStatus::AdRequest, kFormat, v->Placeholder_RVInter,
                                      v->RVInter_subPlaceholder, std::nullopt, false, true);
    // The held ad goes even if it could still be shown. A show already queued for it then finds no
    // ad in ShowNow and is decided as failed.
    DiscardAd();
    admob::AdRequest request;
    // AdMob reads this extra as a request for non-personalised ads.
    if (v->UserTypeChild) request.extras["npa"] = "1";
    auto g = gate_;
    client->loadRewardedInterstitialAd(
        v->AdmobRVInterID, request, [g](std::shared_ptr<Ad> ad, const std::optional<admob::AdError>& error) {
            g->Run([ad, error](AdmobRVInter& m) { m.OnLoaded(ad, error); });
        });
}

// A null ad without an error counts as a failure too and enters the back-off. A success sets the
// attempt count to 0, so only failures in a row add up.
void AdmobRVInter::OnLoaded(std::shared_ptr<Ad> ad, const std::optional<admob::AdError>& error) {
    CurrentlyTheAdIsBeingLoaded = false;
    if (error || !ad) {
        const std::string message = error ? error->message : "Ad is null";
        Warn("rewarded interstitial ad failed to load an ad with error : " + message);
        if (Vardenix* v = Vardenix::Instance()) v->AdFailedReason = CleanAdError(message);
        invokeLoadAd();
        return;
    }
    Log("Rewarded interstitial ad loaded with response : " + ad->getResponseInfo().toString());
    retryAttempt = 0;
    // The expiry check in isRewardedIntertitialAvailable counts from this moment.
    loadTime = engine().wallClock().UtcNow();
    _rewardedInterstitialAd = ad;
    AttachHandlers(ad);
}

// The handlers live inside the ad, so they hold it weakly; a strong pointer would make the ad keep
// itself alive. The weak pointer also lets a handler tell which ad an event belongs to.
void AdmobRVInter::AttachHandlers(const std::shared_ptr<Ad>& ad) {
    auto g = gate_;
    std::weak_ptr<Ad> weak = ad;
    ad->OnAdFullScreenContentOpened = [g] {
        g->Run([](AdmobRVInter& m) { m.CurrentlyTheAdIsBeingLoaded = false; });
    };
    ad->OnAdFullScreenContentClosed = [g, weak] { g->Run([weak](AdmobRVInter& m) { m.OnClosed(weak); }); };
    ad->OnAdFullScreenContentFailed = [g, weak](const std::optional<admob::AdError>& error) {
        g->Run([weak, error](AdmobRVInter& m) { m.OnShowFailed(weak, error); });
    };
    ad->OnAdPaid = [g](const admob::AdValue& value) {
        g->Run([value](AdmobRVInter& m) { m.OnPaid(value); });
    };
    ad->OnAdImpressionRecorded = [g] {
        g->Run([](AdmobRVInter&) { Log("Admob Rewarded interstitial ad recorded an impression."); });
    };
    ad->OnAdClicked = [g] {
        g->Run([](AdmobRVInter&) {
            Log("Rewarded interstitial ad was clicked.");
            if (Vardenix* v = Vardenix::Instance())
                AdReports::Current().logAdmobData(AdStatus::AdClick, kFormat, v->Placeholder_RVInter,
                                                  v->RVInter_subPlaceholder, std::nullopt, false, true);
        });
    };
}

// Plans the next load with a doubling delay: 2 seconds after the first failure, 4 after the
// second, and 64 from the sixth on, where the exponent stops at 6. With a limit of 10, the
// eleventh call in a row plans nothing and sets the count to 0, so the next failure waits 2
// seconds again. A call made while a retry is waiting changes nothing, not even the count.
void AdmobRVInter::invokeLoadAd() {
    if (CR_Retry.IsRunning()) return;
    const int n = ++retryAttempt;
    if (n > maxRetryAttempts) {
        Warn("Admob RV Inter failed " + std::to_string(maxRetryAttempts) +
             " times in a row. Pausing retries until the next load request.");
        retryAttempt = 0;
        return;
    }
    retryDelay = std::ldexp(1.0, std::min(6, n));
    CR_Retry = StartCoroutine(RetryAfter(retryDelay));
}

engine::Routine AdmobRVInter::RetryAfter(double delay) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delay));
    // Cleared while this routine is still executing. If the load below fails inside the call,
    // invokeLoadAd would otherwise see a running retry and plan none.
    CR_Retry = {};
    loadAdmobRVInter();
}

void AdmobRVInter::DiscardAd() {
    if (_rewardedInterstitialAd) {
        try {
            _rewardedInterstitialAd->destroy();
        } catch (const std::exception& e) {
            Warn(std::string("Destroying the rewarded interstitial ad failed: ") + e.what());
        }
    }
    // Also reached when destroy threw a standard exception, so the ad is let go either way.
    _rewardedInterstitialAd.reset();
}

// Not a pure query: an ad that is 55 minutes old or older is discarded and its reload is left to
// Update. At 54.9 minutes the ad itself is still asked.
bool AdmobRVInter::isRewardedIntertitialAvailable() {
    if (!_rewardedInterstitialAd) return false;
    try {
        const double minutes = engine().wallClock().UtcNow().SecondsSince(loadTime) / 60.0;
        if (minutes >= AdmobAdExpiryMinutes) {
            Log("Admob RV Inter expired, it will be reloaded.");
            DiscardAd();
            reloadNow = true;
            return false;
        }
        return _rewardedInterstitialAd->canShowAd();
    } catch (const std::exception& e) {
        Log(std::string("Error While Getting RV Inter Available ") + e.what());
        return false;
    }
}

// ---------------------------------------------------------------- showing

bool AdmobRVInter::showAdmobRVInter(VardenixPlaceholders placeHolderName,
                                    std::function<void()> rewardedAdCompleted,
                                    std::function<void()> rewardedFailedCallback) {
    // A show still waiting for its outcome ends here, unpaid, with its own callbacks.
    if (showOpen_) {
        Warn("The previous rewarded interstitial show never ended; it counts as not completed.");
        // Must come before the callbacks are replaced below, so that the old caller hears of its
        // own show. If the old ShowNow has not run yet, the closed flag or the new show id stops
        // it.
        Decide(false);
    }
    rvCompletedCallBack = std::move(rewardedAdCompleted);
    rvFailedCallBack = std::move(rewardedFailedCallback);
    Vardenix* v = Vardenix::Instance();
    if (!v) return false;
    if (v->AdmobRVInterID.empty()) {
        VardenixLog::logWarning(kIdsPlace, "IDs are Null. Skipping Show for RV Inter");
        return false;
    }
    bool canShow = false;
    if (_rewardedInterstitialAd) {
        try {
            canShow = _rewardedInterstitialAd->canShowAd();
        } catch (const std::exception& e) {
            Log(std::string("Error While Getting RV Inter Available ") + e.what());
        }
    }
    // Without a dispatcher the queued show would not run, so the request is handled as if no ad
    // were ready.
    if (canShow && MainThreadDispatcher::Instance()) {
        AdReports::Current().LogAdShowRequestedData(kFormat, placeHolderName, v->RVInter_subPlaceholder,
                                                    "Admob");
        v->pauseOpenAdsTemporarily();
        ++showId_;
        showOpen_ = true;
        closedWithoutReward_ = false;
        adRewarded = false;
        // Empty until ShowNow picks the ad, so a late close or failure of the previous ad matches
        // nothing and cannot decide this show.
        shownAd_.reset();
        const uint64_t show = showId_;
        MainThreadDispatcher::Execute(Guard(this, [show](AdmobRVInter& m) { m.ShowNow(show); }));
        return true;
    }
    Warn(
        "Admob RV Inter Failed to Show. Either it is Null of is not Able to Show. Trying to Load "
        "Again.");
    // No show is open here; this only queues the failure callback that was stored above.
    Decide(false);
    invokeLoadCall = true;
    AdReports::Current().logAdmobData(AdStatus::AdFailedToShow, kFormat, v->Placeholder_RVInter,
                                      v->RVInter_subPlaceholder, std::nullopt, false, true);
    return false;
}

void AdmobRVInter::ShowNow(uint64_t show) {
    // A newer request raises the id and a decision clears the flag. In both cases this queued call
    // is out of date and must not put an ad on screen.
    if (show != showId_ || !showOpen_) return;
    if (!_rewardedInterstitialAd) {
        Warn("Admob RV Inter was discarded before it could be shown.");
        EnableOpenAdsLater();
        Decide(false);
        invokeLoadCall = true;
        return;
    }
    shownAd_ = _rewardedInterstitialAd;
    // The reward names its show, so a late one cannot pay for another; one without a reward object
    // does not count.
    auto g = gate_;
    _rewardedInterstitialAd->show([g, show](const std::optional<admob::Reward>& reward) {
        if (reward) g->Run([show](AdmobRVInter& m) { m.RewardEarned(show); });
    });
}

// Only notes the reward; OnClosed or Update turns it into an outcome. Without the id test, a
// reward of show 3 that arrives during show 4 would pay for show 4.
void AdmobRVInter::RewardEarned(uint64_t show) {
    if (show != showId_ || !showOpen_) {
        Log("Reward for a rewarded interstitial show already decided is ignored.");
        return;
    }
    adRewarded = true;
}

// ---------------------------------------------------------------- ad events

void AdmobRVInter::OnClosed(const std::weak_ptr<Ad>& ad) {
    EnableOpenAdsLater();
    Log("Rewarded interstitial ad full screen content closed.");
    const auto closed = ad.lock();
    // The test for null is needed: with the ad gone and shownAd_ empty, both sides would be null
    // and compare equal.
    if (showOpen_ && closed && closed == shownAd_.lock()) {
        if (adRewarded) {
            Decide(true);
        } else {
            closedWithoutReward_ = true;
            closedRealMicros_ = engine().time().realMicros();
        }
    }
    CurrentlyTheAdIsBeingLoaded = false;
    // By now a newer ad may be held, and that one has to survive the close of the old one.
    if (closed && closed == _rewardedInterstitialAd) DiscardAd();
    reloadNow = true;
}

// A failed show gets no grace: it is decided at once as not completed, and the next load goes
// through the back-off.
void AdmobRVInter::OnShowFailed(const std::weak_ptr<Ad>& ad, const std::optional<admob::AdError>& error) {
    CurrentlyTheAdIsBeingLoaded = false;
    const auto failed = ad.lock();
    if (showOpen_ && failed && failed == shownAd_.lock()) Decide(false);
    EnableOpenAdsLater();
    const std::optional<std::string> message =
        error ? std::optional<std::string>(error->message) : std::nullopt;
    Warn("Rewarded interstitial ad failed to open full screen content with error : " +
         message.value_or("N.A"));
    if (Vardenix* v = Vardenix::Instance()) v->AdFailedReason = CleanAdError(message);
    if (failed && failed == _rewardedInterstitialAd) DiscardAd();
    invokeLoadCall = true;
}

void AdmobRVInter::OnPaid(const admob::AdValue& value) {
    // The amount arrives in millionths of the currency unit, so 5000000 is logged as 5.
    Log("Rewarded interstitial ad paid " + std::to_string(value.value / 1000000) + " " + value.currencyCode +
        ".");
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    const AdmobPaidValue paid = ToPaidValue(value);
    AdReports::Current().trackAdmobRevenue(paid, kFormat);
    AdReports::Current().logAdmobData(AdStatus::AdPaid, kFormat, v->Placeholder_RVInter,
                                      v->RVInter_subPlaceholder, paid, false, true);
}
