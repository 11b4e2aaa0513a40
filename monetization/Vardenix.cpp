/*
 * Acts as the facade between the game and the ad and analytics parts. Ad requests pass gates such
 * as network, device quality and configuration, then go to a format manager; the placeholder
 * record often picks AdMob or MAX. Refusals are logged, returned as false or turned into a failed
 * RewardAnswer. Ad events whose destinations are not ready wait in adDataList, and a coroutine
 * sends them once those settle. initVardenix must run before interstitial, rewarded and big banner
 * requests, because one that reaches the start-up check earlier quits the application.
 */
#include "monetization/Vardenix.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <iterator>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "monetization/ByteBrewHelper.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/RewardAnswer.h"
#include "monetization/VardenixLog.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RVManager.h"
#include "services/services.h"

namespace {
engine::Ref<Vardenix> gInstance;
services::Services* gServices = nullptr;
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { Vardenix::ResetForNewProcess(); });
    return true;
}();

constexpr const char* kPlace = "Vardenix";

std::string Str(bool b) {
    return b ? "True" : "False";
}

// Seconds between two UTC times, fractions included, as the ad timer counts them.
double SecondsBetween(const engine::DateTime& later, const engine::DateTime& earlier) {
    return later.SecondsSince(earlier);
}

// Shortest text that reads back as the same number, never in exponent form ("30", "30.25").
std::string SecondsText(double seconds) {
    char buf[64];
    // A number whose fixed form does not fit in 64 characters makes to_chars fail; std::to_string
    // then supplies the text.
    const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::to_string(seconds);
}
}  // namespace

// ---------------------------------------------------------------- instance and logging

Vardenix* Vardenix::Instance() {
    // Looks in the loaded scenes only when nothing is recorded, and returns null without an
    // engine. A component found this way may not have had its Awake yet, so it is recorded and
    // kept across scene loads here; Awake then meets itself as the existing instance and carries
    // on.
    if (Vardenix* v = gInstance.get()) return v;
    if (!engine::Engine::HasCurrent()) return nullptr;
    Vardenix* found = engine::Engine::Current().FindObjectOfType<Vardenix>();
    if (found) {
        gInstance = found;
        found->engine().DontDestroyOnLoad(&found->gameObject());
    }
    return found;
}

void Vardenix::ResetForNewProcess() {
    gInstance.reset();
    gServices = nullptr;
    VardenixLog::Reset();
}

void Vardenix::SetServices(services::Services* s) {
    gServices = s;
    // Forwarded at once so that the facade and FirebaseManager work with the same services, a null
    // pointer included.
    FirebaseManager::Instance().SetServices(s);
}
services::Services* Vardenix::GetServices() {
    return gServices;
}

void Vardenix::log(const std::string& callingPlace, const std::string& msg) {
    VardenixLog::log(callingPlace, msg);
}
void Vardenix::logWarning(const std::string& callingPlace, const std::string& msg) {
    VardenixLog::logWarning(callingPlace, msg);
}
void Vardenix::logHiddenWarnings(const std::string& callingPlace, const std::string& msg) {
    VardenixLog::logHiddenWarnings(callingPlace, msg);
}
void Vardenix::LogException(const std::exception* exception, const char* msg) {
    VardenixLog::LogException(exception, msg);
}

void Vardenix::Awake() {
    // A second facade destroys its game object and leaves before touching the log switch, the
    // session times or the stored playtime, which belong to the first one.
    if (Vardenix* existing = gInstance.get(); existing && existing != this) {
        engine().Destroy(&gameObject());
        return;
    }
    gInstance = this;
    engine().DontDestroyOnLoad(&gameObject());
    VardenixLog::SetEnableLogs(EnableLogs);
    SDKStartTime = engine().wallClock().UtcNow();
    // The ad timer starts at launch, as if an ad had just been shown, so the first timed
    // interstitial has to wait a full interval too.
    lastAdShownTime = SDKStartTime;
    _sessionStartRealtime = engine().time().realtimeSinceStartup();
    currentActiveSceneName = engine().scenes().GetActiveScene().name;
    ReadStoredPlaytime();
}

void Vardenix::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here; the comparison keeps it from
    // clearing the record of the real instance.
    if (gInstance.get() == this) gInstance.reset();
}

void Vardenix::NotInitialized() {
    // This ends the application, not just the request. Quit may not stop the current call, so
    // callers still return or fail their answer afterwards.
    engine::Log::Warning("!!!!SDK is not Initialized. Make sure you have called init funtion.!!!");
    engine().application().Quit();
}

// ---------------------------------------------------------------- start-up

void Vardenix::initVardenix(AdPosition admobPosition, MaxAdViewPosition bannerPosition,
                            bool /*isDefaultBannerAdaptive*/) {
    // Only the first call counts; positions passed by a later one are ignored. The positions and
    // size stored here are what handleBannersAfterAdSDKsInit uses when it shows a banner without
    // new arguments.
    if (SDKInitCallSent) return;
    log(kPlace, "SDK VERSION: " + sdkVersion);
    AdmobBannerPosition = admobPosition;
    MaxBannerPosition = bannerPosition;
    AdmobBannerSize = AdSize::Banner();
    // The review flow is prepared by the review manager when it exists.
    logEventWithStringValueParameter("SDKInfo", "Version", sdkVersion);
    // Both flags are set before the callback, so the callback can already request ads without
    // running into NotInitialized.
    SDKInitCallSent = true;
    AdsSDKInitialized = true;
    if (sdkInitCallback_) sdkInitCallback_();
}

// ---------------------------------------------------------------- gates

bool Vardenix::canShowInterBecauseOfTimeCheck() {
    // The comparison is strict: with an interval of 30, exactly 30 seconds still answers no and
    // 30.25 answers yes. Wall-clock time is used, so time spent outside the app counts as well.
    const double seconds = SecondsBetween(engine().wallClock().UtcNow(), lastAdShownTime);
    const bool answer = seconds > adTimerInter;
    log(kPlace, "LastAdShow Time: " + SecondsText(seconds) + "/" + std::to_string(adTimerInter) +
                    " So Returning: " + Str(answer));
    return answer;
}

