/*
 * Keeps interstitials loaded on AdMob and MAX and shows the one that the current placeholder's
 * record selects. loadInterestitials starts a load on an enabled network that has no ad; answers
 * return through the gate, and failures plan another load after a back-off. ShowInterestitial
 * makes its checks and queues the show on the main-thread dispatcher. Close and failure events go
 * through MarkClosed, and Update runs the stored callback in a later frame. The loading and
 * availability flags, the two stored callbacks and the closed mark are the state these steps
 * share.
 */
#include "monetization/formats/InterestitialsManager.h"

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
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RetryBackOff.h"
#include "services/services.h"

namespace {

namespace admob = services::admob;
namespace max = services::max;
using AdStatus = FirebaseManager::AdStatus;
constexpr auto kFormat = FirebaseManager::AdFormats::Interestitial;
constexpr const char* kPlace = "InterestialManager";

void Log(const std::string& msg) {
    VardenixLog::log(kPlace, msg);
}
void Warn(const std::string& msg) {
    VardenixLog::logWarning(kPlace, msg);
}
constexpr auto& Str = InvariantFormat::Bool;  // "True" / "False"

constexpr auto& Fill = InvariantFormat::Fill;

// Needs static lifetime, because Wire stores its address in the ad's handlers and makes no copy.
// The texts are matched to the fields by position, so two swapped strings would still compile.
const AdmobAdWords kAdmobWords{kPlace,
                               "AdmobInterHandleAdOpening event received",
                               "AdmobInterHandleAdRecorded event received",
                               "AdmobInterHandleAdClicked event received",
                               "Admob Inter expired, it will be reloaded.",
                               "Admob Inter CanShowAd failed ",
                               kFormat,
                               &Vardenix::Placeholder_Inter,
                               &Vardenix::Inter_subPlaceholder};

}  // namespace

IRONVALE_COMPONENT(InterestitialsManager) {
    type.Operation("loadInterestitials", &InterestitialsManager::loadInterestitials);
}

// ---------------------------------------------------------------- life cycle

void InterestitialsManager::Awake() {
    gate_ = Gate::Create(this);
    sceneLoadedSubscription_ = engine().scenes().SubscribeSceneLoaded([this](const engine::Scene&) {
        // A callback kept from a refused request would act on the replaced scene's objects.
        if (InterAdClosedCallBack) {
            Warn("Stored Inter closed callback dropped: the scene it came from was replaced.");
            InterAdClosedCallBack = nullptr;
        }
        // Goes together with the closed callback. Left behind, it would run when a later,
        // unrelated show fails.
        showFailedCallBack_ = nullptr;
    });
}

void InterestitialsManager::Start() {
    // Awake must have run first: the handlers copy gate_ at the moment they are subscribed.
    SubscribeMax();
}

void InterestitialsManager::OnDestroy() {
    for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
    engine().scenes().UnsubscribeSceneLoaded(sceneLoadedSubscription_);
}

void InterestitialsManager::SubscribeMax() {
    maxClient_ = MaxClient();
    if (!maxClient_) return;
    auto& events = maxClient_->Interstitial;
    // Subscribes a handler and stores the matching removal for OnDestroy. The event is captured by
    // reference, so a copy of maxClient_ travels with it to keep the event's owner alive until
    // then.
    auto add = [this](auto& event, auto handler) {
        const int id = event.subscribe(std::move(handler));
        unsubscribe_.push_back([&event, id, keep = maxClient_] { event.unsubscribe(id); });
    };
    auto g = gate_;
    // These handlers copy the ad or error info, because the gate may run them in a later frame,
    // when the client's reference is no longer valid.
    add(events.OnAdLoadedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](InterestitialsManager& m) { m.OnMaxLoaded(info); });
    });
    add(events.OnAdLoadFailedEvent, [g](const std::string&, const max::ErrorInfo& error) {
        g->Run([error](InterestitialsManager& m) { m.OnMaxLoadFailed(error); });
    });
    add(events.OnAdDisplayedEvent, [g](const std::string&, const max::AdInfo&) {
        g->Run([](InterestitialsManager& m) { m.OnMaxDisplayed(); });
    });
    add(events.OnAdClickedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](InterestitialsManager& m) { m.OnMaxClicked(info); });
    });
    add(events.OnAdHiddenEvent, [g](const std::string&, const max::AdInfo&) {
        g->Run([](InterestitialsManager& m) { m.OnMaxHidden(); });
    });
    add(events.OnAdDisplayFailedEvent,
        [g](const std::string&, const max::ErrorInfo& error, const max::AdInfo&) {
            g->Run([error](InterestitialsManager& m) { m.OnMaxDisplayFailed(error); });
        });
    add(events.OnAdRevenuePaidEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](InterestitialsManager& m) { m.OnMaxPaid(info); });
    });
    Log("Max Callbacks Added.");
}

