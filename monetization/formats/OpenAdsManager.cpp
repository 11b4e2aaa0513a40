// Starts AdMob and MAX for the user at hand, sends the first loads of the other formats, and owns the
// app-open ad: the one shown while the splash scene waits, which decides when the main menu comes up,
// and the one shown when the player returns to the app. Network answers only raise flags or queue
// actions on the main thread; the per-frame routine does the work.
#include "monetization/formats/OpenAdsManager.h"

#include <charconv>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/AdData.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/MultipleOpenAds.h"
#include "monetization/formats/RVManager.h"
#include "monetization/formats/RetryBackOff.h"
#include "services/services.h"

namespace {

namespace admob = services::admob;
namespace max = services::max;
using Formats = FirebaseManager::AdFormats;
using Status = FirebaseManager::AdStatus;

// Serves both as the tag of the log lines and as the caller name given to showOpenAdBG.
constexpr const char* kPlace = "OpenAdsManager";
constexpr const char* kSubPlaceholder = "OpenAd";
// Used for the show-requested report alone; the other events here use kSubPlaceholder. Merging the
// two would change the names under which events are reported.
constexpr const char* kShowSubPlaceholder = "OpenAds";
constexpr float kNoLaunchAdWait = 5;
constexpr float kDelayedMenu = 0.3f;
constexpr float kAdmobLoadDelay = 0.3f;
// The pause between covering the screen and hiding the banners, and the actual show call in
// ShowOpenAd_CR.
constexpr float kShowDelay = 0.5f;
constexpr int kMaxAutomaticPreloads = 2;

engine::Ref<OpenAdsManager> gInstance;
// The constant exists for its initialiser, which runs with the other statics and registers the
// reset of gInstance. It stands after gInstance because both are initialised in this order.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { gInstance.reset(); });
    return true;
}();

std::string Str(bool b) {
    return b ? "True" : "False";
}

// Gives the shortest text that reads back as the same double, whatever the locale: 10 becomes "10"
// and 0.5 becomes "0.5". A float is widened first, so 0.3f would print as 0.30000001192092896.
std::string Num(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Fills "{0}", "{1}", ... with the arguments in order.
std::string Format(std::string text, std::initializer_list<std::string> args) {
    int i = 0;
    for (const std::string& arg : args) {
        std::string key = "{";  // built in steps: g++ 12 -O3 warns falsely on "x" + std::string
        key += std::to_string(i++);
        key += '}';
        // Replaces the first match per argument and drops an argument that has no placeholder. The
        // search starts at the beginning each time, so an inserted text that itself contains "{1}"
        // would be filled by the next argument.
        if (const size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), arg);
    }
    return text;
}

void Log(const std::string& msg) {
    VardenixLog::log(kPlace, msg);
}
void Warn(const std::string& msg) {
    VardenixLog::logWarning(kPlace, msg);
}

PlaceholderReader& Reader() {
    return PlaceholderReader::Instance();
}

// Points into the reader's own record and is null when there is none. The callers then take it as
// not on MAX, not shown on launch, and session thresholds of 0.
const AdType* OpenAdEntry() {
    Placeholder* rec = Reader().getPlceHolderObj(Reader().OpenAdPlaceHolder);
    return rec ? &rec->OpenAd : nullptr;
}
// The one switch between the two networks for the app-open ad. A missing record or another network
// value takes the AdMob path.
bool OpenAdsOnMax() {
    const AdType* e = OpenAdEntry();
    return e && e->Network == kNetworkMax;
}
bool ShowOnLaunch() {
    const AdType* e = OpenAdEntry();
    return e && e->ShowOnLaunch;
}
int32_t SimpleBannerNetwork() {
    Placeholder* rec = Reader().getPlceHolderObj(Reader().SimpleBannerPlaceHolder);
    return rec ? rec->SimpleBanner.Network : 0;
}
bool RVInterOnAdmob() {
    Placeholder* rec = Reader().getPlceHolderObj(Reader().RVInterPlaceholder);
    return rec && rec->RVInter.Enabled && rec->RVInter.Network == kNetworkAdmob;
}

// A borrowed pointer: the shared pointer in Services owns the client. It is fetched again at each
// step and checked for null, because the services may not exist yet.
admob::Client* Admob() {
    services::Services* s = Vardenix::GetServices();
    return s ? s->admob.get() : nullptr;
}
max::Client* Max() {
    services::Services* s = Vardenix::GetServices();
    return s ? s->max.get() : nullptr;
}

std::string ErrorCode(const std::optional<admob::AdError>& e) {
    return e ? std::to_string(e->code) : std::string();
}
std::string ErrorMessage(const std::optional<admob::AdError>& e) {
    return e ? e->message : std::string();
}

// A banner that is still loading counts too, otherwise it could appear on top of the app-open ad
// when its load finishes.
bool Active(BannerStatus s) {
    return s == BannerStatus::Loading || s == BannerStatus::Shown;
}

}  // namespace

// ---------------------------------------------------------------- instance
IRONVALE_COMPONENT(OpenAdsManager) {
    type.Instance([] { return OpenAdsManager::Instance(); });
    type.Field("OpenAdsDelayTimer", &OpenAdsManager::OpenAdsDelayTimer);
    type.Field("preLoadOpenAd", &OpenAdsManager::preLoadOpenAd);
    type.Field("ShowInterestitialOnResume", &OpenAdsManager::ShowInterestitialOnResume);
    type.Field("multipleOpenAdsCounter", &OpenAdsManager::multipleOpenAdsCounter);
}

OpenAdsManager* OpenAdsManager::Instance() {
    // The search further down serves callers that come before Awake has run. Its result is not
    // stored; Awake alone claims gInstance.
    if (OpenAdsManager* m = gInstance.get()) return m;
    if (!engine::Engine::HasCurrent()) return nullptr;
    return engine::Engine::Current().FindObjectOfType<OpenAdsManager>();
}

void OpenAdsManager::Awake() {
    if (OpenAdsManager* existing = gInstance.get(); existing && existing != this) {
        // A second manager removes its whole game object and returns before claiming the instance,
        // so the first one and its launch state stay in charge.
        engine().Destroy(&gameObject());
        return;
    }
    gInstance = this;
    loadTime = engine().wallClock().UtcNow();
}

void OpenAdsManager::OnDestroy() {
    UnsubscribeMaxEvents();
    // The check matters for a duplicate: its destruction must not clear the reference to the
    // manager that stays.
    if (gInstance.get() == this) gInstance.reset();
}

int OpenAdsManager::getmultipleOpenAdsCounter() const {
    return multipleOpenAdsCounter;
}
void OpenAdsManager::setmultipleOpenAdsCounter(int counter) {
    multipleOpenAdsCounter = counter;
}
void OpenAdsManager::setOpenAdsDelayTimer(int seconds) {
    OpenAdsDelayTimer = seconds;
}

// ---------------------------------------------------------------- per frame

