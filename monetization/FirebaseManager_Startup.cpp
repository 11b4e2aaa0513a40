// The Firebase start-up chain: dependencies, analytics consent, Remote Config defaults, fetch and
// activation. Each answer continues on the main thread; every failure hands over to the ad-network
// start-up after half a second, naming where the chain stopped.
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "monetization/formats/OpenAdsManager.h"
#include "services/services.h"

namespace {

namespace fbs = services::firebase;
constexpr const char* kPlace = "FirebaseManager";
constexpr float kHandOverDelay = 0.5f;
// Remote Config serves values younger than this from its cache instead of the network: after a
// fetch at 09:00, a launch at 15:00 reuses them and one at 22:00 asks the server again.
constexpr std::chrono::hours kFetchCacheLifetime{12};

// Without a facade nothing is started. Callers return after it or have nothing left to do, so one
// run of the chain hands over once.
void HandOver(const std::string& callingPlace) {
    if (Vardenix* v = Vardenix::Instance()) v->CallStartLogicAfterDelay(callingPlace, kHandOverDelay);
}

// The log text and the place are the same for whichever step threw, so a later step, such as
// activation, also reports itself under the dependency check.
void Unhandled(const std::exception& e) {
    VardenixLog::logWarning(
        kPlace, std::string("Unhandled exception in Firebase dependency-check continuation: ") + e.what());
    HandOver("DependencyCheckException");
}

// Runs `step` on the main thread, with the chain's catch-all around it.
template <class F>
void Continue(F step) {
    MainThreadDispatcher::Execute([step = std::move(step)]() mutable {
        // The try has to be inside the queued action, because the step runs later, from the
        // dispatcher's Update. Without it the dispatcher would only log the exception, and the
        // chain would end with no hand-over.
        try {
            step();
        } catch (const std::exception& e) {
            Unhandled(e);
        }
    });
}

// Events of the manager go to Firebase Analytics from now on.
void BindAnalytics(FirebaseManager& fb, std::shared_ptr<fbs::Analytics> analytics) {
    if (!analytics) return;
    // The sender holds its own shared pointer, so the analytics object lives as long as the sender
    // does.
    fb.SetEventSender([analytics](const std::string& name, const std::vector<AnalyticsParam>& params) {
        if (params.empty()) {
            analytics->logEvent(name);
            return;
        }
        std::vector<fbs::Parameter> out;
        out.reserve(params.size());
        // The visitor is instantiated for each alternative of the variant, so a parameter reaches
        // Firebase with the type it holds and is not turned into text.
        for (const AnalyticsParam& p : params)
            std::visit([&](const auto& value) { out.emplace_back(p.name, value); }, p.value);
        analytics->logEvent(name, out);
    });
}

// One answer decides all four consent types together. An exception is logged and goes no further,
// so a consent error does not stop Remote Config from starting.
void SetAnalyticsConsent(fbs::Analytics* analytics, bool granted) {
    if (!analytics) return;
    try {
        const auto status = granted ? fbs::ConsentStatus::Granted : fbs::ConsentStatus::Denied;
        analytics->setConsent({{fbs::ConsentType::AnalyticsStorage, status},
                               {fbs::ConsentType::AdStorage, status},
                               {fbs::ConsentType::AdUserData, status},
                               {fbs::ConsentType::AdPersonalization, status}});
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error while setting Firebase consent: ") + e.what());
    }
}

void Activated(const fbs::TaskResult& result, bool wasInternetOff) {
    if (!result.isCompletedSuccessfully()) {
        VardenixLog::logWarning(kPlace, "Failed to activate Remote Config: " + result.error);
        HandOver("ActiveFaulted");
        return;
    }
    VardenixLog::log(kPlace, "Firebase Remote Config is active. Finalizing initialization.");
    // The manual-start switch and _FirebaseOkToUse are both set before setUpSDKAfterFBInit, so
    // that whatever it runs already sees them.
    if (wasInternetOff) {
        VardenixLog::logWarning(kPlace, "Internet Off Check Reached.");
        if (OpenAdsManager* m = OpenAdsManager::Instance()) m->InitSDKManually = true;
    }
    FirebaseManager& fb = FirebaseManager::Instance();
    // In this chain the flag goes up only here, after a successful activation; none of the failure
    // paths sets it.
    fb._FirebaseOkToUse = true;
    fb.setUpSDKAfterFBInit();
}

void Fetched(const fbs::TaskResult& result, std::shared_ptr<fbs::RemoteConfigInstance> rc,
             bool wasInternetOff) {
    if (!result.isCompletedSuccessfully()) {
        VardenixLog::logWarning(kPlace, "Firebase Remote Config fetch failed or canceled: " + result.error);
        HandOver("FetchFaulted");
        return;
    }
    VardenixLog::log(kPlace, "Firebase Remote Config fetch completed successfully. Activating...");
    // Fetched values do not take effect until they are activated. The result is copied into the
    // queued step because the reference belongs to the callback, which has returned by the time
    // the step runs.
    rc->activateAsync([wasInternetOff](const fbs::TaskResult& r) {
        Continue([r, wasInternetOff] { Activated(r, wasInternetOff); });
    });
}

void DefaultsSet(const fbs::TaskResult& result, std::shared_ptr<fbs::RemoteConfigInstance> rc,
                 bool wasInternetOff) {
    if (!result.isCompletedSuccessfully()) {
        VardenixLog::logWarning(kPlace, "Failed to set Firebase Remote Config defaults: " + result.error);
        HandOver("RemoveFaulted");
        return;
    }
    VardenixLog::log(kPlace, "Firebase Remote Config defaults set. Starting fetch...");
    // The callback carries the shared pointer along, which keeps the Remote Config instance alive
    // until the fetch answers and activation can be asked for.
    rc->fetchAsync(kFetchCacheLifetime, [rc, wasInternetOff](const fbs::TaskResult& r) {
        Continue([r, rc, wasInternetOff] { Fetched(r, rc, wasInternetOff); });
    });
}

void DependenciesChecked(fbs::DependencyStatus status, bool wasInternetOff) {
    FirebaseManager& fb = FirebaseManager::Instance();
    if (status != fbs::DependencyStatus::Available) {
        VardenixLog::logWarning(
            kPlace, "Could not resolve all Firebase dependencies: " + fbs::DependencyStatusName(status) +
                        ". Falling back to default logic.");
        HandOver("DependancyFailed");
        return;
    }
    VardenixLog::log(kPlace, "Firebase dependencies resolved.");
    // Not tested for null: an app without services or without a Firebase app arrives with
    // UnavailableMissing and has already left above.
    services::Services* s = fb.GetServices();
    BindAnalytics(fb, s->firebaseAnalytics);
    if (Vardenix_SolarEngine* se = Vardenix_SolarEngine::Instance()) se->setFirebaseMessagingToken();
    Vardenix* v = Vardenix::Instance();
    // A missing facade counts as consent denied.
    SetAnalyticsConsent(s->firebaseAnalytics.get(), v && v->consentValue);

    std::shared_ptr<fbs::RemoteConfigInstance> rc =
        s->firebaseRemoteConfig ? s->firebaseRemoteConfig->defaultInstance() : nullptr;
    if (!rc) {
        VardenixLog::logWarning(
            kPlace,
            "FirebaseRemoteConfig.DefaultInstance is null, cannot initialize Remote Config. Falling "
            "back to default logic.");
        HandOver("RemoteNull");
        return;
    }
    // Runs before the defaults are handed over, so that changes it makes to them are still
    // included.
    fb.callFirebaseCustomDefaults();
    // Catches only a throw from the starting call itself; a failure of the task arrives as the
    // result given to DefaultsSet. With no defaults built, an empty set is passed, so the chain
    // still moves on to the fetch.
    try {
        rc->setDefaultsAsync(fb.defaults ? *fb.defaults : FirebaseManager::RemoteDefaults{},
                             [rc, wasInternetOff](const fbs::TaskResult& r) {
                                 Continue([r, rc, wasInternetOff] { DefaultsSet(r, rc, wasInternetOff); });
                             });
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error while fetching Remote Values: ") + e.what());
        HandOver("RemoteException");
    }
}

}  // namespace