// The comparison is strict: a close marked in frame 200 is delivered in frame 201 at the earliest.
void InterestitialsManager::Update() {
    // The close is delivered on a later frame than the event that reported it.
    if (!interAdClosed || engine().time().frameCount() <= closedFrame_) return;
    // Cleared before the callback runs, so that a show ended from inside the callback can set the
    // mark again.
    interAdClosed = false;
    // Taken out first, so that a callback that asks for the next interstitial keeps its own callback.
    std::function<void()> callback = std::move(InterAdClosedCallBack);
    std::function<void()> failed = std::move(showFailedCallBack_);
    InterAdClosedCallBack = nullptr;
    showFailedCallBack_ = nullptr;
    // A reward served as an interstitial is paid for a close only, never for a show that failed.
    if (closedByShowFailure_ && failed) callback = std::move(failed);
    // Reset even when no failure callback was stored. In that case a failed show runs the plain
    // closed callback, so the caller can go on.
    closedByShowFailure_ = false;
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Warn(std::string("Inter closed callback failed: ") + e.what());
    }
}

// There is one mark, not a queue. A second call before Update delivers replaces the reason and the
// frame of the first, and the caller still gets one callback.
void InterestitialsManager::MarkClosed(bool showFailed) {
    interAdClosed = true;
    closedByShowFailure_ = showFailed;
    closedFrame_ = engine().time().frameCount();
}

// ---------------------------------------------------------------- loading

void InterestitialsManager::loadInterestitials() {
    if (FirebaseManager::Instance().isQualityPoor()) return;
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    auto& reader = PlaceholderReader::Instance();
    // The readiness test discards an expired ad as it looks, so an ad past its age leads straight
    // to a new request here. It is tested last, and not at all while a load is pending.
    if (reader.areInterAdmob && !isAdmobInterLoading && !IsAdmobInterReady()) {
        AdReports::Current().logAdmobData(AdStatus::AdRequest, kFormat, v->Placeholder_Inter,
                                          v->Inter_subPlaceholder, std::nullopt, false, true);
        loadAdmobInterAd();
        Log("Call Sent to Load Admob Inter 1");
    }
    auto maxClient = MaxClient();
    // For MAX the flags stand in for a question to the client: OnMaxLoaded raises MaxAdAvailable,
    // and the display, hidden, paid and failure events lower it. A flag left up would stop MAX
    // loads from here.
    if (reader.areInterMax && !MaxAdAvailable && !isMaxInterLoading && maxClient) {
        // Marked before the call: a client may answer inside it.
        isMaxInterLoading = true;
        maxClient->loadInterstitial(v->MaxInterestitialUnitID);
        AdReports::Current().logMaxAdData(AdStatus::AdRequest, kFormat, v->Placeholder_Inter,
                                          v->Inter_subPlaceholder, std::nullopt);
        Log("Call Sent to Load Max Inter 1");
    }
    Log(" Load Inters: Are InterAdmob = " + Str(reader.areInterAdmob) +
        " Admob Available  = " + Str(AdmobAdAvailable) + " Are InterMax = " + Str(reader.areInterMax) +
        " Max Available  = " + Str(MaxAdAvailable) + " ");
}