void OpenAdsManager::LateUpdate() {
    // Flags are handled in a fixed order and each is lowered before its work, so the work may
    // raise it again for a later frame. Callbacks can therefore set a flag at a moment when
    // showing or loading at once would be wrong.
    Vardenix* v = Vardenix::Instance();
    // First in the order, so a start requested further down in this frame, for example by
    // InitMaxSDK, is carried out in the next one.
    if (startAdmobSDK) {
        startAdmobSDK = false;
        startAdmobSDKs();
    }
    if (InitSDKManually) {
        InitSDKManually = false;
        // An AdMob that is up stays up; one that is down starts again, even while a MAX start is
        // outstanding (which keeps InitMaxSDK from reaching it).
        InitMaxSDK("InitSDK Manualy");
        // InitMaxSDK may already have raised startAdmobSDK; this covers the paths on which it
        // returned before doing so.
        if (Reader().isAdmobEnabled && !AdmobSDKInitted && !startAdmobSDK) InitAdmobSDK();
        // An ad that loads after this late start does not cover the screen: the next show step
        // uses up this flag and shows nothing.
        TimerOverForOpenAdToShow = true;
        // Flags further down stay raised and are handled in the next frame.
        return;
    }
    if (StartOpenAdLogic) {
        StartOpenAdLogic = false;
        StartOpenAdLogicFlow();
    }
    // The menu comes up once. With mainMenuSet true, a later request has no effect, so the timers,
    // the ad events and the fail-safes can all ask for it independently.
    if (shouldSetMainMenu && !mainMenuSet) {
        shouldSetMainMenu = false;
        // The splash test is made before the scene change is asked for, while the active scene
        // name still tells that the launch is running.
        if (InSplashScene()) LaunchOver();
        if (v) v->setMainmenuScene(menuCallingPlace);
        mainMenuSet = true;
        // Covers a network that came up without its first loads having gone out. loadIntersAndRVs
        // keeps a sent flag per network, so earlier loads are not repeated.
        if (FirebaseManager::Instance().shouldShowOpenAdsOnStartUpBasedOnSessionNumber())
            loadIntersAndRVs("shouldSetMainMenu");
    }
    // Comes after the menu step: if both flags are raised in one frame, LaunchOver has already
    // marked the launch as over and the ad is dropped instead of covering the menu.
    if (ShowOpenAd) {
        ShowOpenAd = false;
        showOpenAds();
    }
    if (loadOpenAdsForPreloading) {
        loadOpenAdsForPreloading = false;
        LoadOpenAds(false);
    }
    // The three banner flags are raised by RequestBannersBack once an app-open ad has ended. The
    // banners return with the positions and placeholders that Vardenix holds.
    if (showBanner) {
        showBanner = false;
        if (v)
            v->ShowBanner(v->Placeholder_Banner, v->banner_subPlaceholder, v->AdmobBannerSize,
                          v->AdmobBannerPosition, v->MaxBannerPosition, v->mBannerExpandable);
    }
    if (showDoubleBanners) {
        showDoubleBanners = false;
        if (v)
            v->showSecondBanner(AdSize::Banner(), v->AdmobDoubleBannerPosition, v->MaxDoubleBannerPosition);
    }
    if (showBigBanner) {
        showBigBanner = false;
        if (v)
            v->showBigBanner(v->Placeholder_BigBanner, v->Bigbanner_subPlaceholder, v->AdmobMRECPosition,
                             v->MaxMRECPosition);
    }
    // Raised by MAX's hidden event. AdMob's close is handled in OnAdmobOpenAdClosed and does not
    // pass through here.
    if (OpenAdsClosed) {
        OpenAdsClosed = false;
        openAdsClosedFuntion();
    }
}

// ---------------------------------------------------------------- launch

void OpenAdsManager::StartOpenAdLogicFlow() {
    Log("StartOpenAdLogic Started.");
    Vardenix* v = Vardenix::Instance();
    if (v && !v->checkForInternetOnly()) {
        Warn("Fail Safe for AppOpenAd No Internet.");
        // The menu is requested without waiting for an ad, but the networks are still started
        // below, so ads can work once a connection is there.
        RequestMainMenu("FailSafeAppOpenAd");
    }
    InitMaxSDK("StartOpenAdLogic");
    if (!FirebaseManager::Instance().shouldShowOpenAdsOnStartUpBasedOnSessionNumber())
        CR_WaitForSDKsWhenNoOpenAds = StartCoroutine(WaitForSDKsInCaseOfNoOpenAds());
    // Runs with or without a launch ad. Without one, the fixed 5-second wait runs beside it and
    // whichever ends first brings the menu; mainMenuSet makes the other one harmless.
    CR_MaxWaitToSwitchScenes = StartCoroutine(MaxWaitToSwitchScenes());
}

engine::Routine OpenAdsManager::WaitForSDKsInCaseOfNoOpenAds() {
    co_await engine::WaitForSecondsRealtime(kNoLaunchAdWait);
    CR_WaitForSDKsWhenNoOpenAds = {};
    Warn("No OpenAds are Enabled and Time Over for SDKs Init. Setting MainMenu.");
    shouldSetMainMenu = true;
}

engine::Routine OpenAdsManager::MaxWaitToSwitchScenes() {
    Vardenix* v = Vardenix::Instance();
    // Falls back to 10 seconds when there is no Vardenix to ask.
    const float wait = v ? v->maxWaitToShowOpenAd : 10;
    co_await engine::WaitForSecondsRealtime(wait);
    // If the splash scene was left during the wait, there is nothing to rescue and only the handle
    // is cleared.
    if (InSplashScene()) {
        Log("Scene Switched after Waiting for Ad. " + Num(wait) + " Secs");
        RequestMainMenu("MaxWaitToSwitchScenes");
        // An ad that loads after the limit is too late: with a limit of 10 seconds, one that
        // arrives at 12 is dropped by showOpenAds.
        TimerOverForOpenAdToShow = true;
        LogSDKStartTime();
    }
    CR_MaxWaitToSwitchScenes = {};
}

engine::Routine OpenAdsManager::DelayedLoadMenu() {
    co_await engine::WaitForSecondsRealtime(kDelayedMenu);
    RequestMainMenu("DelayedLoadMenu");
    CR_DelayedLoadMenu = {};
}

// Raises a flag that LateUpdate acts on. When several requests arrive before that, the menu is set
// once and the latest reason is passed along.
void OpenAdsManager::RequestMainMenu(const std::string& reason) {
    shouldSetMainMenu = true;
    menuCallingPlace = reason;
}

void OpenAdsManager::SwitchToMainMenu(const std::string& reason) {
    // Stopped first so that the time limit does not later ask for the menu again with its own
    // reason.
    StopLaunchWait();
    RequestMainMenu(reason);
}

void OpenAdsManager::LaunchOver() {
    // Whichever way the menu came (the launch ad's end or a fail-safe), a launch ad that shows up later
    // would cover the menu: the next show step shows nothing.
    TimerOverForOpenAdToShow = true;
}

void OpenAdsManager::StopLaunchWait() {
    StopCoroutine(CR_MaxWaitToSwitchScenes);
    CR_MaxWaitToSwitchScenes = {};
}

// False without a Vardenix, so the steps meant for the launch are skipped in that case.
bool OpenAdsManager::InSplashScene() const {
    Vardenix* v = Vardenix::Instance();
    return v && v->currentActiveSceneName == v->SplashSceneName;
}

