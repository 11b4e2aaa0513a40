/*
 * Starts the Solar Engine client for the facade, keeps its consent up to date and reports the
 * revenue of AdMob and MAX ads to it. Awake records one bridge and marks it as placed, which
 * initSolarEngine and both revenue methods require. The client's answers are moved to the main
 * thread, where they set isSolarInitialized; until then revenue is dropped with a warning, not
 * queued. Settings and consent are read from the Vardenix facade at the time of each call, so a
 * consent answer that comes after the start has to be passed on through updateConsent.
 */
#include "monetization/Vardenix_SolarEngine.h"

#include <exception>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/InvariantFormat.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "services/services.h"

namespace {
constexpr const char* kPlace = "SolarEngine";

// The one recorded bridge. Awake sets it, and OnDestroy or a new process clears it.
engine::Ref<Vardenix_SolarEngine> gInstance;
// The lambda runs during static initialisation for its side effect: it registers the reset that
// clears the recorded bridge for a new process. The bool exists to give that call a place to run.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { Vardenix_SolarEngine::ResetForNewProcess(); });
    return true;
}();

// All three conditions must hold. A consentValue of true counts for nothing until the answer is
// marked as known, and a child is refused whatever the other two say.
bool ConsentAllowed(const Vardenix& v) {
    return v.isConsentKnown() && v.consentValue && !v.UserTypeChild;
}

// Returns null for a code without a text, Success included. InitCompleted relies on that: only a
// code with a text here marks the start as failed.
const char* InitFailureText(int code) {
    switch (code) {
        case services::solar::InitCode::PreInitNotCalled:
            return "Initialization failed, as pre-initialization is not called";
        case services::solar::InitCode::IllegalAppKey:
            return "Initialization failed, due to illegal appkey";
        case services::solar::InitCode::NullContext:
            return "Initialization failed, due to null context (Android only)";
        case services::solar::InitCode::MissingDistinctId:
            return "Initialization failed, due to missing distinct_id (Android only)";
        default:
            return nullptr;
    }
}
}  // namespace

// ---------------------------------------------------------------- instance and life

// Placed on its own child of the Vardenix object; it has no scene-set fields.
IRONVALE_COMPONENT(Vardenix_SolarEngine) {}

// Looks in order of cost: the recorded bridge, then a search that includes inactive objects, then
// a new object. A bridge that is found is returned without being recorded, since recording is
// Awake's job. Null means that there is no current engine.
Vardenix_SolarEngine* Vardenix_SolarEngine::Instance() {
    if (Vardenix_SolarEngine* s = gInstance.get()) return s;
    if (!engine::Engine::HasCurrent()) return nullptr;
    engine::Engine& e = engine::Engine::Current();
    // The bridge may sit on an object the start-up has not activated yet; that one is the bridge.
    if (Vardenix_SolarEngine* found = e.FindObjectOfType<Vardenix_SolarEngine>(true)) return found;
    return e.CreateGameObject("Vardenix_SolarEngine")->AddComponent<Vardenix_SolarEngine>();
}

void Vardenix_SolarEngine::ResetForNewProcess() {
    gInstance.reset();
}
Vardenix_SolarEngine* Vardenix_SolarEngine::Recorded() {
    return gInstance.get();
}

// The first bridge to wake becomes the recorded one. A later one destroys its whole game object
// and returns before ObjAddedToScene is set, so its start and revenue methods refuse to work in
// the meantime.
void Vardenix_SolarEngine::Awake() {
    if (Vardenix_SolarEngine* existing = gInstance.get(); existing && existing != this) {
        engine().Destroy(&gameObject());
        return;
    }
    gInstance = this;
    engine().DontDestroyOnLoad(&gameObject());
    ObjAddedToScene = true;
}

// Gives back the token subscription by its id, where 0 stands for none, and then clears the
// record.
void Vardenix_SolarEngine::OnDestroy() {
    if (tokenSubscription_ != 0) {
        if (services::Services* s = Vardenix::GetServices(); s && s->firebaseMessaging)
            s->firebaseMessaging->unsubscribeTokenReceived(tokenSubscription_);
        tokenSubscription_ = 0;
    }
    // A duplicate destroyed by Awake also comes through here, so the record is cleared only by the
    // bridge that holds it.
    if (gInstance.get() == this) gInstance.reset();
}

// Looked up afresh on each call instead of being cached, so callers must handle null each time.
services::solar::Client* Vardenix_SolarEngine::client() const {
    services::Services* s = Vardenix::GetServices();
    return s ? s->solarEngine.get() : nullptr;
}

// ---------------------------------------------------------------- start