void InterestitialsManager::loadAdmobInterAd() {
    if (isAdmobInterLoading) {
        Log("Admob Inter is already loading.");
        return;
    }
    Vardenix* v = Vardenix::Instance();
    auto client = AdmobClient();
    if (!v || !client) return;
    if (v->AdmobInterID.empty()) {
        Warn("Admob Inter ID is empty, skipping load.");
        return;
    }
    Log("Trying to Load Admob Inter.");
    // Released only after the client and the unit id were checked, so a call that cannot load
    // leaves the held ad in place.
    DiscardAdmobInter();
    admob::AdRequest request;
    if (v->UserTypeChild) request.extras["npa"] = "1";
    // Raised before the request, since the answer may come inside the call and OnAdmobLoaded
    // lowers it.
    isAdmobInterLoading = true;
    auto g = gate_;
    client->loadInterstitialAd(
        v->AdmobInterID, request,
        [g](std::shared_ptr<admob::InterstitialAd> ad, const std::optional<admob::AdError>& error) {
            g->Run([ad, error](InterestitialsManager& m) { m.OnAdmobLoaded(ad, error); });
        });
}

void InterestitialsManager::OnAdmobLoaded(std::shared_ptr<admob::InterstitialAd> ad,
                                          const std::optional<admob::AdError>& error) {
    // Lowered on both paths. The retry planned on failure ends in loadInterestitials, which skips
    // AdMob while this flag is up.
    isAdmobInterLoading = false;
    if (error || !ad) {
        const std::string message = error ? error->message : "Ad is null";
        Warn("AdmobInterHandleFailedToReceiveAd event received with message: " + message);
        AdmobAdAvailable = false;
        if (Vardenix* v = Vardenix::Instance()) v->AdFailedReason = CleanAdError(message);
        ScheduleAdmobInterRetry("load failed");
        return;
    }
    try {
        // The adapter name is extra detail. Failing to read it is logged, and the loaded ad is
        // still kept.
        AdmobmediationAdapterClassName = ad->getResponseInfo().getMediationAdapterClassName();
    } catch (const std::exception& e) {
        Warn(Fill("Error in Admob Response Info. {0}", {e.what()}));
    }
    AdmobInterestitialAd = ad;
    admobInterLoadTime = engine().wallClock().UtcNow();
    // A success ends the series of failures, so the next failure counts as the first again.
    admobInterRetryAttempt = 0;
    AdmobAdAvailable = true;
    Log("AdmobInterHandleAdLoaded event received");

    AdmobFullScreenAd::Wire(ad, gate_, kAdmobWords, &InterestitialsManager::OnAdmobClosed,
                            &InterestitialsManager::OnAdmobShowFailed, &InterestitialsManager::OnAdmobPaid);
}

// Can change state: an ad that has reached the expiry age is discarded, which empties
// AdmobInterestitialAd and lowers AdmobAdAvailable. Code that needs the pointer must read it after
// this call.
bool InterestitialsManager::IsAdmobInterReady() {
    return AdmobFullScreenAd::Ready(AdmobInterestitialAd, AdmobAdAvailable, admobInterLoadTime,
                                    engine().wallClock().UtcNow(), AdmobAdExpiryMinutes, kAdmobWords);
}

// Unlike IsAdmobInterReady this does not look at the ad's age and discards nothing, so a log line
// can ask without changing what it reports.
std::optional<bool> InterestitialsManager::AdmobCanShowAnswer() const {
    return AdmobFullScreenAd::CanShowAnswer(AdmobInterestitialAd.get());
}

void InterestitialsManager::DiscardAdmobInter() {
    AdmobFullScreenAd::Discard(AdmobInterestitialAd, AdmobAdAvailable);
}

bool InterestitialsManager::isInterestitialAvailable(int placeholder, bool loadNew) {
    return isInterestitialReadyToShow(static_cast<VardenixPlaceholders>(placeholder), loadNew);
}

// Answers for the network named in the record: AdMob if it says so, otherwise MAX. The fail-over
// from MAX to AdMob is not considered, so false here does not rule out that ShowInterestitial
// finds an ad. With LoadNewInter a load is started as well, but this call still answers false.
bool InterestitialsManager::isInterestitialReadyToShow(VardenixPlaceholders placeholder, bool LoadNewInter) {
    Placeholder* record = PlaceholderReader::Instance().getPlceHolderObj(placeholder);
    if (!record) return false;
    interTemp = *record;
    bool ready = false;
    if (record->Inter.Network == kNetworkAdmob) {
        ready = IsAdmobInterReady();
    } else if (auto client = MaxClient(); client && Vardenix::Instance()) {
        ready = client->isInterstitialReady(Vardenix::Instance()->MaxInterestitialUnitID);
    }
    if (!ready && LoadNewInter) loadInterestitials();
    return ready;
}