void OpenAdsManager::LogSDKStartTime() {
    // Several paths end here: the time limit, a network coming up without a launch ad, and the
    // first show step. The earliest one supplies the reported time.
    if (logOnce) return;
    logOnce = true;
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // The cast drops the fraction, so 4.9 seconds are reported as 4.
    const auto seconds = static_cast<int32_t>(engine().wallClock().UtcNow().SecondsSince(v->SDKStartTime));
    // Firebase may still be starting (its back-up timer handed over): the event waits for it.
    v->logEventWithIntValueParameterWhenReady("SDKStartTime", "Seconds", seconds);
    Log(Format("SDK Start Time is {0}", {std::to_string(seconds)}));
}

void OpenAdsManager::AfterNetworkUpWithoutLaunchAd() {
    LogSDKStartTime();
    // Nothing is scheduled when the menu is already up or a delayed request is pending, so two
    // networks coming up cannot start two waits.
    if (!mainMenuSet && !CR_DelayedLoadMenu.IsRunning())
        CR_DelayedLoadMenu = StartCoroutine(DelayedLoadMenu());
}

// ---------------------------------------------------------------- starting the networks

void OpenAdsManager::InitMaxSDK(const std::string& callingPlace) {
    Log("Init Max SDK Call Started from " + callingPlace);
    Vardenix* v = Vardenix::Instance();
    if (v && RVInterOnAdmob()) v->enabelRVInterAds();
    PlaceholderReader& reader = Reader();
    max::Client* maxClient = Max();
    // MAX is left out when it is disabled, already up or has no client. AdMob is then the one
    // network left to start, provided it is enabled.
    if (!reader.isMaxEnabled || MaxSDKInitted || !maxClient) {
        if (reader.isAdmobEnabled) {
            InitAdmobSDK();
            Log("Admob SDK Init Call Sent from Main as No Max Is Enabled.");
        }
        Log("There is No Ad Enabled for Max therefore not initializing Max SDK.");
        return;
    }
    // From StartMax until the answer arrives, further calls end here. This return comes before the
    // AdMob start below, which is why the manual path in LateUpdate checks AdMob separately.
    if (maxInitCallInFlight) {
        Warn(
            "InitMaxSDK called again from " + callingPlace +
            " while a Max init was already in flight -- ignoring to avoid double-subscribing SDK callbacks.");
        return;
    }
    // A child user gets AdMob in place of MAX, and isAdmobEnabled is not consulted on this path.
    if (v && v->UserTypeChild) {
        VardenixLog::log("Max", "Cannot use Max because User is a Child. Initing Admob.");
        InitAdmobSDK();
        return;
    }
    StartMax(*maxClient);
    if (reader.isAdmobEnabled) {
        // This raises a flag for the next LateUpdate, so AdMob does not wait for MAX's answer.
        InitAdmobSDK();
        Log("Admob SDK Init Call Sent in Parallel with Max SDK Init.");
    }
}

void OpenAdsManager::StartMax(max::Client& maxClient) {
    Vardenix* v = Vardenix::Instance();
    maxInitCallInFlight = true;
    // Drops a subscription left from an earlier attempt, otherwise one answer would be handled
    // twice.
    if (maxSubscribedTo_ && maxInitSubscription_)
        maxSubscribedTo_->OnSdkInitializedEvent.unsubscribe(maxInitSubscription_);
    // Subscription ids belong to the client that issued them, so that client is remembered for
    // unsubscribing.
    maxSubscribedTo_ = &maxClient;
    maxInitSubscription_ = maxClient.OnSdkInitializedEvent.subscribe(
        [ref = engine::Ref<OpenAdsManager>(this)](const max::SdkConfiguration& configuration) {
            const bool succeeded = configuration.isSuccessfullyInitialized;
            // The result is copied out because the configuration reference belongs to the event
            // call, while the queued action runs later. The reference to this manager is checked
            // on the main thread and is null if it was destroyed meanwhile.
            MainThreadDispatcher::Execute([ref, succeeded] {
                if (OpenAdsManager* self = ref.get()) self->OnMaxSdkInitialized(succeeded);
            });
        });
    VardenixLog::log("Max", "Initializing in Non Child Mode");
    const bool consent = v ? v->consentValue : false;
    // Both privacy settings are given before initializeSdk so that they hold from the start.
    // Without a Vardenix, consent counts as refused and do-not-sell is set.
    maxClient.setHasUserConsent(consent);
    maxClient.setDoNotSell(!consent);
    maxClient.initializeSdk();
}

void OpenAdsManager::InitAdmobSDK() {
    if (AdmobSDKInitted) {
        Warn(Format("There is No Ad Enabled for Admob therefore not initializing Admob SDK.{0} {1}",
                    {Str(Reader().isAdmobEnabled), Str(AdmobSDKInitted)}));
        return;
    }
    // The start itself runs from LateUpdate through startAdmobSDKs, so this can be called
    // repeatedly within a frame and still lead to one start.
    startAdmobSDK = true;
}

void OpenAdsManager::startAdmobSDKs() {
    Log(Format("Call Sent to Load Admob SDK. with admobSDKInitCallSent value {0}",
               {Str(admobSDKInitCallSent)}));
    // Blocks a second initialize while the first is unanswered or has succeeded.
    // OnAdmobInitialized lowers it after a reported failure so that a later start can go through.
    if (admobSDKInitCallSent) return;
    admob::Client* client = Admob();
    if (!client) {
        Warn("Exception in Initializing Google Admob SDK : AdMob client is not available.");
        return;
    }
    try {
        // The app-open handlers of this class rely on this: they change members directly instead
        // of going through MainThreadDispatcher as the MAX ones do.
        client->setRaiseAdEventsOnMainThread(true);
        admobSDKInitCallSent = true;
        Vardenix* v = Vardenix::Instance();
        admob::RequestConfiguration configuration;
        if (v && v->UserTypeChild) {
            VardenixLog::log("Admob", "Initializing in CHILD Mode → Non-personalized ads only.");
            configuration.tagForChildDirectedTreatment = admob::TagForChildDirectedTreatment::True;
            configuration.tagForUnderAgeOfConsent = admob::TagForUnderAgeOfConsent::Unspecified;
            configuration.maxAdContentRating = admob::MaxAdContentRating::G;
        } else {
            VardenixLog::log("Admob", "Initializing in Non Child Mode");
            configuration.tagForChildDirectedTreatment = admob::TagForChildDirectedTreatment::False;
            // The under-age tag says "False" just for a user who consented; without consent or
            // without a Vardenix it stays unspecified.
            configuration.tagForUnderAgeOfConsent = v && v->consentValue
                                                        ? admob::TagForUnderAgeOfConsent::False
                                                        : admob::TagForUnderAgeOfConsent::Unspecified;
            configuration.maxAdContentRating = admob::MaxAdContentRating::MA;
        }
        // Set before initialize so that the child and content settings already apply to the first
        // ad requests.
        client->setRequestConfiguration(configuration);
        client->initialize([ref = engine::Ref<OpenAdsManager>(this)](
                               const std::optional<admob::InitializationStatus>& status) {
            // An empty status is taken as failure. Just this bool travels to the main thread, not
            // the referenced status.
            const bool succeeded = status.has_value();
            MainThreadDispatcher::Execute([ref, succeeded] {
                if (OpenAdsManager* self = ref.get()) self->OnAdmobInitialized(succeeded);
            });
        });
    } catch (const std::exception& e) {
        Warn(Format("Exception in Initializing Google Admob SDK : {0}", {e.what()}));
    }
}