void Vardenix::MoveAdTimerBack() {
    // Makes the last ad look older by one interval: 10 seconds after an ad, with an interval of
    // 30, the check sees 40 seconds. The rewarded path uses this before it substitutes an
    // interstitial.
    lastAdShownTime = lastAdShownTime.AddSeconds(-getadTimerInter());
}

bool Vardenix::checkForInternetOnly() const {
    return engine().application().internetReachability() != engine::NetworkReachability::NotReachable;
}

bool Vardenix::getEnableNoInternetCheck() {
    // A value never stored reads as 0, and a failing store also answers false, so the no-internet
    // dialog stays off unless it was switched on explicitly.
    try {
        return engine().store().GetInt("EnableNoInternetCheck", 0) == 1;
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Issue with Getting Internet Check. ") + e.what());
        return false;
    }
}

void Vardenix::setEnableNoInternetCheck(bool flg) {
    try {
        engine().store().SetInt("EnableNoInternetCheck", flg ? 1 : 0);
        engine().store().Save();
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Issue with Getting Internet Check. ") + e.what());
    }
}

// True means the request may go on, not that there is a connection: offline with the dialog
// setting off also returns true. False comes only together with the dialog and the slowed game.
// Callers that should not raise a dialog, such as the banner methods, use checkForInternetOnly
// instead.
bool Vardenix::checkForNoInternetDialog() {
    if (checkForInternetOnly()) {
        log(kPlace, "Network Aavailable.");
        return true;
    }
    if (logNoInternetOnceOnly) {
        // Cleared before logging, so repeated requests while offline produce a single event.
        logNoInternetOnceOnly = false;
        logEvent("NoInternetConnection");
    }
    if (getEnableNoInternetCheck()) {
        log(kPlace, "Showing Internet Dialog.");
        if (!noInternetDialogUp_) {
            // Remember the game's own speed so that a retry does not un-pause a paused level.
            timeScaleBeforeDialog_ = engine().time().timeScale();
            noInternetDialogUp_ = true;
        }
        if (NoInternetDialog) NoInternetDialog->SetActive(true);
        engine().time().timeScale(0.1f);
        return false;
    }
    return true;
}

void Vardenix::disableNoInternetDialog() {
    // The speed is restored only if the dialog had changed it. Called without a dialog up, this
    // leaves the current time scale alone, since timeScaleBeforeDialog_ would then be stale.
    if (noInternetDialogUp_) engine().time().timeScale(timeScaleBeforeDialog_);
    noInternetDialogUp_ = false;
    if (NoInternetDialog) NoInternetDialog->SetActive(false);
    StartCoroutine(RestartFirebaseAfter(0.3f));
}

engine::Routine Vardenix::RestartFirebaseAfter(float seconds) {
    // Waits in real time because the restored time scale may be 0 in a paused level, where a
    // scaled wait would not end.
    co_await engine::WaitForSecondsRealtime(seconds);
    if (firebaseStarter_)
        firebaseStarter_(true);
    else
        StartFirebaseInitialization = true;  // no start-up bound: let the per-frame step pick it up
}

bool Vardenix::isPlaceholderRecordMissing(Placeholders p) {
    return PlaceholderReader::Instance().getPlceHolderObj(p) == nullptr;
}

// ---------------------------------------------------------------- interstitials

bool Vardenix::ShowInterestitial(Placeholders placeHolderName, const std::string& subPlaceholder,
                                 Action interAdClosed) {
    // Plain callers pass no failure action, so a false return is how they learn of a refusal.
    return RequestInterestitial(placeHolderName, subPlaceholder, std::move(interAdClosed), nullptr);
}

// A false return means the request was refused, and this method itself runs neither action then. A
// caller that owes someone an answer has to act on false, as RequestRewardedVideo does. The
// internet check comes first and can raise the dialog even on a device whose quality is Poor.
bool Vardenix::RequestInterestitial(Placeholders placeHolderName, const std::string& subPlaceholder,
                                    Action interAdClosed, Action showFailed) {
    try {
        if (!checkForNoInternetDialog()) {
            logWarning(kPlace, "No Internet to Show Inter Ads");
            return false;
        }
        if (FirebaseManager::Instance().isQualityPoor()) return false;
        // The placeholder and its sub-name are kept as shared state rather than passed on: the
        // manager call below receives only the two actions.
        Placeholder_Inter = placeHolderName;
        Inter_subPlaceholder = subPlaceholder;
        if (!SDKInitCallSent) {
            NotInitialized();
            return false;
        }
        InterestitialsManager* m = InterestitialsManager::Instance();
        if (!m) return false;
        return m->ShowInterestitial(std::move(interAdClosed), std::move(showFailed));
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception While Showing Inter ") + e.what());
        return false;
    }
}

bool Vardenix::isInterestitialAvailable(Placeholders placeholder, bool loadNewRV) {
    // A missing manager counts as no ad available.
    InterestitialsManager* m = InterestitialsManager::Instance();
    return m && m->isInterestitialAvailable(static_cast<int>(placeholder), loadNewRV);
}

// ---------------------------------------------------------------- rewarded

// Every reward request ends with one answer: completion only when the reward was earned (or, served as
// an interstitial, when it closed), failure for every refusal and every show that did not pay.

void Vardenix::showRewardedVideoAds(Placeholders placeHolderName, const std::string& subPlaceholder,
                                    Action rewardedAdCompleted, Action rewardedFailedCallback) {
    // Wrapping both actions in one answer lets the code below fail it on several paths without
    // risking a second callback to the game.
    RequestRewardedVideo(
        placeHolderName, subPlaceholder,
        RewardAnswer::Create(std::move(rewardedAdCompleted), std::move(rewardedFailedCallback)));
}