// ---------------------------------------------------------------- showing

bool InterestitialsManager::ShowInterestitial(std::function<void()> InterestitialAdClosedEvent,
                                              std::function<void()> showFailed) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return false;
    auto& reader = PlaceholderReader::Instance();
    // The placeholder is read from Vardenix and is no parameter, so a caller has to set
    // Placeholder_Inter before asking for the show.
    Placeholder* record = reader.getPlceHolderObj(v->Placeholder_Inter);
    Log("Trying to Show Interestitial.");
    if (!record) {
        Warn("Inter Json Object is Null. Check JSON");
        return false;
    }
    interTemp = *record;
    const AdType& inter = record->Inter;
    if (!inter.Enabled) {
        Warn("Inter are Disabled from Json for Placeholder: " +
             std::string(PlaceholderName(v->Placeholder_Inter)));
        return false;
    }
    // With StartFromSession at 3, sessions 1 and 2 are refused and session 3 passes.
    if (v->getSessionNumber() < inter.StartFromSession) {
        Warn("Inters Cannot be Shown Due to Session Number. " + std::to_string(inter.StartFromSession) + "/" +
             std::to_string(v->getSessionNumber()));
        return false;
    }
    // Kept from here on, also when the checks below refuse the show; a reward's pair only once queued.
    const bool pair = static_cast<bool>(showFailed);
    // A new closed callback replaces the one kept before, and the failure half of an older reward
    // is cleared so that it cannot run for this show. Without a new callback, the one kept before
    // stays and runs at the next close.
    if (InterestitialAdClosedEvent && !pair) {
        InterAdClosedCallBack = std::move(InterestitialAdClosedEvent);
        showFailedCallBack_ = nullptr;
    }
    auto queueShow = [&](std::function<void(InterestitialsManager&)> show) {
        // A reward request that cannot be queued leaves the stored callbacks as they were; its
        // caller has only the false answer to act on.
        if (!Queue(std::move(show))) return false;
        if (pair) {
            InterAdClosedCallBack = std::move(InterestitialAdClosedEvent);
            showFailedCallBack_ = std::move(showFailed);
        }
        return true;
    };
    if (!v->canShowInterBecauseOfTimeCheck()) {
        Warn("Cannot Show Ads because of time.");
        return false;
    }
    auto& reports = AdReports::Current();
    // The show runs later; it keeps this record's choice whatever later queries put in interTemp.
    const bool openAdOnClose = inter.ShowOpenAdOnClose;
    if (inter.Network == kNetworkAdmob) {
        // There is no fail-over in this direction: a record that names AdMob is refused when AdMob
        // has nothing to show, even if a MAX ad is loaded. The load started below serves a later
        // request.
        if (!IsAdmobInterReady()) {
            reports.logAdmobData(AdStatus::AdFailedToShowIsNull, kFormat, v->Placeholder_Inter,
                                 v->Inter_subPlaceholder, std::nullopt, false, true);
            loadInterestitials();
            return false;
        }
        reports.LogAdShowRequestedData(kFormat, v->Placeholder_Inter, v->Inter_subPlaceholder, "Admob");
        return queueShow([openAdOnClose](InterestitialsManager& m) { m.ShowAdmobNow(openAdOnClose); });
    }
    auto maxClient = MaxClient();
    // The client's own answer decides here. MaxAdAvailable only follows the events handled so far.
    if (maxClient && maxClient->isInterstitialReady(v->MaxInterestitialUnitID)) {
        reports.LogAdShowRequestedData(kFormat, v->Placeholder_Inter, v->Inter_subPlaceholder, "Max");
        return queueShow([openAdOnClose](InterestitialsManager& m) { m.ShowMaxNow(openAdOnClose); });
    }
    Warn("Max Inter Ad Failed to Show.");
    // AdMob may step in for MAX only with this switch on. Otherwise the request ends here, with a
    // load started for the next one.
    if (!v->ShowAdmobOnMaxFailOver) {
        reports.logMaxAdData(AdStatus::AdFailedToShowIsNull, kFormat, v->Placeholder_Inter,
                             v->Inter_subPlaceholder, std::nullopt);
        loadInterestitials();
        return false;
    }
    // Asked before IsAdmobInterReady, which may discard an expired ad, so the log shows the state
    // the fail-over started from.
    const std::optional<bool> canShow = AdmobCanShowAnswer();
    Log("Trying to Show Admob on Max FailOver where AdmobInterAd is Null Value = " +
        Str(!AdmobInterestitialAd) + " And AdmobInterCanShow value is " +
        (canShow ? Str(*canShow) : std::string("null")) + " and Admob Availbility is " +
        Str(AdmobAdAvailable));
    if (IsAdmobInterReady())
        return queueShow([openAdOnClose](InterestitialsManager& m) { m.ShowAdmobNow(openAdOnClose); });
    Warn("Admob Inter Ad Failed to Show.");
    // The ad is looked at afresh, because the readiness test above may have discarded it. With no
    // ad left, both final arguments are true.
    reports.logAdmobData(AdStatus::AdFailedToShowIsNull, kFormat, v->Placeholder_Inter,
                         v->Inter_subPlaceholder, std::nullopt, !AdmobInterestitialAd,
                         AdmobCanShowAnswer().value_or(true));
    loadInterestitials();
    return false;
}