void Vardenix_SolarEngine::initSolarEngine() {
    try {
        Vardenix* v = Vardenix::Instance();
        // This check comes ahead of the EnableSolarEngine check, so once this method is called an
        // empty id ends the application even with the switch off. StartSolarEngine tests the
        // switch before calling.
        if (!v || v->SolarEngineID.empty()) {
            VardenixLog::logWarning(kPlace, "Solar Engine ID not Provided. Crashed.");
            engine().application().Quit();
            return;
        }
        if (!ObjAddedToScene || !v->EnableSolarEngine) {
            VardenixLog::logWarning(kPlace, "SolarEngine Obj is Not Added to Scene.");
            return;
        }
        services::solar::Client* c = client();
        if (!c) {
            VardenixLog::logWarning(kPlace, "SolarEngine client is not available.");
            return;
        }
        services::solar::InitOptions options;
        options.logEnabled = true;
        options.debugModel = false;
        options.gdprArea = false;
        options.coppaEnabled = false;
        // The age answer must be in by now; SessionStep, which leads here, is started after
        // OnAgeStatus has stored it.
        options.kidsAppEnabled = v->UserTypeChild;
        options.enable2GReporting = true;
        // Before the consent answer is known nothing is allowed; the answer follows (updateConsent).
        options.adPersonalizationEnabled = ConsentAllowed(*v);
        options.adUserDataEnabled = ConsentAllowed(*v);
        options.deferredDeepLinkEnabled = false;

        // The client answers on any thread; the answers are handled on the main thread.
        const engine::Ref<Vardenix_SolarEngine> ref(this);
        services::solar::InitCallbacks callbacks;
        // The callback holds a Ref instead of this, because the answer may come after the bridge
        // is gone. The Ref is resolved inside the dispatched function, on the main thread, just
        // before use.
        callbacks.initCompleted = [ref](int code) {
            MainThreadDispatcher::Execute([ref, code] {
                if (Vardenix_SolarEngine* self = ref.get()) self->InitCompleted(code);
            });
        };
        // An attribution answer marks the client as ready whatever its code, so revenue can be
        // posted even if this answer comes before initCompleted.
        callbacks.attribution = [ref](int code, const std::string&) {
            MainThreadDispatcher::Execute([ref, code] {
                Vardenix_SolarEngine* self = ref.get();
                if (!self) return;
                self->isSolarInitialized = true;
                if (Vardenix* facade = Vardenix::Instance()) facade->SetSolarInitialized(true);
                VardenixLog::log(kPlace, "Attribution Callack with Code: " + std::to_string(code));
            });
        };
        // Pre-initialisation has to come first; the client has a failure code of its own for a
        // start without it.
        c->preInitialize(v->SolarEngineID);
        c->initialize(v->SolarEngineID, options, std::move(callbacks));
        // Set after initialize returns, so a start that throws leaves it false and updateConsent
        // stays away from the client.
        SolarInit_Sent = true;
        VardenixLog::logWarning(kPlace, "Init Call Sent from Wrapper");
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while starting SolarEngine: ") + e.what());
    }
}

// Called from ConsentKnown. Before the start has been sent it does nothing, which loses nothing,
// because initSolarEngine reads the consent itself. If the user agrees after the start, the client
// was started with false and is now told true for both uses.
void Vardenix_SolarEngine::updateConsent() {
    try {
        Vardenix* v = Vardenix::Instance();
        services::solar::Client* c = client();
        if (!SolarInit_Sent || !v || !c) return;
        const bool allowed = ConsentAllowed(*v);
        c->updateConsent(allowed, allowed);
        VardenixLog::log(kPlace,
                         std::string("Consent Passed to SolarEngine: ") + (allowed ? "True" : "False"));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace,
                                std::string("Exception while passing consent to SolarEngine: ") + e.what());
    }
}

// Success sets the ready flag here and on the facade. A code that is neither Success nor one with
// a failure text changes no flag, so the bridge stays undecided.
void Vardenix_SolarEngine::InitCompleted(int code) {
    if (code == services::solar::InitCode::Success) {
        VardenixLog::log(kPlace, "Initialization success");
        isSolarInitialized = true;
        if (Vardenix* facade = Vardenix::Instance()) facade->SetSolarInitialized(true);
        return;
    }
    if (const char* text = InitFailureText(code)) {
        VardenixLog::log(kPlace, text);
        solarInitFailed = true;
    }
}

// ---------------------------------------------------------------- revenue post-back

int Vardenix_SolarEngine::SolarAdType(FirebaseManager::AdFormats format) {
    using F = FirebaseManager::AdFormats;
    namespace T = services::solar::AdType;
    // There is no default case, so a compiler can warn when a new format is left out; a value
    // outside the enumeration ends up as Other.
    switch (format) {
        case F::Banner:
            return T::Banner;
        case F::MedRect:
            return T::MRec;
        case F::OpenAd:
            return T::Splash;
        case F::Interestitial:
            return T::Interstitial;
        case F::RewardedVideo:
            return T::RewardedVideo;
        case F::RewardedInterestitial:
            return T::RewardedInterstitial;
        case F::NativeAds:
            return T::Native;
    }
    return T::Other;
}