// Takes a ready answer instead of two actions so that showRVInter can pass on the one it has
// already created. The paths that end here without a show call Fail; the others leave the decision
// to the Completer and Failer given to a manager. Failing an already decided answer has no effect,
// so the catch block can do it without checking.
void Vardenix::RequestRewardedVideo(Placeholders placeHolderName, const std::string& subPlaceholder,
                                    const std::shared_ptr<RewardAnswer>& answer) {
    try {
        Placeholder_RV = placeHolderName;
        RV_subPlaceholder = subPlaceholder;
        log(kPlace, "Trying to show ad for " + std::string(PlaceholderName(placeHolderName)));
        if (!SDKInitCallSent) {
            NotInitialized();
            answer->Fail();
            return;
        }
        if (FirebaseManager::Instance().isQualityPoor()) {
            answer->Fail();
            return;
        }
        if (!checkForNoInternetDialog()) {
            engine().application().ShowToast(
                "Rewarded Videos are Not Available. Check your Internet Connection.");
            answer->Fail();
            return;
        }
        RVManager* rv = RVManager::Instance();
        // Only a warning at this point, because the interstitial substitute below works without
        // the rewarded manager. The normal path tests the pointer again before using it.
        if (!rv) logWarning(kPlace, "RV MANAGER IS NULL.");
        if (ShowInterInsteadOfRV) {
            logWarning(kPlace, "Showing Interestitials Instead of Rewarded Videos.");
            // Done before the request, so that the time since the last ad includes a full extra
            // interval when the interstitial is considered.
            MoveAdTimerBack();
            // The interstitial closing is the reward; one that is refused or fails to show is not.
            if (!RequestInterestitial(Placeholder_RV, RV_subPlaceholder, answer->Completer(),
                                      answer->Failer()))
                answer->Fail();
            return;
        }
        if (!rv || !rv->showRewardedVideoAds(answer->Completer(), answer->Failer())) {
            engine().application().ShowToast(
                "Rewarded Videos are Not Available. Check your internet connection.");
            answer->Fail();
        }
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception While Showing RVs ") + e.what());
        answer->Fail();
    }
}

void Vardenix::showRVInter(Placeholders placeHolderName, const std::string& subPlaceholder,
                           Action rewardedAdCompleted, Action rewardedFailedCallback) {
    // Created outside the try block so that the catch block can still fail it.
    auto answer = RewardAnswer::Create(std::move(rewardedAdCompleted), std::move(rewardedFailedCallback));
    try {
        Placeholder_RVInter = placeHolderName;
        RVInter_subPlaceholder = subPlaceholder;
        if (!SDKInitCallSent) {
            NotInitialized();
            answer->Fail();
            return;
        }
        if (FirebaseManager::Instance().isQualityPoor()) {
            answer->Fail();
            return;
        }
        if (!checkForNoInternetDialog()) {
            engine().application().ShowToast(
                "Rewarded Videos are Not Available. Check your internet connection.");
            answer->Fail();
            return;
        }
        Placeholder* rec =
            PlaceholderReader::Instance().getPlceHolderObj(PlaceholderReader::Instance().RVInterPlaceholder);
        // A missing record and a disabled one are treated alike, so without a configuration in
        // force this format is refused rather than passed to the normal rewarded path.
        if (!rec || !rec->RVInter.Enabled) {
            logWarning(kPlace, "Rewarded Inters are Nor Admob or They are Not Enabled.");
            answer->Fail();
            return;
        }
        // Network 2 is AdMob, which has its own manager for this format. Other values fall back to
        // a normal rewarded video with the same answer; that method repeats the start-up, quality
        // and internet checks, so they may run twice for one request.
        if (rec->RVInter.Network != 2) {
            RequestRewardedVideo(placeHolderName, RVInter_subPlaceholder, answer);
            return;
        }
        AdmobRVInter* m = AdmobRVInter::Instance();
        if (!m || !m->showAdmobRVInter(placeHolderName, answer->Completer(), answer->Failer())) {
            engine().application().ShowToast(
                "Rewarded Videos are Not Available. Check your Internet Connection.");
            answer->Fail();
        }
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception While Showing RV Inter ") + e.what());
        answer->Fail();
    }
}

bool Vardenix::isRewardedVideoAvailable(Placeholders placeholder, bool loadNewInter) {
    RVManager* m = RVManager::Instance();
    return m && m->isRewardedVideoAvailable(static_cast<int>(placeholder), loadNewInter);
}

bool Vardenix::isRewardedInterestitialAvailble() {
    AdmobRVInter* m = AdmobRVInter::Instance();
    return m && m->isRewardedIntertitialAvailable();
}

// ---------------------------------------------------------------- banners

void Vardenix::ShowBanner(Placeholders name, const std::string& subPlaceholder, AdSize adSize,
                          AdPosition admobPosition, MaxAdViewPosition maxPosition, bool isBannerExpandable) {
    try {
        // A banner does not raise the no-internet dialog; offline it is just skipped. This return
        // comes before the placeholder is stored, so an offline request leaves the remembered
        // banner as it was.
        if (!checkForInternetOnly()) {
            logWarning(kPlace, "No Internet to Show Banner Ads");
            return;
        }
        if (FirebaseManager::Instance().isQualityPoor()) return;
        Placeholder_Banner = name;
        banner_subPlaceholder = subPlaceholder;
        mBannerExpandable = isBannerExpandable;
        auto& reader = PlaceholderReader::Instance();
        Placeholder* rec = reader.getPlceHolderObj(reader.SimpleBannerPlaceHolder);
        if (!rec) {
            logWarning(kPlace, "Banners Json Object is Null. Check JSON");
            return;
        }
        if (!rec->SimpleBanner.Enabled) {
            logWarning(kPlace, "Banners are Disabled from Json");
            return;
        }
        // The first allowed session is included: with StartFromSession at 3, session 2 is refused
        // and session 3 passes.
        if (SDKsessionNumber < rec->SimpleBanner.StartFromSession) {
            logWarning(kPlace, "Banners Cannot be Shown Due to Session Number." +
                                   std::to_string(rec->SimpleBanner.StartFromSession) + "/" +
                                   std::to_string(SDKsessionNumber));
            return;
        }
        if (AdmobBanners* ab = AdmobBanners::Instance())
            ab->setAdmobSizeAndPositionForBanners(adSize, admobPosition);
        // These values are copied out of the record because the dispatched block may run later,
        // and installing another configuration would leave rec dangling. Network 2 selects AdMob
        // and other values select MAX.
        const bool onAdmob = rec->SimpleBanner.Network == 2;
        const std::string network = onAdmob ? "Admob" : "Max";
        const bool adaptive = rec->SimpleBanner.Adaptive;
        MainThreadDispatcher::Execute(Guard(this, [=](Vardenix& self) {
            bool requested = false;
            if (onAdmob) {
                if (AdmobBanners* ab = AdmobBanners::Instance())
                    requested = ab->ShowBanner(adSize, admobPosition, isBannerExpandable, adaptive);
            } else if (MaxBanners* mb = MaxBanners::Instance()) {
                requested = mb->ShowBanner(maxPosition, adaptive);
            }
            // A missing manager or a refused show is not reported as a request. The report is made
            // inside this block because the outcome is known only here.
            if (!requested) return;
            if (self.isAnalyticsReady())
                FirebaseManager::Instance().LogAdShowRequestedData(FirebaseManager::AdFormats::Banner, name,
                                                                   subPlaceholder, network);
            else
                self.setBufferDataObjs(AdData(FirebaseManager::AdStatus::ShowAdRequested,
                                              FirebaseManager::AdFormats::Banner, name, subPlaceholder,
                                              network));
        }));
        printBannerStatus("ShowBanner");
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception While Showing Banner ") + e.what());
    }
}