void OpenAdsManager::OnMaxSdkInitialized(bool succeeded) {
    // Lowered for success and failure alike; if it stayed up, RetryMaxInit and later InitMaxSDK
    // calls would give up.
    maxInitCallInFlight = false;
    max::Client* maxClient = Max();
    // A subscription covers one attempt, and StartMax makes a new one for a retry.
    if (maxSubscribedTo_ && maxInitSubscription_)
        maxSubscribedTo_->OnSdkInitializedEvent.unsubscribe(maxInitSubscription_);
    maxInitSubscription_ = 0;
    if (!maxClient) return;
    if (!succeeded) {
        // A failed start is not a start: every MAX load would fail. It is tried again, as loads are.
        ++MaxInitFailures;
        if (MaxInitFailures >= kMaxFailuresInARow) {
            Warn(Format("Max SDK initialization failed {0} times in a row. Not trying again.",
                        {std::to_string(MaxInitFailures)}));
            return;
        }
        // The wait is derived from the number of failures in a row, which was raised just before
        // and goes back to 0 on success.
        const double delay = RetryBackOffSeconds(MaxInitFailures);
        Warn(Format("Max SDK initialization failed. Trying again in {0} s.", {Num(delay)}));
        StartCoroutine(RetryMaxInit(delay));
        return;
    }
    MaxInitFailures = 0;
    // Has to come before the first app-open load, or its loaded or failed event could be missed.
    SubscribeMaxOpenAdEvents();
    Vardenix* v = Vardenix::Instance();
    if (v && v->isTestModeEnabled)
        maxClient->showMediationDebugger();
    else
        maxClient->setCreativeDebuggerEnabled(false);
    // Set before the loads below, because loadIntersAndRVs and OpenAdNetworkUp test it.
    MaxSDKInitted = true;
    if (OpenAdsOnMax()) {
        // With no launch ad in this session there is nothing to wait for, so the menu follows
        // after a short delay. Otherwise the load goes out now and its events decide about the
        // menu.
        if (!FirebaseManager::Instance().shouldShowOpenAdsOnStartUpBasedOnSessionNumber())
            AfterNetworkUpWithoutLaunchAd();
        else
            LoadOpenAds(true);
    }
    Log("Max SDK Initted.");
    // MAX's first loads follow MAX's own start, whatever becomes of AdMob.
    loadIntersAndRVs("InitMaxSDK");
}

engine::Routine OpenAdsManager::RetryMaxInit(double delay) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delay));
    Vardenix* v = Vardenix::Instance();
    max::Client* maxClient = Max();
    // The conditions are tested again after the wait: meanwhile another call may have started MAX,
    // or the user may have been marked as a child.
    if (!maxClient || MaxSDKInitted || maxInitCallInFlight || (v && v->UserTypeChild)) co_return;
    Log("Init Max SDK Call Started from MaxInitRetry");
    StartMax(*maxClient);
}

void OpenAdsManager::OnAdmobInitialized(bool succeeded) {
    if (!succeeded) {
        Warn("Admob Mobile Ads initialization failed.");
        // A later start (the no-internet recovery) may try again.
        admobSDKInitCallSent = false;
        return;
    }
    Log("Inside Call Sent to Load Admob SDK");
    // Raised before the extra ads are started, since MultipleOpenAds::startLoadingMultipleOpenAds
    // refuses to load without it.
    AdmobSDKInitted = true;
    // The counterpart of the test in OnMaxSdkInitialized: the network that carries the app-open ad
    // handles the launch, and the other one just comes up.
    if (!OpenAdsOnMax()) {
        if (!FirebaseManager::Instance().shouldShowOpenAdsOnStartUpBasedOnSessionNumber()) {
            AfterNetworkUpWithoutLaunchAd();
        } else {
            multipleOpenAds = GetComponent<MultipleOpenAds>();
            if (multipleOpenAds && multipleOpenAdsCounter > 0) {
                // The component has to be enabled because its Update is what shows the extra ads
                // once they have loaded.
                multipleOpenAds->enabled(true);
                multipleOpenAds->startLoadingMultipleOpenAds();
            }
            LoadOpenAds(true);
        }
    }
    Log("Admob SDK Initted.");
    // The app-open load goes out first; interstitials, rewarded ads and the rest follow 0.3
    // seconds later.
    StartCoroutine(DelayedAdmobLoadRoutine());
}

engine::Routine OpenAdsManager::DelayedAdmobLoadRoutine() {
    co_await engine::WaitForSecondsRealtime(kAdmobLoadDelay);
    if (AdmobSDKInitted) {
        Log("[ADMOB] Scheduling ad load after initialization.");
        loadIntersAndRVs("AdMob SDK Initialized");
    } else {
        Warn("[ADMOB] Skipping ad load: SDK not initialized properly.");
    }
}

// ---------------------------------------------------------------- first loads

void OpenAdsManager::loadIntersAndRVs(const std::string& callPlace) {
    PlaceholderReader& reader = Reader();
    Vardenix* v = Vardenix::Instance();
    // Called from each network's start and from the menu step. The sent flags let each network's
    // full-screen loads go out once, as soon as that network is up, without waiting for the other.
    if (MaxSDKInitted && !AdLoadCallSentForMax) {
        Log("Calling LoadInters and RVs MAX from " + callPlace);
        if (reader.areInterMax) {
            Log("Call sent to load Max Inter");
            if (InterestitialsManager* m = InterestitialsManager::Instance()) m->loadInterestitials();
        }
        if (reader.areRewardedMax) {
            Log("Call sent to load Max RV");
            if (RVManager* m = RVManager::Instance()) m->loadRewardedVideoAds();
        }
        AdLoadCallSentForMax = true;
        if (SimpleBannerNetwork() == kNetworkMax) {
            if (v) v->handleBannersAfterAdSDKsInit();
        } else {
            Log(Format("Cannot Show Max Banner Ads on SDK Init Because SimpleBanner.Network is {0}",
                       {std::to_string(SimpleBannerNetwork())}));
        }
        // Either network's pass may reach this decision, but it takes effect once the network that
        // carries the app-open ad is running.
        OpenAdLoadDecision(true);
    }
    if (AdmobSDKInitted && !AdLoadCallSentForAdmob) {
        Log("Calling LoadInters and RVs Admob from " + callPlace);
        if (reader.areInterAdmob) {
            Log("Call sent to load Admob Inter");
            if (InterestitialsManager* m = InterestitialsManager::Instance()) m->loadInterestitials();
        }
        if (reader.areRewardedAdmob) {
            Log("Call sent to load Admob RV");
            if (RVManager* m = RVManager::Instance()) m->loadRewardedVideoAds();
        }
        if (RVInterOnAdmob()) {
            Log("Call sent to load Admob RV Inter");
            if (AdmobRVInter* m = AdmobRVInter::Instance()) m->loadAdmobRVInter();
        }
        AdLoadCallSentForAdmob = true;
        OpenAdLoadDecision(false);
    }
    if (SimpleBannerNetwork() == kNetworkAdmob) {
        if (v) v->handleBannersAfterAdSDKsInit();
    } else {
        Log(Format(
            "Cannot Show Admob Banner Ads on SDK Init Because SimpleBanner.Network is {0} instead of 2",
            {std::to_string(SimpleBannerNetwork())}));
    }
}

