// The layer's start-up in the splash scene and the per-install counters: age check, session count,
// consent, the Firebase request, Solar Engine and ByteBrew starts, the hand-over to the ad networks and
// the main menu; day of play, play time, the time-of-day event and focus changes.
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/application.h"
#include "engine/culture.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "monetization/FirebaseManager.h"
#include "monetization/GlobalSettings.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/prompts/AgeSignalsService.h"
#include "services/services.h"

namespace {

constexpr const char* kPlace = "Vardenix";
constexpr float kAgeCheckSeconds = 3;
// Limits the wait for the consent information only; a form that is shown has its own limit,
// MaxWaitForConsentForm.
constexpr float kConsentLimitSeconds = 5;
constexpr float kFirebaseRequestDelay = 0.3f;
constexpr float kFirebaseBackupSeconds = 5;
constexpr float kPushBufferDelay = 10;
// The three keys name values kept between launches. Renaming one makes existing installs start
// again from nothing for that counter.
constexpr const char* kSessionKey = "SDKsessionNumber";
constexpr const char* kFirstSessionKey = "FirstSessionDate";
constexpr const char* kPlaytimeKey = "TotalUserPlaytimeSeconds";

// Shortest text that reads back as the same number, independent of any locale.
std::string InvariantNumber(double value) {
    // The shortest round-trip form of a double fits easily in 64 characters; the "0" covers a
    // failed conversion.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Accepts the text only if all of it is a number, so "12.5" passes while "12,5" and an empty text
// fail. After a failure out may already hold the part that was read (12 for "12,5"), so callers
// may use it only when the result is true.
bool ParseInvariantNumber(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here; a lone "+" then
    // fails as empty.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && first != last;
}

// A stored first-session date: as the device's culture writes it, or, written under another culture or
// by an older version, in the invariant or the ISO form.
engine::DateTime ParseStoredDate(const std::string& text, const engine::Culture& culture) {
    // The device's culture goes first, because a day-first and a month-first culture read the same
    // digits as different dates and the text was most likely written under the current one.
    if (auto d = culture.Parse(text)) return *d;
    if (auto d = engine::Culture::Invariant().Parse(text)) return *d;
    if (auto d = engine::ParseIsoDateTime(text)) return *d;
    // CalculateDaysPlayingGame catches this and reports day 0, leaving the stored text as it is.
    throw std::runtime_error("String '" + text + "' was not recognized as a valid DateTime.");
}

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------- scene settings

IRONVALE_COMPONENT(Vardenix) {
    // Each string below is the name under which a setting is registered, and it is separate from
    // the member's own name. Renaming a member is harmless as long as its string stays the same.
    type.Instance([] { return Vardenix::Instance(); });
    type.Field("SplashSceneName", &Vardenix::SplashSceneName)
        .Field("MainMenuSceneName", &Vardenix::MainMenuSceneName);
    type.Field("EnableLogs", &Vardenix::EnableLogs).Field("EnableByteBrew", &Vardenix::EnableByteBrew);
    type.Field("EnableSolarEngine", &Vardenix::EnableSolarEngine)
        .Field("SolarEngineID", &Vardenix::SolarEngineID);
    type.Field("EnableBannerOnInit", &Vardenix::EnableBannerOnInit);
    type.Field("MaxWaitForConsentForm", &Vardenix::MaxWaitForConsentForm)
        .Field("MaxSplashTime", &Vardenix::MaxSplashTime);
    type.Field("ByteBrewHelperObj", &Vardenix::ByteBrewHelperObj)
        .Field("SolarEngineObj", &Vardenix::SolarEngineObj);
    type.Field("NoInternetDialog", &Vardenix::NoInternetDialog)
        .Field("RateUsDialog", &Vardenix::RateUsDialog);
    type.Field("ATTDialog", &Vardenix::ATTDialog).Field("CustomATTReminder", &Vardenix::CustomATTReminder);
    type.Field("OpenAdBG", &Vardenix::OpenAdBG).Field("RVInterObj", &Vardenix::RVInterObj);
    type.Field("AdmobBannerID", &Vardenix::AdmobBannerID)
        .Field("AdmobDoubleBannerID", &Vardenix::AdmobDoubleBannerID);
    type.Field("AdmobMrectID", &Vardenix::AdmobMrectID).Field("AdmobOpenAdID", &Vardenix::AdmobOpenAdID);
    type.Field("AdmobOpenAdID1", &Vardenix::AdmobOpenAdID1)
        .Field("AdmobOpenAdID2", &Vardenix::AdmobOpenAdID2);
    type.Field("AdmobInterID", &Vardenix::AdmobInterID).Field("AdmobRVideoID", &Vardenix::AdmobRVideoID);
    type.Field("AdmobRVInterID", &Vardenix::AdmobRVInterID);
    type.Field("MaxBannerUnitID", &Vardenix::MaxBannerUnitID)
        .Field("MaxDoubleBannerUnitID", &Vardenix::MaxDoubleBannerUnitID);
    type.Field("MaxMrectUnitID", &Vardenix::MaxMrectUnitID).Field("MaxOpenAdID", &Vardenix::MaxOpenAdID);
    type.Field("MaxInterestitialUnitID", &Vardenix::MaxInterestitialUnitID);
    type.Field("MaxRewardedVideoUnitID", &Vardenix::MaxRewardedVideoUnitID);
    type.Operation("StartFirebaseInitializations", &Vardenix::StartFirebaseInitializations);
}

// ---------------------------------------------------------------- creation and start

void Vardenix::ReadStoredPlaytime() {
    // Starts from 0, so a stored text that does not parse leaves the total at 0. The value is the
    // play time before this launch; GetUserPlaytime adds the running session to it.
    _baseTotalSeconds = 0;
    try {
        double stored = 0;
        if (ParseInvariantNumber(engine().store().GetString(kPlaytimeKey, "0"), stored))
            _baseTotalSeconds = stored;
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Issue with Reading Play Time. ") + e.what());
    }
}

// Sets up everything that does not depend on the age answer: the hooks, the preloaded menu scene,
// the splash time limit and the default values. The rest of the start-up goes on from OnAgeStatus.
void Vardenix::Start() {
    // A second facade has destroyed its own object; only the recorded one runs the start-up.
    if (Instance() != this) return;

    // The hooks look the facade up when they are called instead of holding this, so a call after
    // the facade is gone does nothing.
    FirebaseManager& fb = FirebaseManager::Instance();
    fb.startOpenAdLogicAfter = [](const std::string& callingPlace, float delay) {
        if (Vardenix* v = Vardenix::Instance()) v->CallStartLogicAfterDelay(callingPlace, delay);
    };
    fb.logGameStartTimeOfTheDay = [] {
        if (Vardenix* v = Vardenix::Instance()) v->LogGameStartTimeOfTheDay();
    };

    // The no-internet dialog's retry runs the Firebase start-up again.
    SetFirebaseStarter(
        [](bool WasInternetOff) { FirebaseManager::Instance().InitializeFirebase(WasInternetOff); });

    // A. The age check runs on beside the steps below; its answer comes on the main thread.
    AgeSignalsService::GetAgeStatusAsync(
        kAgeCheckSeconds, [ref = engine::Ref<Vardenix>(this)](AgeSignalsService::AgeStatus status) {
            if (Vardenix* self = ref.get()) self->OnAgeStatus(status == AgeSignalsService::AgeStatus::Child);
        });

    engine().device().sleepTimeout(-1);
    engine::Log::SetStackTrace(engine::LogLevel::Debug, engine::StackTrace::None);
    engine::Log::SetStackTrace(engine::LogLevel::Warning, engine::StackTrace::ScriptOnly);
    engine::Log::SetStackTrace(engine::LogLevel::Error, engine::StackTrace::Full);
    // Loading starts now, behind the splash screen, and is held back until setMainmenuScene lets
    // the scene activate.
    LoadSceneForMainMenu();
    // Whatever a step does, the splash screen gives way to the menu by then.
    splashTimeLimit_ = StartCoroutine(SplashTimeLimit());

    SDKStartTime = engine().wallClock().UtcNow();
    currentActiveSceneName = SplashSceneName;
    // The name is read from the active scene and not from the one just loaded, because an
    // additively loaded scene need not be the active one. OnDisable ends this subscription.
    sceneLoadedSubscription_ =
        engine().scenes().SubscribeSceneLoaded([ref = engine::Ref<Vardenix>(this)](const engine::Scene&) {
            if (Vardenix* self = ref.get())
                self->currentActiveSceneName = self->engine().scenes().GetActiveScene().name;
        });

    // These defaults are set ahead of ApplyGlobalSettingsToOwners below, so that they cannot
    // overwrite what it applies.
    AdShowingAtTheMoment = false;
    lastAdShownTime = engine().wallClock().UtcNow();
    adTimerInter = 1;
    enableFirebaseLogs = true;
    AdsSDKInitialized = false;
    UserReviewLevelNo = 3;
    bannerCalledBeforeInit = false;
    maxWaitToShowOpenAd = 10;
    isTestModeEnabled = false;
    initCallSent = false;
    SDKInitCallSent = false;

    // The built-in configuration answers every lookup until the remote one arrives.
    PlaceholderReader& reader = PlaceholderReader::Instance();
    // The file has to be read first, since the next line uses the settings it fills in.
    reader.getfromFile();
    ApplyGlobalSettingsToOwners(reader.globalSettings);
}

// An id of 0 means no subscription, which also covers a second facade that left Start early.
// Clearing it keeps a repeated disable from unsubscribing twice.
void Vardenix::OnDisable() {
    if (sceneLoadedSubscription_) engine().scenes().UnsubscribeSceneLoaded(sceneLoadedSubscription_);
    sceneLoadedSubscription_ = 0;
}

// Stores the age answer and starts the steps that depend on it. Each call starts a SessionStep,
// which raises the stored session count, so this must run once per launch.
void Vardenix::OnAgeStatus(bool child) {
    UserTypeChild = child;
    if (child) {
        // InitializeByteBrew reads this switch when the menu opens and then leaves the helper
        // object inactive.
        EnableByteBrew = false;
        log(kPlace, "User Type is Child.");
        log(kPlace, "Byte Brew Disabled, User is Child.");
    } else {
        log(kPlace, "User Type is Adult.");
    }
    // The configuration reader serves a child every format from AdMob; a child is protected before any
    // network or analytics service starts, whichever way the start-up goes on.
    PlaceholderReader::Instance().SetUserTypeChild(child);
    if (child) FirebaseManager::Instance().ApplyChildProtections();
    StartCoroutine(SessionStep());
}

// Counts the session and the day, then settles consent by one of three routes: refused for a
// child, asked for when online, skipped when offline. Waiting for the end of the frame lets Start
// finish its settings even if the age answer comes early.
engine::Routine Vardenix::SessionStep() {
    co_await engine::EndOfFrame();
    try {
        auto& store = engine().store();
        // With 4 stored, this launch becomes session 5. It is saved at once, so a launch that ends
        // early still counts.
        SDKsessionNumber = store.GetInt(kSessionKey, SDKsessionNumber) + 1;
        store.SetInt(kSessionKey, SDKsessionNumber);
        store.Save();
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Issue with Saving Session Number. ") + e.what());
    }
    UserDayPlayingTheGame = CalculateDaysPlayingGame();
    if (UserTypeChild) {
        // Set before ConsentKnown, because that call passes the value on to Solar Engine.
        consentValue = false;
        StartFirebaseInitialization = true;
        log(kPlace, "User is Child, Consent Value False NO CMP will be shown.");
        ConsentKnown();
    } else if (checkForInternetOnly()) {
        // Firebase is not asked for on this route yet; the consent callbacks or one of the time
        // limits do that later.
        StartConsent();
    } else {
        // With no connection the consent service is not asked. consentValue stays as it stood and
        // the start-up moves on.
        StartFirebaseInitialization = true;
        ConsentKnown();
    }
    // On the online route this usually runs before the consent answer, so the client starts
    // without consent and ConsentKnown tells it later.
    StartSolarEngine();
}

// ---------------------------------------------------------------- consent

void Vardenix::StartConsent() {
    services::Services* s = GetServices();
    // Started before the service is looked at, so that a missing service or an update that throws
    // still lets the start-up move on after 5 seconds.
    consentFailSafe_ = StartCoroutine(ConsentFailSafe());
    if (!s || !s->consent) {
        logWarning(kPlace, "Consent service is not available; waiting for the consent fail safe.");
        return;
    }
    try {
        services::ump::ConsentRequestParameters request;
        request.tagForUnderAgeOfConsent = UserTypeChild;
        s->consent->update(request, [ref = engine::Ref<Vardenix>(this)](
                                        const std::optional<services::ump::FormError>& error) {
            const bool failed = error.has_value();
            // The message is copied out because the dispatched function may run after the error
            // object is gone.
            const std::string message = error ? error->message : std::string();
            MainThreadDispatcher::Execute([ref, failed, message] {
                if (Vardenix* self = ref.get()) self->OnConsentInfoUpdated(failed, message);
            });
        });
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Error in Consent Update ") + e.what());
    }
}

void Vardenix::OnConsentInfoUpdated(bool failed, const std::string& error) {
    // Too late: Firebase has already been asked for with the consent as it stood.
    if (ConsentFailSafeApplied) return;
    // The 5-second limit has done its work once the information is in; from here the form's own
    // limit takes over.
    StopCoroutine(consentFailSafe_);
    if (failed) {
        logWarning(kPlace, "Error in OnConsentInfoUpdated " + error);
        // A failed update shows no form and leaves consentValue as it stood.
        StartFirebaseInitialization = true;
        ConsentKnown();
        return;
    }
    services::Services* s = GetServices();
    // A form that is shown and never closed must not keep the splash screen up.
    consentFormFailSafe_ = StartCoroutine(ConsentFormFailSafe());
    try {
        s->consent->loadAndShowConsentFormIfRequired(
            [ref = engine::Ref<Vardenix>(this)](const std::optional<services::ump::FormError>& formError) {
                const bool formFailed = formError.has_value();
                const std::string message = formError ? formError->message : std::string();
                MainThreadDispatcher::Execute([ref, formFailed, message] {
                    if (Vardenix* self = ref.get()) self->OnConsentFormDismissed(formFailed, message);
                });
            });
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Error in LoadAndShowConsentFormIfRequired ") + e.what());
        // If the call throws, no dismissal may ever come, so the limit is stopped and the start-up
        // moves on at once instead of waiting it out.
        StopCoroutine(consentFormFailSafe_);
        StartFirebaseInitialization = true;
        ConsentKnown();
    }
}

void Vardenix::OnConsentFormDismissed(bool failed, const std::string& error) {
    log(kPlace, "LoadAndShowConsentFormIfRequired");
    // The time limit has already recorded a refusal and asked for Firebase, so a form closed
    // afterwards must not change consentValue.
    if (consentFormFailSafeApplied_) {
        logWarning(kPlace, "Consent Form Closed after its Time Limit. Ignored.");
        return;
    }
    StopCoroutine(consentFormFailSafe_);
    if (failed) {
        log(kPlace, "Consent Form Error: " + error);
        StartFirebaseInitialization = true;
        ConsentKnown();
        return;
    }
    services::ump::Client& consent = *GetServices()->consent;
    if (consent.canRequestAds()) {
        // Any status but Required counts as consent, so a user for whom no form is needed gets
        // true, and one whose form is still due gets false.
        consentValue = consent.getConsentStatus() != services::ump::ConsentStatus::Required;
    } else {
        // The time limit is already stopped, so nothing else would move the start-up on.
        consentValue = false;
        logWarning(kPlace,
                   "Ads cannot be requested after the Consent Form. Starting Firebase with Consent Refused.");
    }
    StartFirebaseInitialization = true;
    ConsentKnown();
}

// Ends the wait for the consent information. consentValue is left as it stood, and
// ConsentFailSafeApplied makes OnConsentInfoUpdated ignore an answer that comes later.
engine::Routine Vardenix::ConsentFailSafe() {
    co_await engine::WaitForSecondsRealtime(kConsentLimitSeconds);
    StartFirebaseInitialization = true;
    ConsentFailSafeApplied = true;
    logWarning(kPlace, "Consent Fail Safe Applied.");
    ConsentKnown();
}

// The limit comes from the scene settings. Unlike ConsentFailSafe, this one records a refusal,
// because here the user had a form to answer.
engine::Routine Vardenix::ConsentFormFailSafe() {
    co_await engine::WaitForSecondsRealtime(MaxWaitForConsentForm);
    // The user gave no answer in time: nothing was agreed to.
    consentFormFailSafeApplied_ = true;
    consentValue = false;
    StartFirebaseInitialization = true;
    logWarning(kPlace, "Consent Form Fail Safe Applied. Consent Refused.");
    ConsentKnown();
}

// Marks consent as settled; repeated calls do nothing. Callers must set consentValue first, since
// it is passed on here once. Recorded is used instead of Instance so that no bridge is created
// just to hear the answer.
void Vardenix::ConsentKnown() {
    if (consentKnown_) return;
    consentKnown_ = true;
    // Solar Engine may have started before the answer; it started without consent and hears it now.
    if (Vardenix_SolarEngine* se = Vardenix_SolarEngine::Recorded()) se->updateConsent();
}

// The last resort against a splash screen that never ends. It settles consent if that is still
// open, releases the app-open logic and then switches to the menu.
engine::Routine Vardenix::SplashTimeLimit() {
    co_await engine::WaitForSecondsRealtime(MaxSplashTime);
    // Cleared because setMainmenuScene stops the coroutine held in this handle, which would
    // otherwise be the one now running.
    splashTimeLimit_ = {};
    OpenAdsManager* ads = OpenAdsManager::Instance();
    // Nothing is left to do when the menu is already active or the app-open manager has already
    // set it.
    if (engine().scenes().GetActiveScene().name == MainMenuSceneName || (ads && ads->mainMenuSet)) co_return;
    logWarning(kPlace, "Splash Time Limit Reached. Setting MainMenu.");
    if (!consentKnown_) {
        // Whatever is still asking for consent is answered as refused; a late answer changes nothing.
        StopCoroutine(consentFailSafe_);
        StopCoroutine(consentFormFailSafe_);
        // With both flags up, late answers from the consent information and from the form are
        // ignored.
        ConsentFailSafeApplied = true;
        consentFormFailSafeApplied_ = true;
        consentValue = false;
        logWarning(kPlace, "Consent Unknown at the Splash Time Limit. Consent Refused.");
        StartFirebaseInitialization = true;
        ConsentKnown();
    }
    // Checked here so that a start-up logic that has already run is not reported as a refused
    // call.
    if (FirebaseManager::Instance().canCallStartUpScene) StartOpenAdLogic("SplashTimeLimit");
    // The app-open manager makes the switch when there is one; otherwise the facade opens the menu
    // directly.
    if (ads)
        ads->SwitchToMainMenu("SplashTimeLimit");
    else
        setMainmenuScene("SplashTimeLimit");
}

// ---------------------------------------------------------------- Firebase request and the hand-over

void Vardenix::StartFirebaseInitializations() {
    // Raises a flag and nothing more; LateUpdate picks it up, so several steps can ask without
    // starting Firebase themselves.
    StartFirebaseInitialization = true;
}

// Takes at most one request per frame and lets the first one through; later ones are logged and
// dropped. The retry of the no-internet dialog calls InitializeFirebase directly, so this check
// does not hold it back.
void Vardenix::LateUpdate() {
    if (StartFirebaseInitialization) {
        StartFirebaseInitialization = false;
        if (firebaseInitRequested) {
            log(kPlace, "Firebase initialization already requested, ignoring duplicate request.");
        } else {
            // Set before the delayed start, so a second request during the 0.3 seconds of waiting
            // is already a duplicate.
            firebaseInitRequested = true;
            StartCoroutine(InitializeFirebaseAfter(kFirebaseRequestDelay));
        }
    }
}

engine::Routine Vardenix::InitializeFirebaseAfter(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    FirebaseManager::Instance().InitializeFirebase(false);
}

void Vardenix::CallStartLogicAfterDelay(const std::string& callingPlace, float delay) {
    StartCoroutine(StartLogicAfter(callingPlace, delay));
}

// The text is taken by value because the coroutine goes on after its caller has returned; a
// reference could point to a string that no longer exists by the time it is logged.
engine::Routine Vardenix::StartLogicAfter(std::string callingPlace, float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    logWarning(kPlace, "Calling Start Logic From " + callingPlace + ".");
    StartOpenAdLogic("Call from Timer Logic");
}

// Stopping the earlier timer first keeps a single one running, and each call starts the 5 seconds
// again.
void Vardenix::StartFirebaseBackupTimer() {
    StopCoroutine(firebaseBackupTimer_);
    firebaseBackupTimer_ = StartCoroutine(FirebaseBackupTimer());
}

engine::Routine Vardenix::FirebaseBackupTimer() {
    co_await engine::WaitForSecondsRealtime(kFirebaseBackupSeconds);
    // StartOpenAdLogic stops the coroutine held in this handle, so it is cleared first to keep
    // this routine from stopping itself.
    firebaseBackupTimer_ = {};
    logWarning(kPlace, "Calling Start Logic From FirebaseFailed.");
    StartOpenAdLogic("Call from Timer Logic");
}

// Several routes lead here: the delayed call, the backup timer and the splash time limit.
// canCallStartUpScene lets the first one through and is then cleared, so the others end in the
// warning.
void Vardenix::StartOpenAdLogic(const std::string& msg) {
    FirebaseManager& fb = FirebaseManager::Instance();
    if (fb.canCallStartUpScene) {
        if (OpenAdsManager* m = OpenAdsManager::Instance()) m->StartOpenAdLogic = true;
        fb.canCallStartUpScene = false;
        log(kPlace, "CanCallStartupScene from " + msg);
    } else {
        logWarning(kPlace, "Cannot Call StartOpenAdLogic because of the check.: " + msg);
    }
    // Runs on both branches: whichever route came first, the backup timer is no longer needed.
    StopCoroutine(firebaseBackupTimer_);
    firebaseBackupTimer_ = {};
}

// ---------------------------------------------------------------- main menu

void Vardenix::LoadSceneForMainMenu() {
    // An operation that already exists is kept, so the menu scene is not loaded twice.
    if (SceneSwitchasyncOperation) {
        logWarning(kPlace, "SceneSwitchasyncOperation is Not Null.");
        return;
    }
    SceneSwitchasyncOperation = engine().scenes().LoadSceneAsync(MainMenuSceneName);
    // Lets the scene load in the background without replacing the splash screen.
    if (SceneSwitchasyncOperation) SceneSwitchasyncOperation->allowSceneActivation(false);
    log(kPlace, "Call sent to Load Main Menu Scene.");
}

// Lets the preloaded menu scene activate and then starts ByteBrew. It does nothing when the menu
// is already active, and without a load operation it gives up before either step.
void Vardenix::setMainmenuScene(const std::string& place) {
    if (engine().scenes().GetActiveScene().name == MainMenuSceneName) return;
    checkForNoInternetDialog();
    if (!SceneSwitchasyncOperation) {
        logWarning(kPlace, "Setting Main Menu Error : SceneSwitchasyncOperation is Null from " + place);
        return;
    }
    SceneSwitchasyncOperation->allowSceneActivation(true);
    // The menu is on its way, so the splash time limit must not fire any more.
    StopCoroutine(splashTimeLimit_);
    log(kPlace, "Call sent to Show MainMenu from " + place);
    InitializeByteBrew();
}

// ---------------------------------------------------------------- Solar Engine and ByteBrew

void Vardenix::StartSolarEngine() {
    // An object that is already active counts as already started, so a second call does not
    // initialise the client again.
    if (!EnableSolarEngine || (SolarEngineObj && SolarEngineObj->activeSelf())) {
        logWarning(kPlace, "Solar Engine is Disabled on the Vardenix Object.");
        return;
    }
    // Activation has to come before initSolarEngine: it lets the bridge's Awake run and set
    // ObjAddedToScene, without which the initialisation turns back.
    if (SolarEngineObj) SolarEngineObj->SetActive(true);
    if (Vardenix_SolarEngine* se = Vardenix_SolarEngine::Instance()) se->initSolarEngine();
    log(kPlace, "SolarEngine Enabled");
}

// Activates the helper object unless ByteBrew is off or the object is already active. The delayed
// buffer push below is scheduled in either case.
void Vardenix::InitializeByteBrew() {
    if (!EnableByteBrew || (ByteBrewHelperObj && ByteBrewHelperObj->activeSelf())) {
        log(kPlace, "ByteBrew is Disabled on the Vardenix Object.");
    } else {
        if (ByteBrewHelperObj) ByteBrewHelperObj->SetActive(true);
        // Comes after the activation, so a bridge that registers itself while waking up is already
        // available. The flag keeps a callback that setByteFuntionsForGameLogic has passed on from
        // being passed again.
        if (byteBrewRemoteValuesFuntion && !byteBrewRemoteValuesPassed && byteBrewSetRemoteConfigOnSuccess) {
            byteBrewSetRemoteConfigOnSuccess(byteBrewRemoteValuesFuntion);
            byteBrewRemoteValuesPassed = true;
        }
    }
    try {
        StartCoroutine(CallPushBufferDataAfterDelay(kPushBufferDelay));
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Issues in CallPushBufferDataAfterDelay with Error ") + e.what());
    }
}

engine::Routine Vardenix::CallPushBufferDataAfterDelay(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    pushBufferData();
}

// ---------------------------------------------------------------- counters

float Vardenix::GetSessionTime() const {
    // Measured from the engine's running time and not from the wall clock, so changing the
    // device's clock does not alter it.
    return engine().time().realtimeSinceStartup() - _sessionStartRealtime;
}

float Vardenix::GetUserPlaytime() const {
    // The sum is made in double and narrowed at the end, so precision is lost only in the result.
    return static_cast<float>(_baseTotalSeconds + GetSessionTime());
}

// Returns whole 24-hour periods since the first session, which is stored on the first launch. Any
// failure, such as a stored date that cannot be read, gives 0.
int32_t Vardenix::CalculateDaysPlayingGame() {
    try {
        auto& store = engine().store();
        const engine::DateTime now = engine().wallClock().LocalNow();
        const engine::Culture& culture = engine().application().culture();
        if (store.HasKey(kFirstSessionKey)) {
            const engine::DateTime first = ParseStoredDate(store.GetString(kFirstSessionKey), culture);
            // The fraction is cut off: 30 hours are 108000 seconds, or 1.25 days, and give 1.
            // These are not calendar days, so a first session late in the evening and another the
            // next morning are both day 0.
            const auto days = static_cast<int32_t>(now.SecondsSince(first) / 86400.0);
            log(kPlace, "User Play Day is " + std::to_string(days));
            return days;
        }
        store.SetString(kFirstSessionKey, culture.Format(now));
        store.Save();
        log(kPlace, "User Play Day is 0");
        return 0;
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception in Day Calculation : ") + e.what());
        return 0;
    }
}

// Names the three-hour block of the local time on a 12-hour clock and logs it as an event. Hour 14
// gives "TimeOfTheDay_GameStart_12_03_PM".
void Vardenix::LogGameStartTimeOfTheDay() {
    try {
        const int hour = engine().wallClock().LocalNow().hour;
        // Integer division rounds down to the start of the block: 14 / 3 is 4, so the block starts
        // at 12.
        const int block = 3 * (hour / 3);
        const int start = block % 12 == 0 ? 12 : block % 12;
        // The remainder by 24 wraps the last block past midnight. Hour 22 is in block 21, and (21
        // + 3) % 24 is 0, which is written as 12 and gives "09_12_PM".
        const int endHour = ((block + 3) % 24) % 12;
        const int end = endHour == 0 ? 12 : endHour;
        const std::string label =
            "GameStart_" + TwoDigits(start) + "_" + TwoDigits(end) + "_" + (hour < 12 ? "AM" : "PM");
        log(kPlace, "Game session started at: " + label);
        logEvent("TimeOfTheDay_" + label);
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Exception while Logging TimeOfTheDay ") + e.what());
    }
}

// Writes the stored base plus the current session and leaves _baseTotalSeconds alone. Saving
// several times in one run therefore does not count the session twice: a base of 100 saved at 20
// and then at 50 seconds gives 120 and then 150.
void Vardenix::SaveUserPlaytime() {
    try {
        auto& store = engine().store();
        store.SetString(kPlaytimeKey, InvariantNumber(_baseTotalSeconds + GetSessionTime()));
        store.Save();
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Issue with Saving Play Time. ") + e.what());
    }
}

// ---------------------------------------------------------------- app lifecycle

void Vardenix::OnApplicationPause(bool paused) {
    // A mobile system may end a paused app without a quit call, so the play time is saved here as
    // well as in OnApplicationQuit.
    if (paused) SaveUserPlaytime();
}

void Vardenix::OnApplicationQuit() {
    SaveUserPlaytime();
}

void Vardenix::OnApplicationFocus(bool focus) {
    // The launch itself reports a focus change.
    if (FocusCounter++ == 0) return;
    // Without a connection a focus change has no effect at all, and the return rules at the end
    // are skipped too.
    if (!checkForInternetOnly()) return;
    if (!focus) {
        log(kPlace, "The App is in Bckground");
        return;
    }
    log(kPlace, "The App is No Longer in Bckground");
    // The app-open pause, then, once initialised, the resume rules.
    HandleReturnToApp();
}