void Vardenix::showBigBanner(Placeholders name, const std::string& subPlaceholder, AdPosition admobPosition,
                             MaxAdViewPosition maxPosition) {
    try {
        if (!checkForInternetOnly()) {
            logWarning(kPlace, "No Internet to Show MRect Banner Ads");
            return;
        }
        if (FirebaseManager::Instance().isQualityPoor()) return;
        Placeholder_BigBanner = name;
        Bigbanner_subPlaceholder = subPlaceholder;
        if (!SDKInitCallSent) {
            NotInitialized();
            return;
        }
        auto& reader = PlaceholderReader::Instance();
        Placeholder* rec = reader.getPlceHolderObj(reader.MrectPlaceHolder);
        if (!rec) {
            logWarning(kPlace, "MedRect Json Object is Null. Check JSON");
            return;
        }
        if (!rec->MedRect.Enabled) {
            logWarning(kPlace, "MedRect are Disabled from Json");
            return;
        }
        if (SDKsessionNumber < rec->MedRect.StartFromSession) {
            logWarning(kPlace, "MedRect Cannot be Shown Due to Session Number.");
            return;
        }
        // The position is handed over before the dispatched show, and again as its argument. Only
        // AdMob needs this; MAX gets its position with the show call.
        if (AdmobBanners* ab = AdmobBanners::Instance()) ab->setBigBannerPosition(admobPosition);
        const bool onAdmob = rec->MedRect.Network == 2;
        // Captures plain values and not rec, which the next installed configuration would
        // invalidate.
        MainThreadDispatcher::Execute([=] {
            if (onAdmob) {
                if (AdmobBanners* ab = AdmobBanners::Instance()) ab->showBigBanner(admobPosition);
            } else if (MaxBanners* mb = MaxBanners::Instance()) {
                mb->showBigBanner(maxPosition);
            }
        });
        FirebaseManager::Instance().LogAdShowRequestedData(FirebaseManager::AdFormats::MedRect, name,
                                                           subPlaceholder, onAdmob ? "Admob" : "Max");
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception While Showing BigBanner ") + e.what());
    }
}

void Vardenix::showSecondBanner(AdSize adSize, AdPosition admobPosition, MaxAdViewPosition maxPosition) {
    if (!checkForInternetOnly()) {
        logWarning(kPlace, "No Internet to Show Double Banner Ads");
        return;
    }
    if (FirebaseManager::Instance().isQualityPoor()) return;
    printBannerStatus("ShowSecondBanner");
    auto& reader = PlaceholderReader::Instance();
    Placeholder* rec = reader.getPlceHolderObj(reader.DoubleBannerPlaceholder);
    // Disabled and missing records both refuse the banner but log different reasons; the null test
    // in the condition is what lets a missing record reach the second message.
    if (rec && !rec->DoubleBanners.Enabled) {
        logWarning(kPlace, "Double Banners Cant be Shown as they are Disabled.");
        return;
    }
    if (!rec) {
        logWarning(kPlace, "Double Banners Json Object is Null. Check JSON");
        return;
    }
    if (SDKsessionNumber < rec->DoubleBanners.StartFromSession) {
        logWarning(kPlace, "Double Banners Cannot be Shown Due to Session Number." +
                               std::to_string(rec->DoubleBanners.StartFromSession) + "/" +
                               std::to_string(SDKsessionNumber));
        return;
    }
    if (AdmobBanners* ab = AdmobBanners::Instance())
        ab->setAdmobSizeAndPositionForDoubleBanners(adSize, admobPosition);
    const bool onAdmob = rec->DoubleBanners.Network == 2;
    MainThreadDispatcher::Execute([=] {
        if (onAdmob) {
            if (AdmobBanners* ab = AdmobBanners::Instance()) ab->showDoubleBanner(adSize, admobPosition);
        } else if (MaxBanners* mb = MaxBanners::Instance()) {
            mb->ShowDoubleBanner(maxPosition);
        }
    });
}

void Vardenix::hideBanner(int32_t callingPlace) {
    // Both networks are told to hide, since the configuration may have changed since the banner
    // was shown and its current network need not be the one on screen. Managers that do not exist
    // are skipped.
    MainThreadDispatcher::Execute([callingPlace] {
        if (AdmobBanners* ab = AdmobBanners::Instance()) ab->hideBanner(callingPlace);
        if (MaxBanners* mb = MaxBanners::Instance()) mb->hideBanner(callingPlace);
    });
    printBannerStatus("hideBanner");
}