bool OpenAdsManager::OpenAdNetworkUp() const {
    return OpenAdsOnMax() ? MaxSDKInitted : AdmobSDKInitted;
}

void OpenAdsManager::OpenAdLoadDecision(bool maxPart) {
    // Each network's first loads follow its own start; the app-open load waits for its own network.
    if (!OpenAdNetworkUp()) return;
    Vardenix* v = Vardenix::Instance();
    const AdType* entry = OpenAdEntry();
    const int32_t session = v ? v->SDKsessionNumber : 0;
    const int32_t launchSession = entry ? entry->LaunchOpenAdSessionNumber : 0;
    const int32_t resumeSession = entry ? entry->ResumeOpenAdSessionNumber : 0;
    // The launch threshold is tested before the resume one. With thresholds of 3 for launch and 2
    // for resume, session 3 loads a launch ad, session 2 loads a resume ad if those are on, and
    // session 1 loads none.
    if (session >= launchSession && !internalLoadOpenAdCallSent) {
        LoadOpenAds(true);
        // Shared by both cases, so this decision sends one load per run, whichever threshold was
        // met.
        internalLoadOpenAdCallSent = true;
        return;
    }
    const bool resumeAds = v && v->getShowMultipleOpenAds();
    if (resumeAds && session >= resumeSession && !internalLoadOpenAdCallSent) {
        LoadOpenAds(false);
        internalLoadOpenAdCallSent = true;
        return;
    }
    // The argument has no influence on loading; it selects whether the skipped load is logged as
    // plain text or as a warning.
    if (maxPart)
        Log(
            Format("Not Loading AppOpenAd because MultipleOpenAds Value is {0} and Session to Show Open Ad "
                   "Value is {1} "
                   "or may be the call is alread sent with value {2}",
                   {Str(resumeAds), std::to_string(resumeSession), Str(internalLoadOpenAdCallSent)}));
    else
        Warn(
            Format("Not Loading AppOpenAd because MultipleOpenAds Value is {0} and Session to Show Open Ad "
                   "Value is {1} "
                   "or maybe load openads call is already sent {2}",
                   {Str(resumeAds), std::to_string(resumeSession), Str(internalLoadOpenAdCallSent)}));
}

// ---------------------------------------------------------------- loading the app-open ad

void OpenAdsManager::LoadOpenAds(bool isStartUpOpenAd) {
    Log("LOADING AppOpenAds");
    // Stored before the checks below, and read when the answer arrives. A call made while a load
    // is outstanding therefore still changes how that ad will be treated.
    isStartOpenAd = isStartUpOpenAd;
    if (FirebaseManager::Instance().isQualityPoor()) {
        // No ad will come for this device, so the launch stops waiting and asks for the menu at
        // once.
        if (isStartUpOpenAd) {
            StopLaunchWait();
            RequestMainMenu("QualityPoor");
        }
        return;
    }
    Vardenix* v = Vardenix::Instance();
    if (OpenAdsOnMax()) {
        Log("Max AppOpenAd Logic Started.");
        max::Client* maxClient = Max();
        if (!maxClient || !v) return;
        // MAX holds the loaded ad itself under its unit ID, so readiness is asked of the client.
        // For AdMob this class keeps the object in appOpenAd.
        if (maxClient->isAppOpenAdReady(v->MaxOpenAdID))
            Warn("Max AppOpenAd is Already Loaded and Ready to Show, Not Loading Again.");
        else
            maxClient->loadAppOpenAd(v->MaxOpenAdID);
        return;
    }
    // True from the request to its answer. It prevents overlapping loads, but does not tell
    // whether a loaded ad is being kept.
    if (isOpenAdLoading) {
        Warn("Admob AppOpenAd is Already Loaded or being Loaded and Ready to Show, Not Loading Again.");
        return;
    }
    admob::Client* client = Admob();
    if (!client || !v) return;
    // Raised before the request so that an immediate answer finds it set and can lower it.
    isOpenAdLoading = true;
    admob::AdRequest request;
    if (v->UserTypeChild) request.extras["npa"] = "1";
    adRequest = request;
    client->loadAppOpenAd(
        v->AdmobOpenAdID, request,
        [ref = engine::Ref<OpenAdsManager>(this)](std::shared_ptr<admob::AppOpenAd> ad,
                                                  const std::optional<admob::AdError>& error) {
            if (OpenAdsManager* self = ref.get()) self->OnAdmobOpenAdLoaded(std::move(ad), error);
        });
    Log("Loading Admob AppOpenAd!");
}

void OpenAdsManager::OnAdmobOpenAdLoaded(std::shared_ptr<admob::AppOpenAd> ad,
                                         const std::optional<admob::AdError>& error) {
    // Lowered for both outcomes, otherwise a single failure would block later loads.
    isOpenAdLoading = false;
    Vardenix* v = Vardenix::Instance();
    if (!ad || error) {
        Warn(Format("Failed to load AppOpenAd. (reason: {0}) ", {ErrorCode(error)}) + ErrorMessage(error));
        // A resume raises the background before its ad has loaded; without this, a failed load
        // would leave it covering the game.
        if (v) v->showOpenAdBG(kPlace, false);
        if (InSplashScene()) {
            MultipleOpenAds* multiple = multipleOpenAds ? multipleOpenAds : MultipleOpenAds::Instance();
            // The extra ads do not depend on the launch ad having been shown: its failure starts
            // the chain just as its close does.
            if (multipleOpenAdsCounter > 0 && multiple) multiple->showMultipleOpenAds();
            StopLaunchWait();
            RequestMainMenu("openAdLoadCallbackFailed");
        }
        return;
    }
    Log("Admob AppOpenAd loaded with response : " + ad->getResponseInfo().toString());
    appOpenAd = ad;
    AttachAdmobHandlers(ad);
    loadTime = engine().wallClock().UtcNow();
    // A launch ad is shown if the record allows it. Otherwise preLoadOpenAd decides: a preloaded
    // ad is kept for the next return to the app, an ad loaded on demand is shown by LateUpdate.
    if (isStartOpenAd && ShowOnLaunch()) {
        isStartOpenAd = false;
        ShowOpenAd = true;
    } else if (preLoadOpenAd) {
        Warn("No OpenAds will be Shown.");
    } else {
        ShowOpenAd = true;
    }
    // A successful AdMob load gives PreloadAfterFailureOrClose its full number of tries again.
    OpenAdFailedCounter = 0;
}

void OpenAdsManager::AttachAdmobHandlers(const std::shared_ptr<admob::AppOpenAd>& ad) {
    // AdMob raises these on the main thread. The handlers live on the ad, so they hold no reference to it.
    const engine::Ref<OpenAdsManager> ref(this);
    ad->OnAdFullScreenContentOpened = [ref] {
        if (OpenAdsManager* self = ref.get()) {
            self->isShowingOpenAd = true;
            Log("Displayed AppOpenAd with Network AB");
        }
    };
    ad->OnAdFullScreenContentClosed = [ref] {
        if (OpenAdsManager* self = ref.get()) self->OnAdmobOpenAdClosed();
    };
    ad->OnAdFullScreenContentFailed = [ref](const std::optional<admob::AdError>& error) {
        if (OpenAdsManager* self = ref.get()) self->OnAdmobOpenAdFailedToPresent(error);
    };
    ad->OnAdPaid = [ref](const admob::AdValue& value) {
        if (OpenAdsManager* self = ref.get()) self->OnAdmobOpenAdPaid(value);
    };
    ad->OnAdImpressionRecorded = [] { Log("AppOpenAd recorded an impression."); };
    ad->OnAdClicked = [] {
        Log("AppOpenAd was clicked.");
        if (Vardenix* v = Vardenix::Instance())
            FirebaseManager::Instance().logAdmobData(Status::AdClick, Formats::OpenAd, v->Placeholder_OpenAd,
                                                     kSubPlaceholder, std::nullopt, false, true);
    };
}