// True means only that the show was handed over. ShowAdmobNow may still find no ad, and the caller
// then hears of it through the stored callback and not through this answer.
bool InterestitialsManager::Queue(std::function<void(InterestitialsManager&)> show) {
    const bool queued = MainThreadDispatcher::Instance() != nullptr;
    // Without a dispatcher this logs its error and drops the show.
    MainThreadDispatcher::Execute(Guard(this, std::move(show)));
    return queued;
}

// Runs in the frame of the show, just before the ad is asked to appear. With showOpenAdOnClose the
// delay is set to 0 and the pause lifted, so an app-open ad may follow the interstitial. Otherwise
// app-open ads stay paused until the handler of a close or a failure lets them back.
void InterestitialsManager::PrepareOpenAds(bool showOpenAdOnClose) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    if (showOpenAdOnClose) {
        if (OpenAdsManager* open = OpenAdsManager::Instance()) open->OpenAdsDelayTimer = 0;
        v->enableOpenAdsWhichWereTemporarilyPaused(0);
    } else {
        v->pauseOpenAdsTemporarily();
    }
}

void InterestitialsManager::ShowAdmobNow(bool showOpenAdOnClose) {
    PrepareOpenAds(showOpenAdOnClose);
    if (!AdmobInterestitialAd) {
        // Discarded between the request and this frame: treated as a failed show.
        Warn("Admob Inter was discarded before it could be shown.");
        // No ad event will follow, so this branch has to do their work: lift the pause just made
        // and mark the end. Without the mark the caller's callback would not run for this show.
        if (Vardenix* v = Vardenix::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused(8);
        MarkClosed(true);
        return;
    }
    AdmobInterestitialAd->show();
}

void InterestitialsManager::ShowMaxNow(bool showOpenAdOnClose) {
    PrepareOpenAds(showOpenAdOnClose);
    // OnMaxDisplayed reads this, so it must be set before the show call, which may already report
    // the display.
    stop_LockAdShowingAtTheMoment = showOpenAdOnClose;
    Vardenix* v = Vardenix::Instance();
    auto client = MaxClient();
    if (v && client) client->showInterstitial(v->MaxInterestitialUnitID, "", "");
}

// ---------------------------------------------------------------- AdMob events

void InterestitialsManager::OnAdmobClosed(const std::weak_ptr<admob::InterstitialAd>& ad) {
    Log("AdmobInterHandleAdClosed event received");
    // The closed ad is dropped only if it is still the held one; a newer ad stays. It has to go
    // before loadInterestitials below, so that the load finds the place empty.
    if (auto held = ad.lock(); held && held == AdmobInterestitialAd) DiscardAdmobInter();
    if (Vardenix* v = Vardenix::Instance()) {
        v->lastAdShownTime = engine().wallClock().UtcNow();
        v->AdShowingAtTheMoment = false;
        MarkClosed();
        v->enableOpenAdsWhichWereTemporarilyPaused(8);
    } else {
        // The callback is owed to the caller even when Vardenix is gone.
        MarkClosed();
    }
    loadInterestitials();
}

// Differs from a close in two ways: lastAdShownTime is left alone, since the ad did not appear,
// and the next load waits for the back-off and does not start at once.
void InterestitialsManager::OnAdmobShowFailed(const std::weak_ptr<admob::InterstitialAd>& ad,
                                              const std::optional<admob::AdError>& error) {
    const std::optional<std::string> message =
        error ? std::optional<std::string>(error->message) : std::nullopt;
    Warn("AdmobInterHandleAdFailedToShowAd event received with error: " + message.value_or("N.A"));
    Vardenix* v = Vardenix::Instance();
    if (v) v->AdFailedReason = CleanAdError(message);
    if (auto held = ad.lock(); held && held == AdmobInterestitialAd) DiscardAdmobInter();
    if (v) v->AdShowingAtTheMoment = false;
    // The caller hears of it as of a close (a reward's pair as of a failure).
    MarkClosed(true);
    if (v) v->enableOpenAdsWhichWereTemporarilyPaused(8);
    ScheduleAdmobInterRetry("show failed");
}

void InterestitialsManager::OnAdmobPaid(const admob::AdValue& value) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // Revenue only: the on-screen flag follows the open and close events, and a paid event may come
    // after the close.
    v->lastAdShownTime = engine().wallClock().UtcNow();
    const AdmobPaidValue paid = ToPaidValue(value);
    AdReports::Current().logAdmobData(AdStatus::AdPaid, kFormat, v->Placeholder_Inter,
                                      v->Inter_subPlaceholder, paid, false, true);
    AdReports::Current().trackAdmobRevenue(paid, kFormat);
}