void Vardenix::hideBigBanner(int32_t callingPlace) {
    MainThreadDispatcher::Execute([callingPlace] {
        if (AdmobBanners* ab = AdmobBanners::Instance()) ab->hideBigBanner(callingPlace);
        if (MaxBanners* mb = MaxBanners::Instance()) mb->hideBigBanner(callingPlace);
    });
}

void Vardenix::hideSecondBanner(int32_t callingPlace) {
    MainThreadDispatcher::Execute([callingPlace] {
        if (AdmobBanners* ab = AdmobBanners::Instance()) ab->hideDoubleBanner(callingPlace);
        if (MaxBanners* mb = MaxBanners::Instance()) mb->hideDoubleBanner(callingPlace);
    });
    printBannerStatus("hideSecondBanner");
}

void Vardenix::printBannerStatus(const std::string& callingPlace) {
    auto line = [&](const char* net, BannerStatus simple, BannerStatus dbl) {
        log("Banner", "from " + callingPlace + " " + net + " Banner Status is " + BannerStatusName(simple) +
                          " and DoubleBanner Status is " + BannerStatusName(dbl));
    };
    AdmobBanners* ab = AdmobBanners::Instance();
    MaxBanners* mb = MaxBanners::Instance();
    // A missing manager is printed as None, the same as one with no banner, so the line alone does
    // not tell the two apart.
    line("Admob", ab ? ab->SimpleBannerStatus : BannerStatus::None,
         ab ? ab->DoubleBannerStatus : BannerStatus::None);
    line("Max", mb ? mb->SimpleBannerStatus : BannerStatus::None,
         mb ? mb->DoubleBannerStatus : BannerStatus::None);
}

bool Vardenix::canShowDoubleBanners() {
    auto& reader = PlaceholderReader::Instance();
    Placeholder* rec = reader.getPlceHolderObj(reader.DoubleBannerPlaceholder);
    // Reads the configuration only. showSecondBanner can still refuse after a true answer, because
    // it also checks the connection, device quality and session number.
    return rec && rec->DoubleBanners.Enabled;
}

void Vardenix::handleBannersAfterAdSDKsInit() {
    // Goes on when either the automatic banner is enabled or the game asked for one too early;
    // only when both are false is there nothing to show.
    if (!EnableBannerOnInit && !bannerCalledBeforeInit) {
        logWarning(kPlace, "No Call sent to Show Auto Banners After SDK Inits.");
        return;
    }
    log(kPlace, "Show Banner Called Before Init.");
    // Repeats the remembered placeholder, sub-name and expandable flag with the size and positions
    // from the stored settings. The usual banner gates apply again.
    ShowBanner(Placeholder_Banner, banner_subPlaceholder, AdmobBannerSize, AdmobBannerPosition,
               MaxBannerPosition, mBannerExpandable);
}

bool Vardenix::getShowMultipleOpenAds() {
    auto& reader = PlaceholderReader::Instance();
    Placeholder* rec = reader.getPlceHolderObj(reader.OpenAdPlaceHolder);
    if (!rec) {
        logWarning(kPlace, "OpenAd Json Object is Null. Check JSON");
        return false;
    }
    if (!rec->OpenAd.ShowOnResume) {
        logWarning(kPlace, "OpenAds are Disabled on Resume from Json");
        return false;
    }
    return true;
}

void Vardenix::showOpenAdBG(const std::string& callingPlace, bool show) {
    log(kPlace, "OpenAdBG " + std::string(show ? "shown" : "hidden") + " from " + callingPlace);
    if (OpenAdBG) OpenAdBG->SetActive(show);
}

void Vardenix::enabelRVInterAds() {
    if (RVInterObj) RVInterObj->SetActive(true);
}

// Stricter than BufferSinksSettled: with Solar Engine switched off this is false, while there a
// switched-off service counts as settled. A banner request buffered because of this answer can
// therefore be sent by the next flush.
bool Vardenix::isAnalyticsReady() const {
    // Solar Engine's own readiness is reported by its bridge.
    return EnableSolarEngine && solarInitialized_ && (!EnableByteBrew || ByteBrewLibraryReady());
}

bool Vardenix::ByteBrewLibraryReady() const {
    // The own flag is tried first; otherwise the library is asked directly, after both pointers
    // have been checked.
    return byteBrewInitialized_ ||
           (gServices && gServices->byteBrew && gServices->byteBrew->isByteBrewInitialized());
}

// Settled means that waiting longer changes nothing: the service is up, switched off, not used for
// this user, or, for Solar Engine, has failed to start. Counting failure as settled keeps one
// broken service from holding entries in the buffer for the whole run.
Vardenix::BufferSinks Vardenix::BufferSinksSettled() const {
    // A child user gets neither Firebase nor ByteBrew in this run; waiting for them would only hold
    // the Solar Engine post-backs.
    BufferSinks s;
    s.firebase = FirebaseManager::Instance()._FirebaseOkToUse || UserTypeChild;
    const Vardenix_SolarEngine* se = Vardenix_SolarEngine::Recorded();
    s.solar =
        !EnableSolarEngine || solarInitialized_ || (se && (se->isSolarInitialized || se->solarInitFailed));
    s.byteBrew = !EnableByteBrew || UserTypeChild || ByteBrewLibraryReady();
    return s;
}

// Must agree with SendToSettledDestinations. FlushBufferWhenReady wakes on a true answer, so an
// entry called ready here that the sender then leaves unchanged would trigger a flush again and
// again.
bool Vardenix::EntryReady(const AdData& entry, const BufferSinks& sinks) {
    // A held-back MAX impression is a Firebase event only; show requests and paid reports are mirrored
    // to ByteBrew, and only paid reports carry revenue for Solar Engine.
    const bool analytics = sinks.firebase && sinks.byteBrew;
    if (entry.MaxImpression) return sinks.firebase;
    if (entry.AdStatus == FirebaseManager::AdStatus::ShowAdRequested) return analytics;
    return (!entry.SentToSolarEngine && sinks.solar) || (!entry.SentToAnalytics && analytics);
}