void FirebaseManager::InitializeFirebase(bool WasInternetOff) {
    VardenixLog::log(kPlace, "Call Sent to Initialize Firebase Method");
    // Built before the internet check, so the defaults are prepared even when the chain stops
    // there.
    buildRemoteDefaults();
    Vardenix* v = Vardenix::Instance();
    if (!v || !v->checkForInternetOnly()) {
        HandOver("InternetCheck");
        return;
    }
    // Started before the first asynchronous step, so the timer is already running while the
    // answers are awaited.
    if (canCallStartUpScene) v->StartFirebaseBackupTimer();
    if (!services_ || !services_->firebaseApp) {
        // An app built without Firebase fares as one whose dependencies are missing.
        Continue([WasInternetOff] {
            DependenciesChecked(fbs::DependencyStatus::UnavailableMissing, WasInternetOff);
        });
        return;
    }
    services_->firebaseApp->checkAndFixDependenciesAsync([WasInternetOff](fbs::DependencyStatus status) {
        Continue([status, WasInternetOff] { DependenciesChecked(status, WasInternetOff); });
    });
}

// False until a configuration is loaded, because the record is then null. With
// LaunchOpenAdSessionNumber 3 and ShowOnLaunch on, sessions 1 and 2 give false and session 3
// onwards gives true.
bool FirebaseManager::shouldShowOpenAdsOnStartUpBasedOnSessionNumber() {
    auto& reader = PlaceholderReader::Instance();
    Placeholder* rec = reader.getPlceHolderObj(reader.OpenAdPlaceHolder);
    Vardenix* v = Vardenix::Instance();
    if (!rec || !v) return false;
    return v->SDKsessionNumber >= rec->OpenAd.LaunchOpenAdSessionNumber && rec->OpenAd.ShowOnLaunch;
}