// One retry waits at a time, and a failure that arrives meanwhile is neither counted nor planned
// for. The failure after the last allowed attempt plans nothing and sets the count to 0, so a
// later load that fails begins a new series.
void InterestitialsManager::ScheduleAdmobInterRetry(const std::string& reason) {
    if (CR_AdmobInterRetry.IsRunning()) return;
    const int n = ++admobInterRetryAttempt;
    if (n > maxRetryAttempts) {
        Warn("Admob Inter failed " + std::to_string(maxRetryAttempts) + " times in a row (" + reason +
             "). Pausing retries until the next load request.");
        admobInterRetryAttempt = 0;
        return;
    }
    const double delay = RetryBackOffSeconds(n);
    Log("Admob Inter retry " + std::to_string(n) + "/" + std::to_string(maxRetryAttempts) + " in " +
        InvariantFormat::General(delay) + "s (" + reason + ").");
    CR_AdmobInterRetry = StartCoroutine(AdmobInterRetryAfter(delay));
}

engine::Routine InterestitialsManager::AdmobInterRetryAfter(double delay) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delay));
    // Cleared while the routine is still executing, so that a load failing inside the call below
    // gets past the IsRunning test and can plan its own retry.
    CR_AdmobInterRetry = {};
    // Goes through the general load, which checks the state again: an AdMob ad that has arrived
    // meanwhile is kept, and MAX is refilled too if it is empty.
    loadInterestitials();
}

// ---------------------------------------------------------------- MAX events

void InterestitialsManager::OnMaxLoaded(const max::AdInfo& info) {
    MaxAdAvailable = true;
    // Together with MaxAdAvailable this holds back further MAX loads until the ad is used or
    // fails.
    isMaxInterLoading = false;
    retryAttempt = 0;
    Log("Max Inter Ad Loaded 1 with Network:" + info.networkName);
}

void InterestitialsManager::OnMaxLoadFailed(const max::ErrorInfo& error) {
    Warn("Max InterHandleFailedToReceiveAd event received with message: " + error.message);
    MaxAdAvailable = false;
    // Must be lowered before the retry fires, because loadInterestitials skips MAX while it is up.
    isMaxInterLoading = false;
    if (Vardenix* v = Vardenix::Instance()) v->AdFailedReason = CleanAdError(error.message);
    MaxRetry(
        "Max Interestitial permanently failed to load after {0} attempts. Will retry again on next explicit "
        "load "
        "call.");
}

void InterestitialsManager::OnMaxDisplayed() {
    MaxAdAvailable = false;
    Log("InterHandleAdOpening event received");
    // With an app-open ad wanted on close, the flag would hold that ad back if the return to the app is
    // seen before the hidden event.
    if (Vardenix* v = Vardenix::Instance(); v && !stop_LockAdShowingAtTheMoment)
        v->AdShowingAtTheMoment = true;
}