bool Vardenix::isBufferEntryReady(const AdData& entry) const {
    return EntryReady(entry, BufferSinksSettled());
}

// True means the entry is finished and can be forgotten; false means it has to wait. A paid report
// can go out in two parts: if Solar Engine settles first, it is posted there, SentToSolarEngine is
// set and false is returned. Once Firebase and ByteBrew settle, only the analytics part is sent
// and the result is true.
bool Vardenix::SendToSettledDestinations(AdData& entry, const BufferSinks& sinks, bool fromBuffer) {
    auto& fb = FirebaseManager::Instance();
    const bool analytics = sinks.firebase && sinks.byteBrew;
    // A MAX impression held back while Firebase was not ready: only its "ad_impression" is due.
    if (entry.MaxImpression) {
        // Waits for Firebase alone, not for ByteBrew. A failed log call below still ends in true,
        // so it is not tried again.
        if (!sinks.firebase) return false;
        if (entry.MaxAdData && AdReports::Current().logMaxAdImpression(*entry.MaxAdData))
            log(kPlace, "Buffer Entry Max ad_impression Done");
        else
            logWarning(kPlace, "ISSUES IN FIREBASE SDK While Logging buffered ad_impression for Max.");
        return true;
    }
    if (entry.AdStatus == FirebaseManager::AdStatus::ShowAdRequested) {
        if (!analytics) return false;
        if (fromBuffer) log(kPlace, "Pushing Buffer Data for AdStatus ShowAdRequested");
        fb.LogAdShowRequestedData(entry.AdFormat, entry.PlaceholderName, entry.SubPlaceholder, entry.network);
        return true;
    }
    const bool solarDue = !entry.SentToSolarEngine && sinks.solar;
    const bool analyticsDue = !entry.SentToAnalytics && analytics;
    if (fromBuffer && (solarDue || analyticsDue)) {
        log(kPlace, "Pushing Buffer Data for AdStatus AdPaid");
        log(kPlace, std::string("Buffer Ad Status: ") + AdStatusName(entry.AdStatus) +
                        ", Ad Format: " + AdFormatName(entry.AdFormat) +
                        ", Placeholder: " + std::string(PlaceholderName(entry.PlaceholderName)));
    }
    // An entry that names both networks cannot be told apart: it is dropped.
    if (entry.AdmobData && entry.MaxAdData) return true;
    if (solarDue) {
        // Marked even when there is no bridge to post to; otherwise the entry could never become
        // finished and would stay in the buffer.
        entry.SentToSolarEngine = true;
        // Solar Engine switched off, or its bridge never started: there is no one to post to.
        Vardenix_SolarEngine* se = EnableSolarEngine ? Vardenix_SolarEngine::Recorded() : nullptr;
        if (se) {
            if (entry.AdmobData)
                se->trackAdmobRevenue(*entry.AdmobData, entry.AdFormat);
            else if (entry.MaxAdData)
                se->trackMaxRevenue(*entry.MaxAdData, entry.AdFormat);
        }
    }
    if (analyticsDue) {
        entry.SentToAnalytics = true;
        if (entry.AdmobData) {
            fb.logAdmobData(entry.AdStatus, entry.AdFormat, entry.PlaceholderName, entry.SubPlaceholder,
                            entry.AdmobData, false, true);
            if (fromBuffer) log(kPlace, "Buffer Entry Admob Done");
        } else if (entry.MaxAdData) {
            if (fromBuffer) log(kPlace, "Buffer Entry Max Done");
            fb.logMaxAdData(entry.AdStatus, entry.AdFormat, entry.PlaceholderName, entry.SubPlaceholder,
                            entry.MaxAdData);
        }
    }
    // Finished only when both parts are marked, whether in this call or an earlier one.
    return entry.SentToSolarEngine && entry.SentToAnalytics;
}

// ---------------------------------------------------------------- buffer of early ad events

void Vardenix::setBufferDataObjs(AdData obj) {
    // A loop and not a single removal, because FlushBuffer puts waiting entries back without
    // looking at the cap, so the list can be over it by more than one. The oldest entries go
    // first, and the new one is always stored.
    while (adDataList.size() >= kAdDataListCap) {
        const AdData& oldest = adDataList.front();
        logWarning(kPlace, std::string("Ad event buffer is full, dropping the oldest entry: ") +
                               AdStatusName(oldest.AdStatus) + " " + AdFormatName(oldest.AdFormat) + " " +
                               std::string(PlaceholderName(oldest.PlaceholderName)));
        adDataList.erase(adDataList.begin());
    }
    adDataList.push_back(std::move(obj));
    log(kPlace, "Object Added to Buffer");
}

void Vardenix::reportAdEvent(AdData entry) {
    try {
        // The entry is this method's own copy. If only one destination took it, the copy with that
        // flag set is what goes into the buffer, so that part is not sent twice. An exception
        // means the entry is logged and not buffered.
        if (!SendToSettledDestinations(entry, BufferSinksSettled(), false))
            setBufferDataObjs(std::move(entry));
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Error while Reporting Ad Event ") + e.what());
    }
}

void Vardenix::logEventWithIntValueParameterWhenReady(const std::string& eventName,
                                                      const std::string& parameterName,
                                                      int32_t parameterValue) {
    // Depends on Firebase alone. Held events go out from FlushBuffer, so they also need
    // pushBufferData to have been called, which starts the routine that watches for readiness.
    if (FirebaseManager::Instance()._FirebaseOkToUse) {
        logEventWithIntValueParameter(eventName, parameterName, parameterValue);
        return;
    }
    heldEvents_.push_back({eventName, parameterName, parameterValue});
    log(kPlace, "Event Held until Firebase is Ready: " + eventName);
}

// Can be called repeatedly: a second watching routine is not started while one runs. The direct
// flush sends what is ready now instead of leaving it to the routine.
void Vardenix::pushBufferData() {
    // From the first flush on, each buffered entry goes out as soon as the services it is for are up,
    // then and whenever later entries arrive.
    if (!bufferFlushRoutine_.IsRunning()) bufferFlushRoutine_ = StartCoroutine(FlushBufferWhenReady());
    FlushBuffer();
    if (!adDataList.empty())
        log(kPlace, "Analytics is not ready; " + std::to_string(adDataList.size()) +
                        " buffered ad events wait for it.");
}