std::string Vardenix_SolarEngine::AdmobUnitId(FirebaseManager::AdFormats format) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return "";
    using F = FirebaseManager::AdFormats;
    // The id is picked by format alone. A format without a case here, such as NativeAds, gives an
    // empty id, and so does a missing facade above.
    switch (format) {
        case F::Banner:
            return v->AdmobBannerID;
        case F::MedRect:
            return v->AdmobMrectID;
        case F::OpenAd:
            return v->AdmobOpenAdID;
        case F::Interestitial:
            return v->AdmobInterID;
        case F::RewardedVideo:
            return v->AdmobRVideoID;
        case F::RewardedInterestitial:
            return v->AdmobRVInterID;
        default:
            return "";
    }
}

// Posts one AdMob impression. An impression that comes before the client is ready is dropped and
// not sent later.
void Vardenix_SolarEngine::trackAdmobRevenue(const AdmobPaidValue& adValue,
                                             FirebaseManager::AdFormats format) {
    try {
        services::solar::Client* c = client();
        if (!isSolarInitialized || !ObjAddedToScene || !c) {
            VardenixLog::logWarning(kPlace,
                                    "Either SolarEngine SDK is not Inited or SolarEngine Vardenix Obj is Not "
                                    "Placed in Scene");
            return;
        }
        // AdMob reports millionths of a currency unit: 2500 micros become a revenue of 0.0025, and
        // the eCPM below, the price of a thousand such impressions, becomes 2.5.
        const double revenue = static_cast<double>(adValue.valueMicros) / 1000000.0;
        services::solar::AdImpression imp;
        imp.adNetworkPlatform = "Admob";
        imp.mediationPlatform = "Admob";
        imp.adNetworkAdId = AdmobUnitId(format);
        imp.adType = SolarAdType(format);
        imp.ecpm = revenue * 1000.0;
        imp.currency = adValue.currencyCode;
        imp.rendered = true;
        c->trackAdImpression(imp);
        VardenixLog::logHiddenWarnings(
            kPlace, std::string("MMP Log Successful for Admob Data Logged with EventName "
                                "ad_revenue and Format ") +
                        AdFormatName(format) + " and Revenue " + InvariantFormat::Shortest(revenue));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while posting Admob revenue: ") + e.what());
    }
}

// Follows the same checks as trackAdmobRevenue, but MAX gives revenue in whole US dollars, so
// there is no division by a million: 0.004 becomes an eCPM of 4. The network name is the one that
// filled the ad, while the mediation platform is MAX itself.
void Vardenix_SolarEngine::trackMaxRevenue(const MaxAdInfo& adInfo, FirebaseManager::AdFormats format) {
    try {
        services::solar::Client* c = client();
        if (!isSolarInitialized || !ObjAddedToScene || !c) {
            VardenixLog::logWarning(kPlace,
                                    "Either SolarEngine SDK is not Inited or SolarEngine Vardenix Obj is Not "
                                    "Placed in Scene");
            return;
        }
        services::solar::AdImpression imp;
        imp.adNetworkPlatform = adInfo.networkName;
        imp.mediationPlatform = "max";
        imp.adNetworkAdId = adInfo.adUnitIdentifier;
        imp.adType = SolarAdType(format);
        imp.ecpm = adInfo.revenue * 1000.0;
        imp.currency = "USD";
        imp.rendered = true;
        c->trackAdImpression(imp);
        VardenixLog::logHiddenWarnings(
            kPlace, std::string("MMP Log Successful for Max Data Logged with EventName "
                                "ad_revenue and Format ") +
                        AdFormatName(format) + " and Revenue " + InvariantFormat::Shortest(adInfo.revenue));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while posting Max revenue: ") + e.what());
    }
}

// ---------------------------------------------------------------- messaging token

void Vardenix_SolarEngine::setFirebaseMessagingToken() {
    try {
        services::Services* s = Vardenix::GetServices();
        // Without a messaging service nothing is subscribed, and the method may be called again
        // later.
        if (!s || !s->firebaseMessaging) return;
        // One subscription per run, however often Firebase comes up.
        if (tokenSubscription_ != 0) s->firebaseMessaging->unsubscribeTokenReceived(tokenSubscription_);
        // The log is safe from any thread, and the token is not used beyond it.
        tokenSubscription_ = s->firebaseMessaging->subscribeTokenReceived(
            [](const std::string&) { VardenixLog::log(kPlace, "Firebase Messaging Token Recieved."); });
        // This reports the subscription; the token's arrival is logged by the callback above.
        // OnDestroy ends the subscription through the stored id.
        VardenixLog::log(kPlace, "Firebase Messaging Token Set.");
    } catch (const std::exception& e) {
        VardenixLog::logWarning(
            kPlace, std::string("Exception while subscribing to the messaging token: ") + e.what());
    }
}