void InterestitialsManager::OnMaxClicked(const max::AdInfo& info) {
    if (Vardenix* v = Vardenix::Instance())
        AdReports::Current().logMaxAdData(AdStatus::AdClick, kFormat, v->Placeholder_Inter,
                                          v->Inter_subPlaceholder, ToAdInfo(info));
}

// The regular end of a MAX show. The flags and the closed mark are settled before the next load,
// so a client that answers inside the load call finds this show already finished.
void InterestitialsManager::OnMaxHidden() {
    MaxAdAvailable = false;
    Log("InterHandleAdClosed event received");
    Vardenix* v = Vardenix::Instance();
    if (v) {
        v->lastAdShownTime = engine().wallClock().UtcNow();
        v->AdShowingAtTheMoment = false;
    }
    MarkClosed();
    if (v) v->enableOpenAdsWhichWereTemporarilyPaused(8);
    loadInterestitials();
}

void InterestitialsManager::OnMaxDisplayFailed(const max::ErrorInfo& error) {
    Warn("Max Interestitial Failed to Show with Error " + error.adLoadFailureInfo);
    Vardenix* v = Vardenix::Instance();
    if (v) {
        v->AdFailedReason = CleanAdError(error.message);
        v->enableOpenAdsWhichWereTemporarilyPaused(8);
        v->AdShowingAtTheMoment = false;
    }
    // The ad that failed to display is written off. With the flag still up, the retry would take
    // it for a usable ad and request nothing.
    MaxAdAvailable = false;
    isMaxInterLoading = false;
    // A plain closed callback stays kept for the next close; a reward's pair ends here, unpaid.
    if (showFailedCallBack_) MarkClosed(true);
    MaxRetry(
        "Max Interestitial permanently failed to display after {0} attempts. Will retry again on next "
        "explicit "
        "load call.");
}

void InterestitialsManager::OnMaxPaid(const max::AdInfo& info) {
    MaxAdAvailable = false;
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    auto& reports = AdReports::Current();
    const MaxAdInfo adInfo = ToAdInfo(info);
    // An impression that cannot be logged now is put into an AdData record and handed to
    // Vardenix's buffer, marked as a MAX impression, so that it is not lost.
    if (reports.logMaxAdImpression(adInfo)) {
        Log("ad_impression Logged for Max Interestitial to Firebase");
        VardenixLog::logHiddenWarnings(kPlace, "MAX ON PAID REV " + InvariantFormat::Shortest(info.revenue));
    } else {
        Warn("ISSUES IN FIREBASE SDK While Logging ad_impression for Max InterAds. Needs Investigation.");
        AdData held(AdStatus::AdPaid, kFormat, v->Placeholder_Inter, v->Inter_subPlaceholder, std::nullopt,
                    adInfo);
        held.network = "Max";
        held.MaxImpression = true;
        v->setBufferDataObjs(std::move(held));
    }
    // Revenue only: the on-screen flag follows the display and hidden events.
    v->lastAdShownTime = engine().wallClock().UtcNow();
    // Done whether or not the impression was logged above: the paid report and the revenue are
    // separate from it.
    reports.logMaxAdData(AdStatus::AdPaid, kFormat, v->Placeholder_Inter, v->Inter_subPlaceholder, adInfo);
    reports.trackMaxRevenue(adInfo, kFormat);
}

// Load and display failures share one count, and the text passed in says which of them gave up.
// {0} is filled with the attempt limit. Giving up does not reset the count; OnMaxLoaded does, so
// until a load succeeds each further failure only warns.
void InterestitialsManager::MaxRetry(const char* giveUpFormat) {
    const int n = ++retryAttempt;
    if (n > maxRetryAttempts) {
        Warn(Fill(giveUpFormat, {std::to_string(maxRetryAttempts)}));
        return;
    }
    retryDelay = RetryBackOffSeconds(n);
    // No handle is kept, so two failures can leave two timers waiting. The later one does no harm
    // while a load is pending or an ad is there, since loadInterestitials then skips MAX.
    StartCoroutine(MaxRetryAfter(retryDelay));
}

engine::Routine InterestitialsManager::MaxRetryAfter(double delay) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delay));
    loadInterestitials();
}