// ---------------------------------------------------------------- showing

void OpenAdsManager::showOpenAds() {
    LogSDKStartTime();
    // Works once: the flag is used up here, so one late ad is dropped and the following show goes
    // through.
    if (TimerOverForOpenAdToShow) {
        Warn("Timer Over For AppOpenAd To Show");
        TimerOverForOpenAdToShow = false;
        return;
    }
    FirebaseManager& fb = FirebaseManager::Instance();
    if (fb.isQualityPoor()) return;
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // Stays false on the paths where no show was started; the end of the method then loads an ad
    // for next time if preloading is on.
    bool shown = false;
    try {
        if (OpenAdsOnMax()) {
            max::Client* maxClient = Max();
            if (maxClient && maxClient->isAppOpenAdReady(v->MaxOpenAdID)) {
                Log("AppOpenAd Show call Started.");
                if (isShowingOpenAd) {
                    Log("AppOpenAd Not Available, Already Showing. Returning.");
                    return;
                }
                fb.logMaxAdData(Status::AdRequest, Formats::OpenAd, v->Placeholder_OpenAd, kSubPlaceholder,
                                std::nullopt);
                // Banners go before the ad comes up. The hide calls mark them as hidden for an
                // open ad, which is how RequestBannersBack recognises them later.
                HideBannersForOpenAd();
                v->showOpenAdBG(kPlace, true);
                ReportShowRequest("Max");
                StartCoroutine(ShowOpenAd_CR(1));
                shown = true;
            } else {
                Warn("Cannot Show AppOpenAd, Either its Null of Its Not Loaded.");
                v->showOpenAdBG(kPlace, false);
                if (InSplashScene()) {
                    // No ad event will follow when nothing is shown, so on the splash scene the
                    // menu has to be requested here.
                    RequestMainMenu("ShowOpenAd-MaxNotReady");
                    StopLaunchWait();
                }
            }
        } else {
            fb.logAdmobData(Status::AdRequest, Formats::OpenAd, v->Placeholder_OpenAd, kSubPlaceholder,
                            std::nullopt, false, true);
            // A show already on its way counts as showing: a second one would show the same ad object
            // again, over the first.
            if (appOpenAd && appOpenAd->canShowAd() && !isShowingOpenAd && !admobShowQueued_) {
                v->showOpenAdBG(kPlace, true);
                HideBannersForOpenAd();
                ReportShowRequest("Admob");
                // isShowingOpenAd rises when the ad opens, which is after the 0.5-second delay.
                // This flag covers that gap.
                admobShowQueued_ = true;
                StartCoroutine(ShowOpenAd_CR(2));
                shown = true;
            } else {
                v->showOpenAdBG(kPlace, false);
                Warn("AppOpenAd is not ready yet.");
            }
        }
    } catch (const std::exception& e) {
        Warn(std::string("Error While Showing OpenAds") + e.what());
        v->showOpenAdBG(kPlace, false);
    }
    if (!shown && preLoadOpenAd) LoadOpenAds(false);
}

engine::Routine OpenAdsManager::ShowOpenAd_CR(int type) {
    co_await engine::WaitForSecondsRealtime(kShowDelay);
    Vardenix* v = Vardenix::Instance();
    // Lowered before the show is tried, so a missing ad or an exception cannot block later shows.
    if (type == 2) admobShowQueued_ = false;
    try {
        if (type == 2) {
            if (appOpenAd) {
                appOpenAd->show();
            } else {
                // The ad went away during the delay: it ends here, without showing.
                if (v) v->showOpenAdBG(kPlace, false);
                RequestBannersBack();
            }
        } else if (max::Client* maxClient = Max(); maxClient && v) {
            maxClient->showAppOpenAd(v->MaxOpenAdID);
        }
    } catch (const std::exception& e) {
        // A show that throws may bring no close event, so the background and the banners are
        // restored here.
        Warn(std::string("Error While Showing OpenAds") + e.what());
        if (v) v->showOpenAdBG(kPlace, false);
        RequestBannersBack();
    }
}

void OpenAdsManager::HideBannersForOpenAd() {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    AdmobBanners* ab = AdmobBanners::Instance();
    MaxBanners* mb = MaxBanners::Instance();
    // Both networks are looked at because a failed MAX banner may have been handed to AdMob. The
    // argument 1 means hidden for an app-open ad, not by the game.
    if ((ab && Active(ab->SimpleBannerStatus)) || (mb && Active(mb->SimpleBannerStatus))) v->hideBanner(1);
    if ((ab && Active(ab->DoubleBannerStatus)) || (mb && Active(mb->DoubleBannerStatus)))
        v->hideSecondBanner(1);
    if ((ab && Active(ab->BigBannerStatus)) || (mb && Active(mb->BigBannerStatus))) v->hideBigBanner(1);
}

void OpenAdsManager::RequestBannersBack() {
    AdmobBanners* ab = AdmobBanners::Instance();
    MaxBanners* mb = MaxBanners::Instance();
    // Takes the status field of each class as a member pointer, so one test serves the three
    // banner kinds. A banner that the game itself hid has another status and stays hidden.
    auto hidden = [&](BannerStatus AdmobBanners::*a, BannerStatus MaxBanners::*m) {
        return (ab && ab->*a == BannerStatus::HiddenbyOpenAds) ||
               (mb && mb->*m == BannerStatus::HiddenbyOpenAds);
    };
    if (hidden(&AdmobBanners::SimpleBannerStatus, &MaxBanners::SimpleBannerStatus)) showBanner = true;
    if (hidden(&AdmobBanners::DoubleBannerStatus, &MaxBanners::DoubleBannerStatus)) showDoubleBanners = true;
    if (hidden(&AdmobBanners::BigBannerStatus, &MaxBanners::BigBannerStatus)) showBigBanner = true;
}

void OpenAdsManager::ReportShowRequest(const std::string& platform) {
    // Sent once Firebase (and ByteBrew, when on) can take it; buffered until then.
    Vardenix* v = Vardenix::Instance();
    // Needs a Vardenix; showOpenAds has checked for one before it calls this.
    v->reportAdEvent(AdData(Status::ShowAdRequested, Formats::OpenAd, v->Placeholder_OpenAd,
                            kShowSubPlaceholder, platform));
}

// ---------------------------------------------------------------- AdMob app-open events