engine::Routine Vardenix::FlushBufferWhenReady() {
    for (;;) {
        // The service states are read once per test and used for all entries. An empty buffer, or
        // one whose entries still wait for their services, keeps the routine asleep; each wake-up
        // leads to one flush and then a new wait.
        co_await engine::WaitUntil([this] {
            const BufferSinks sinks = BufferSinksSettled();
            if (!heldEvents_.empty() && sinks.firebase) return true;
            for (const AdData& entry : adDataList)
                if (EntryReady(entry, sinks)) return true;
            return false;
        });
        FlushBuffer();
    }
}

void Vardenix::FlushBuffer() {
    log(kPlace, "Buffer Data List Size is " + std::to_string(adDataList.size()));
    // Taken once, so the whole pass judges the entries by the same state even if a service comes
    // up midway; the next pass picks that up.
    const BufferSinks sinks = BufferSinksSettled();
    // Held start-up events go first, as they happened first. A child's are dropped by the analytics gate.
    if (sinks.firebase) {
        // Swapped into a local list first, so that an event held again during logging cannot
        // disturb the loop.
        std::vector<HeldEvent> events;
        events.swap(heldEvents_);
        for (const HeldEvent& e : events) logEventWithIntValueParameter(e.name, e.parameterName, e.value);
    }
    // Reports made while flushing may buffer again; they queue behind the entries still waiting.
    std::vector<AdData> entries;
    entries.swap(adDataList);
    std::vector<AdData> waiting;
    for (AdData& entry : entries) {
        try {
            // An entry whose sending throws is not added to the waiting list, so it is dropped
            // instead of failing again on each flush.
            if (!SendToSettledDestinations(entry, sinks, true)) waiting.push_back(std::move(entry));
        } catch (const std::exception& e) {
            log(kPlace, std::string("Error while Logging Caches Data ") + e.what());
        }
    }
    // Put in front to keep the order of arrival. With A, B and C buffered, B sent and D added
    // during the pass, the buffer ends as A, C, D.
    adDataList.insert(adDataList.begin(), std::make_move_iterator(waiting.begin()),
                      std::make_move_iterator(waiting.end()));
}

// ---------------------------------------------------------------- app-open pause and ad break

void Vardenix::pauseOpenAdsTemporarily() {
    pauseOpenAds = true;
    log(kPlace, "Temporary OpenAds Paused Enabled");
}

void Vardenix::enableOpenAdsWhichWereTemporarilyPaused(float delay) {
    log(kPlace, "Call sent to Enable Temporary OpenAds Paused");
    // A pending timer is stopped first, so the latest call sets the end of the pause. With a delay
    // of 0 this only cancels that timer: pauseOpenAds keeps its value.
    StopCoroutine(openAdsReenable_);
    if (delay > 0) openAdsReenable_ = StartCoroutine(EnableOpenAdsAfter(delay));
}

engine::Routine Vardenix::EnableOpenAdsAfter(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    pauseOpenAds = false;
    log(kPlace, "Temporary OpenAds Paused Disabled");
}

// ---------------------------------------------------------------- return to the app

void Vardenix::HandleReturnToApp() {
    // The pause is tested first, so a paused return shows nothing and keeps isBannerClicked for a
    // later one. Another return during the 8 seconds restarts the wait: returns at 0 and 5 seconds
    // end the pause at 13.
    if (pauseOpenAds) {
        // The pause ends a while after the return so that the next return can show an ad.
        logWarning(kPlace, "Cannot Show Open Ads because they are Temporarily Disabled.");
        enableOpenAdsWhichWereTemporarilyPaused(8);
        return;
    }
    if (!AdsSDKInitialized) return;
    log(kPlace, "Show OpenAds on State Changed.");
    auto& reader = PlaceholderReader::Instance();
    Placeholder* rec = reader.getPlceHolderObj(reader.OpenAdPlaceHolder);
    if (!rec) {
        logWarning(kPlace, "OpenAds OnResume Json Object is Null. Check JSON");
        return;
    }
    if (!rec->OpenAd.ShowOnResume) {
        logWarning(kPlace, "OpenAds OnResume are Disabled from Json");
        return;
    }
    if (rec->OpenAd.Network != kNetworkAdmob) {
        // A quick second return replaces the waiting attempt, so two returns within half a second
        // lead to one open ad check.
        StopCoroutine(resumeOpenAd_);
        resumeOpenAd_ = StartCoroutine(ResumeOpenAdAfter(0.5f));
        return;
    }
    OpenAdsManager* openAds = OpenAdsManager::Instance();
    // A banner click takes priority over the interstitial on resume: this branch either returns
    // without an ad or goes on to the open ad check at the end.
    if (isBannerClicked) {
        // Back from a banner's landing page.
        isBannerClicked = false;
        Placeholder* banners = reader.getPlceHolderObj(reader.SimpleBannerPlaceHolder);
        if (!banners || !banners->SimpleBanner.ShowOpenAdsAfterClick) {
            enableOpenAdsWhichWereTemporarilyPaused(8);
            return;
        }
        // Resetting the delay timer and cancelling a pending re-enable comes before the check
        // below, so that the open ad after a click is judged with a delay of 0.
        if (openAds) openAds->OpenAdsDelayTimer = 0;
        enableOpenAdsWhichWereTemporarilyPaused(0);
    } else if (openAds && openAds->ShowInterestitialOnResume) {
        // The interstitial takes the place of the open ad. Its result is not used, so a refused
        // interstitial does not fall back to an open ad.
        ShowInterestitial(Placeholders::Revive, "OnResume");
        log(kPlace, "Trying to Show Inter Ads onResume.");
        return;
    }
    if (openAds) openAds->checkForOpenAdsOnStateChanged(true);
}