void OpenAdsManager::OnAdmobOpenAdClosed() {
    Log("Closed AppOpenAd");
    Vardenix* v = Vardenix::Instance();
    const bool splash = InSplashScene();
    MultipleOpenAds* multiple = multipleOpenAds ? multipleOpenAds : MultipleOpenAds::Instance();
    // This raises the request for the first extra ad. Its own Update puts the background up again
    // when that ad shows, so taking it down below does not disturb the chain.
    if (splash && multipleOpenAdsCounter > 0 && multiple) multiple->showMultipleOpenAds();
    if (v) v->showOpenAdBG(kPlace, false);
    isShowingOpenAd = false;
    const engine::DateTime now = engine().wallClock().UtcNow();
    if (v) v->lastAdShownTime = now;
    RequestBannersBack();
    if (splash) {
        StopLaunchWait();
        RequestMainMenu("OnAdFullScreenContentClosed");
        // The menu's first interstitial is not held back by the launch ad.
        if (v) v->lastAdShownTime = now.AddSeconds(-v->adTimerInter);
    }
    // An ad object shows once. With it released, showOpenAds finds no ad until a new load has
    // finished.
    appOpenAd.reset();
    if (preLoadOpenAd) {
        // The load waits for LateUpdate, outside the ad's own close callback. A normal close is
        // not counted, unlike the failures that go through PreloadAfterFailureOrClose.
        loadOpenAdsForPreloading = true;
        Log("AppOpenAd Pre Loading is Enabled, Loading OpenAd");
    }
}

void OpenAdsManager::OnAdmobOpenAdFailedToPresent(const std::optional<admob::AdError>& error) {
    Log("Closed AppOpenAd");
    Vardenix* v = Vardenix::Instance();
    const bool splash = InSplashScene();
    MultipleOpenAds* multiple = multipleOpenAds ? multipleOpenAds : MultipleOpenAds::Instance();
    // An ad that could not be presented is over as well, so the extra ads still get their turn
    // during the launch.
    if (splash && multipleOpenAdsCounter > 0 && multiple) multiple->showMultipleOpenAds();
    Warn(Format("Failed to present AppOpenAd (reason: {0}) ", {ErrorCode(error)}) + ErrorMessage(error));
    if (v) v->showOpenAdBG(kPlace, false);
    if (splash) {
        RequestMainMenu("OnAdFullScreenContentFailed");
        StopLaunchWait();
    }
    isShowingOpenAd = false;
    PreloadAfterFailureOrClose();
    RequestBannersBack();
}

void OpenAdsManager::PreloadAfterFailureOrClose() {
    // Keeps repeated failures from loading without end. Counts of 0, 1 and 2 pass and 3 does not,
    // so three preloads are requested from a count of 0. On the MAX path closes are counted here
    // too.
    if (preLoadOpenAd && OpenAdFailedCounter <= kMaxAutomaticPreloads) {
        loadOpenAdsForPreloading = true;
        Log("OpenAd Pre Loading is Enabled, Loading OpenAd");
        ++OpenAdFailedCounter;
    }
}

void OpenAdsManager::OnAdmobOpenAdPaid(const admob::AdValue& value) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // Solar Engine and the analytics reports each get the revenue as soon as they are ready.
    v->reportAdEvent(AdData(Status::AdPaid, Formats::OpenAd, v->Placeholder_OpenAd, kSubPlaceholder,
                            ToPaidValue(value), std::nullopt));
}

// ---------------------------------------------------------------- MAX app-open events

void OpenAdsManager::SubscribeMaxOpenAdEvents() {
    max::Client* maxClient = Max();
    // A filled list means the handlers are already attached; subscribing again would handle each
    // event twice.
    if (!maxClient || !maxOpenAdSubscriptions_.empty()) return;
    maxSubscribedTo_ = maxClient;
    max::FullScreenEvents& events = maxClient->AppOpen;
    const engine::Ref<OpenAdsManager> ref(this);
    // MAX may raise these on any thread: each becomes an action on the main thread.
    auto onMain = [ref](auto fn) {
        // The captured data is a copy, since the event's references may be gone when the action
        // runs. The manager is looked up at that moment and the action is skipped if it no longer
        // exists.
        MainThreadDispatcher::Execute([ref, fn = std::move(fn)]() mutable {
            if (OpenAdsManager* self = ref.get()) fn(*self);
        });
    };
    // The order of this list is a contract with UnsubscribeMaxEvents, which matches ids to events
    // by position.
    maxOpenAdSubscriptions_ = {
        events.OnAdDisplayedEvent.subscribe([onMain](const std::string&, const max::AdInfo& info) {
            onMain([info](OpenAdsManager& m) { m.OnMaxOpenAdDisplayed(info); });
        }),
        events.OnAdDisplayFailedEvent.subscribe(
            [onMain](const std::string&, const max::ErrorInfo& error, const max::AdInfo&) {
                onMain([error](OpenAdsManager& m) { m.OnMaxOpenAdDisplayFailed(error); });
            }),
        events.OnAdHiddenEvent.subscribe([onMain](const std::string&, const max::AdInfo&) {
            onMain([](OpenAdsManager& m) { m.OpenAdsClosed = true; });
        }),
        events.OnAdLoadFailedEvent.subscribe([onMain](const std::string&, const max::ErrorInfo& error) {
            onMain([error](OpenAdsManager& m) { m.OnMaxOpenAdLoadFailed(error); });
        }),
        events.OnAdLoadedEvent.subscribe([onMain](const std::string&, const max::AdInfo&) {
            onMain([](OpenAdsManager& m) { m.OnMaxOpenAdLoaded(); });
        }),
        events.OnAdRevenuePaidEvent.subscribe([onMain](const std::string&, const max::AdInfo& info) {
            onMain([info](OpenAdsManager& m) { m.OnMaxOpenAdPaid(info); });
        }),
        events.OnAdClickedEvent.subscribe([onMain](const std::string&, const max::AdInfo& info) {
            onMain([info](OpenAdsManager&) {
                if (Vardenix* v = Vardenix::Instance())
                    FirebaseManager::Instance().logMaxAdData(Status::AdClick, Formats::OpenAd,
                                                             v->Placeholder_OpenAd, kSubPlaceholder,
                                                             ToAdInfo(info));
            });
        }),
    };
}

void OpenAdsManager::UnsubscribeMaxEvents() {
    // Nothing was subscribed, as with a duplicate manager that destroyed itself in Awake.
    if (!maxSubscribedTo_) return;
    if (maxInitSubscription_) maxSubscribedTo_->OnSdkInitializedEvent.unsubscribe(maxInitSubscription_);
    maxInitSubscription_ = 0;
    // The indexes 0 to 6 follow the order in SubscribeMaxOpenAdEvents. Adding or moving an event
    // there needs the same change here, including this count.
    if (maxOpenAdSubscriptions_.size() == 7) {
        max::FullScreenEvents& events = maxSubscribedTo_->AppOpen;
        events.OnAdDisplayedEvent.unsubscribe(maxOpenAdSubscriptions_[0]);
        events.OnAdDisplayFailedEvent.unsubscribe(maxOpenAdSubscriptions_[1]);
        events.OnAdHiddenEvent.unsubscribe(maxOpenAdSubscriptions_[2]);
        events.OnAdLoadFailedEvent.unsubscribe(maxOpenAdSubscriptions_[3]);
        events.OnAdLoadedEvent.unsubscribe(maxOpenAdSubscriptions_[4]);
        events.OnAdRevenuePaidEvent.unsubscribe(maxOpenAdSubscriptions_[5]);
        events.OnAdClickedEvent.unsubscribe(maxOpenAdSubscriptions_[6]);
    }
    // An empty list is also what allows SubscribeMaxOpenAdEvents to subscribe again.
    maxOpenAdSubscriptions_.clear();
    maxSubscribedTo_ = nullptr;
}

void OpenAdsManager::OnMaxOpenAdLoaded() {
    loadTime = engine().wallClock().UtcNow();
    // A launch ad follows ShowOnLaunch alone. For other loads, an ad fetched on demand is shown
    // and a preloaded one stays ready in MAX.
    if (isStartOpenAd) {
        if (ShowOnLaunch()) {
            ShowOpenAd = true;
            Log("Showing MAX AppOpenAd on launch.");
        } else {
            Log("MAX AppOpenAd loaded on launch but ShowOnLaunch is false. Not showing.");
        }
        // Lowered whether or not the ad is shown, so the next load is no longer treated as the
        // launch ad.
        isStartOpenAd = false;
    } else if (!preLoadOpenAd) {
        ShowOpenAd = true;
    }
}

void OpenAdsManager::OnMaxOpenAdLoadFailed(const max::ErrorInfo& error) {
    Warn(Format("Failed to load the open ad. (reason: {0}) ", {std::to_string(error.code)}) + error.message);
    if (Vardenix* v = Vardenix::Instance()) v->showOpenAdBG(kPlace, false);
    if (InSplashScene()) {
        // The wait for the launch ad is pointless after a failed load, so the menu is requested at
        // once instead of at the time limit.
        StopLaunchWait();
        RequestMainMenu("onOpenAdFailed");
    }
    PreloadAfterFailureOrClose();
}

void OpenAdsManager::OnMaxOpenAdDisplayed(const max::AdInfo& info) {
    // On the splash scene the background stays up behind the ad and is removed when the ad closes
    // or fails.
    if (!InSplashScene())
        if (Vardenix* v = Vardenix::Instance()) v->showOpenAdBG(kPlace, false);
    isShowingOpenAd = true;
    Log("Displayed app open ad with network: " + info.networkName);
}

void OpenAdsManager::OnMaxOpenAdDisplayFailed(const max::ErrorInfo& error) {
    Warn(Format("Failed to present the ad (reason: {0}) ", {std::to_string(error.code)}) + error.message);
    // Without this, showOpenAds would take the failed ad as still showing and refuse later ones.
    isShowingOpenAd = false;
    RequestBannersBack();
    if (InSplashScene()) {
        RequestMainMenu("HandleAdFailedToPresentFullScreenContent");
        StopLaunchWait();
    }
    if (Vardenix* v = Vardenix::Instance()) v->showOpenAdBG(kPlace, false);
}

// The MAX counterpart of OnAdmobOpenAdClosed, run from LateUpdate after the hidden event raised
// OpenAdsClosed.
void OpenAdsManager::openAdsClosedFuntion() {
    Log("Closed app open ad");
    Vardenix* v = Vardenix::Instance();
    if (v) v->showOpenAdBG(kPlace, false);
    isShowingOpenAd = false;
    const engine::DateTime now = engine().wallClock().UtcNow();
    if (InSplashScene()) {
        RequestMainMenu("HandleAdDidDismissFullScreenContent");
        // Moved back by the interstitial interval for the same reason as after an AdMob launch ad;
        // outside the launch the real time is kept.
        if (v) v->lastAdShownTime = now.AddSeconds(-v->adTimerInter);
        StopLaunchWait();
    } else if (v) {
        v->lastAdShownTime = now;
    }
    RequestBannersBack();
    PreloadAfterFailureOrClose();
}

void OpenAdsManager::OnMaxOpenAdPaid(const max::AdInfo& info) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    const MaxAdInfo adInfo = ToAdInfo(info);
    // The impression and the revenue are separate reports. If the impression cannot be logged yet
    // it is held in the buffer, while the revenue report at the end is sent in both cases.
    if (AdReports::Current().logMaxAdImpression(adInfo)) {
        Log("ad_impression Logged for Max OpenAds to Firebase");
        VardenixLog::logHiddenWarnings(kPlace, Format("MAX ON PAID REV {0}", {Num(info.revenue)}));
    } else {
        Log("ISSUES IN FIREBASE SDK While Logging ad_impression for Max OpenAds. Needs Investigation.");
        // The impression waits for Firebase like the other early events.
        AdData held(Status::AdPaid, Formats::OpenAd, v->Placeholder_OpenAd, kSubPlaceholder, std::nullopt,
                    adInfo);
        held.network = "Max";
        // Marks the held record as the impression, which tells it apart from the revenue record
        // with the same status and format.
        held.MaxImpression = true;
        v->setBufferDataObjs(std::move(held));
    }
    v->reportAdEvent(AdData(Status::AdPaid, Formats::OpenAd, v->Placeholder_OpenAd, kSubPlaceholder,
                            std::nullopt, adInfo));
}

// ---------------------------------------------------------------- resume

void OpenAdsManager::checkForOpenAdsOnStateChanged(bool focus) {
    if (FirebaseManager::Instance().isQualityPoor()) return;
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    const bool resumeAds = v->getShowMultipleOpenAds();
    const bool delayOver = shouldShowOpenAdOnAppStateChanged();
    const bool noAdShowing = !v->AdShowingAtTheMoment;
    if (focus && resumeAds && delayOver && noAdShowing) {
        // From here on the app-open events are reported under the resume placement instead of the
        // one used before.
        v->Placeholder_OpenAd = Vardenix::Placeholders::Revive;
        v->showOpenAdBG("CheckStateChanged", true);
        // Clears what the launch may have left behind; otherwise showOpenAds would use the old
        // flag to drop this ad.
        TimerOverForOpenAdToShow = false;
        // With preloading an ad should be waiting, so it is shown; if it is not ready, showOpenAds
        // loads one for the next return. Without preloading the ad is loaded now and shown when it
        // arrives.
        if (preLoadOpenAd) {
            ShowOpenAd = true;
            Log(Format("Showing AppOpenAd on State Changed with Preload Value {0}", {Str(preLoadOpenAd)}));
        } else {
            LoadOpenAds(false);
            Log(Format("Loading AppOpenAd on State Changed with Preload Value {0}", {Str(preLoadOpenAd)}));
        }
        return;
    }
    Warn("Cannot Show AppOpenAd on State Changed." + Str(resumeAds) + " : " + Str(delayOver) + " : " +
         Str(noAdShowing));
    // Removes a background that may still be up, since no ad event will follow to do so.
    v->showOpenAdBG("CheckStateChanged Check Else", false);
}

bool OpenAdsManager::shouldShowOpenAdOnAppStateChanged() {
    Vardenix* v = Vardenix::Instance();
    if (!v) return false;
    const double seconds = engine().wallClock().UtcNow().SecondsSince(v->lastAdShownTime);
    Log("Pause AppOpenAd Value is:" + Str(v->pauseOpenAds) + " & LastAdShow Time: " + Num(seconds));
    const AdType* entry = OpenAdEntry();
    const int32_t resumeSession = entry ? entry->ResumeOpenAdSessionNumber : 0;
    // All three conditions must hold. With a delay of 30 seconds, a return 20 seconds after the
    // last ad shows nothing, and one after exactly 30 seconds is allowed.
    return seconds >= OpenAdsDelayTimer && !v->pauseOpenAds && v->SDKsessionNumber >= resumeSession;
}