engine::Routine Vardenix::ResumeOpenAdAfter(float seconds) {
    // Real time is used so that a paused game does not hold up the attempt.
    co_await engine::WaitForSecondsRealtime(seconds);
    // The state may have changed during the wait (an ad started, the layer was reset).
    if (!AdsSDKInitialized || pauseOpenAds) co_return;
    if (OpenAdsManager* openAds = OpenAdsManager::Instance()) openAds->checkForOpenAdsOnStateChanged(true);
}

void Vardenix::setAdBreakCallBack(Action YourAdBreakFuntion, bool runOnlyOnce) {
    // With ad breaks disabled the action is not stored either, so enabling them later does not
    // start this one; it has to be registered again.
    if (!EnableAdBreak) {
        logWarning(kPlace, "AdBreak is Disabled..Make sure it is enabled.");
        return;
    }
    adBreakCallBack = std::move(YourAdBreakFuntion);
    // One timer at a time: a second registration replaces the running timer.
    StopCoroutine(adBreakRoutine_);
    // Raised before the new routine starts, because that routine copies the number when its body
    // first runs. If an action running in routine 1 registers a new break, the number becomes 2,
    // the old routine sees the difference and ends, and the new one carries on with 2.
    ++adBreakGeneration_;
    adBreakRoutine_ = StartCoroutine(AdBreakTimerRoutine(runOnlyOnce));
    adBreakEverStarted_ = true;
    log(kPlace, "AdBreak Started");
}

engine::Routine Vardenix::AdBreakTimerRoutine(bool runOnlyOnce) {
    const int generation = adBreakGeneration_;
    for (;;) {
        // AdBreakTimer is read anew each round, so a changed value applies from the next wait. The
        // wait counts real time and so continues while the game is paused.
        co_await engine::WaitForSecondsRealtime(static_cast<float>(AdBreakTimer));
        // A copy runs: the action may register a new one in its place.
        if (Action action = adBreakCallBack) action();
        // The action may have registered a new ad break or stopped this one.
        if (runOnlyOnce || generation != adBreakGeneration_) co_return;
        log(kPlace, "AdBreak Timer Restarted.");
    }
}

void Vardenix::stopAdBreakLogic() {
    if (!adBreakEverStarted_) {
        log(kPlace, "AdBreak Coroutine is Null so there is nothing to Stop.");
        return;
    }
    StopCoroutine(adBreakRoutine_);
    // Needed besides StopCoroutine for a stop called from within the ad break action itself: the
    // routine is then in the middle of a step and ends when it compares the numbers.
    ++adBreakGeneration_;
    log(kPlace, "AdBreak Coroutine Stopped.");
}

// ---------------------------------------------------------------- analytics

void Vardenix::logEvent(const std::string& eventName) {
    FirebaseManager::Instance().logEvent(eventName);
}

void Vardenix::logEventWithIntValueParameter(const std::string& eventName, const std::string& parameterName,
                                             int32_t parameterValue) {
    FirebaseManager::Instance().logEventWithIntValueParameter(eventName, parameterName, parameterValue);
}

void Vardenix::logEventWithStringValueParameter(const std::string& eventName,
                                                const std::string& parameterName,
                                                const std::string& parameterValue) {
    FirebaseManager::Instance().LogEventWithStringValueParameter(eventName, parameterName, parameterValue);
}

void Vardenix::logLevelProgression(FirebaseManager::LevelStatus levelStatus,
                                   FirebaseManager::LevelType levelType, int32_t LevelNumber,
                                   FirebaseManager::LevelFailReason levelFailReason, bool boosterUsed,
                                   const std::string& boosterName, int32_t boosterUsedCount,
                                   int32_t bootserBalance, int32_t wrongMoveCount, int32_t remainingHealth,
                                   const std::string& CurrencyName, int32_t CurrencyBalance,
                                   int32_t MoveCount) {
    // Firebase gets the status, type, number and fail reason; booster, health, move and currency
    // details go only to ByteBrew, and only when its helper exists.
    FirebaseManager::Instance().logLevelProgression(levelStatus, levelType, LevelNumber, levelFailReason);
    if (ByteBrewHelper* bb = ByteBrewHelper::Instance())
        bb->logAutoLevelProgressionEvents(levelStatus, LevelNumber, levelType, boosterUsed, boosterName,
                                          boosterUsedCount, bootserBalance, wrongMoveCount, remainingHealth,
                                          CurrencyBalance, CurrencyName, MoveCount, levelFailReason);
    // Milestone at every fifth level, whatever the status.
    if (LevelNumber > 0 && LevelNumber % 5 == 0) {
        // Level 10 gives "Level10Completed", and level 12 gives nothing. The test for a positive
        // number is needed because 0 also divides by 5 without remainder.
        const std::string milestone = "Level" + std::to_string(LevelNumber) + "Completed";
        if (ByteBrewHelper* bb = ByteBrewHelper::Instance()) bb->SendByteBrewEvent(milestone, {});
        logEvent(milestone);
    }
}

void Vardenix::logPowerUpUsage(FirebaseManager::PowerUpNames name, const std::string& asPerGame) {
    // Goes to Firebase only, unlike level progress.
    FirebaseManager::Instance().logPowerUpUsage(name, asPerGame);
}

void Vardenix::logCurrencySource(const std::string& currency, int32_t balance, int32_t amount,
                                 CurrencySourceType sourceType, const std::string& source,
                                 const std::string& offerId, OfferType offerType) {
    // Currency events, here and in logCurrencySink, go to ByteBrew only. Without its helper they
    // are dropped silently and not held for later, unlike the buffered ad events.
    if (ByteBrewHelper* bb = ByteBrewHelper::Instance())
        bb->LogCurrencySource(currency, balance, amount, sourceType, source, offerId, offerType);
}

void Vardenix::logCurrencySink(const std::string& currency, int32_t balance, int32_t amount, SinkType sink) {
    if (ByteBrewHelper* bb = ByteBrewHelper::Instance()) bb->LogCurrencySink(currency, balance, amount, sink);
}
