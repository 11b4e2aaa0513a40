// Remote Config: defaults, typed getters, and applying the activated values at the end of the start-up.
#include <charconv>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/platform.h"
#include "monetization/AdsConfig.h"
#include "monetization/FirebaseManager.h"
#include "monetization/GlobalSettings.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/OpenAdsManager.h"
#include "services/native_helpers.h"
#include "services/services.h"

namespace {

constexpr const char* kPlace = "FirebaseManager";

// AdMob's published test units.
constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestOpenAdId = "ca-app-pub-3940256099942544/9257395921";
constexpr const char* kTestInterId = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestRVInterId = "ca-app-pub-3940256099942544/5354046379";

// Texts of this length or shorter are not taken as a configuration.
constexpr size_t kMinConfigLength = 51;

// Capitalised spelling for the summary line. GetRemoteValueBool also passes it straight to
// GetRemote as the function that renders the value for the log.
std::string Bool(bool b) {
    return b ? "True" : "False";
}

// Prints the shortest text that reads back as the same value, so a float 0.1f gives "0.1" instead
// of a long tail of digits. Small or large values may come out in exponent form, and the loop
// below makes the exponent letter a capital: 1e-07 becomes "1E-07".
template <class T>
std::string Number(T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // Reached only if the buffer is too small. std::to_string then gives a fixed six decimals for
    // floating-point types, which is less exact but still readable in a log.
    if (ec != std::errc()) return std::to_string(value);
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Null when the services were never set or carry no Remote Config. Callers must test the result:
// GetRemote turns a null into its default-value path, and setUpSDKAfterFBInit takes its short
// route.
std::shared_ptr<services::firebase::RemoteConfigInstance> RemoteInstance(const FirebaseManager& fb) {
    services::Services* s = fb.GetServices();
    if (!s || !s->firebaseRemoteConfig) return nullptr;
    return s->firebaseRemoteConfig->defaultInstance();
}

// One part of the set-up: a fault is reported and the parts after it still run.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace,
                                std::string("Error in setUpSDKAfterFBInit ") + what + ": " + e.what());
    } catch (...) {
        // Catches what does not derive from std::exception, such as something thrown by a callback
        // the game installed, so that it cannot end the start-up before the hand-over.
        VardenixLog::logWarning(kPlace,
                                std::string("Error in setUpSDKAfterFBInit ") + what + ": unknown exception");
    }
}

// The four getters differ only in conversion and wording ("", "boolean ", "double ", "string ").
template <class T, class Convert, class Show>
T GetRemote(FirebaseManager& fb, const std::string& key, T defaultValue, const char* kind, Convert convert,
            Show show) {
    // Readiness is checked before the service is touched. ApplyChildProtections clears this flag,
    // so from then on the four getters answer with the caller's default.
    if (!fb._FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "Firebase not ready. Returning default value for key: " + key);
        return defaultValue;
    }
    try {
        auto remote = RemoteInstance(fb);
        // Thrown only to reach the catch below, so a missing instance, a failed read and a failed
        // conversion all end in the same warning and the same default.
        if (!remote) throw std::runtime_error("RemoteConfig instance is null");
        T value = convert(remote->getValue(key));
        VardenixLog::log(kPlace, std::string("Retrieved remote ") + kind + "value for key: " + key +
                                     ". Value: " + show(value));
        return value;
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("[Error] Exception while retrieving remote ") + kind +
                                            "value for key: " + key +
                                            ". Returning default value. Exception: " + e.what());
        return defaultValue;
    }
}

// A configuration text; a read that fails counts as no text.
std::string ReadText(services::firebase::RemoteConfigInstance& remote, const std::string& key) {
    // Reads directly, without the readiness check that GetRemote makes. A failed read needs no
    // handling of its own in the caller: the length test there treats it like a missing key.
    try {
        return remote.getValue(key).stringValue();
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, "[Error] Exception while retrieving remote string value for key: " +
                                            key + ". Returning default value. Exception: " + e.what());
        return "";
    }
}

// The facade's flag decides whenever the facade exists; the reader's flag is consulted only
// without it. Both routes through setUpSDKAfterFBInit ask here.
bool IsChildUser() {
    if (Vardenix* v = Vardenix::Instance()) return v->UserTypeChild;
    return PlaceholderReader::Instance().UserTypeChild();
}

// Last step on both routes of setUpSDKAfterFBInit. Calling an empty std::function would throw, so
// a missing step is logged under the calling place instead. When installed, it gets a delay of
// half a second, and whatever it throws is contained by Guarded.
void HandOver(FirebaseManager& fb, const std::string& callingPlace) {
    Guarded("hand-over", [&] {
        if (fb.startOpenAdLogicAfter)
            fb.startOpenAdLogicAfter(callingPlace, 0.5f);
        else
            VardenixLog::logWarning(kPlace, "Start-up hand-over is not installed: " + callingPlace);
    });
}

// Chooses the text by the local day of the week and passes it to the reader only if it has at
// least 51 characters: 50 is refused, 51 accepted. If no text qualifies, setRemoteJson is not
// called and the reader keeps the configuration it had. AdsJson holds the last text read, even a
// refused one.
void InstallConfigurationText(FirebaseManager& fb, services::firebase::RemoteConfigInstance& remote) {
    const std::string day =
        engine::DayOfWeekName(engine::Engine::Current().wallClock().LocalNow().dayOfWeek());
    PlaceholderReader& reader = PlaceholderReader::Instance();
    // Friday counts as weekend here. Example: on Saturday a weekend text of 20 characters is
    // refused, the normal key is read next, and a text of 400 characters there is installed. On
    // Monday only the normal key is read.
    if (day == "Friday" || day == "Saturday" || day == "Sunday") {
        fb.AdsJson = ReadText(remote, FirebaseManager::kAdsConfigWeekendKey);
        if (TextLength(fb.AdsJson) < kMinConfigLength) {
            VardenixLog::log(kPlace, "Firebase Weekend detected (" + day +
                                         ") but Json_Weekend is missing or invalid, using default Json");
            // Replaces the refused weekend text, so the length test below judges the normal one.
            fb.AdsJson = ReadText(remote, FirebaseManager::kAdsConfigKey);
            if (TextLength(fb.AdsJson) >= kMinConfigLength) {
                VardenixLog::log(kPlace, "Firebase Weekend Failed (" + day + ") Using Normal Json");
                reader.setRemoteJson(fb.AdsJson);
            }
        } else {
            VardenixLog::log(kPlace, "Firebase Weekend detected (" + day + ") Using Json_Weekend");
            reader.setRemoteJson(fb.AdsJson);
        }
        // The weekend branch has already tried the normal key, so the weekday code below must not
        // read it a second time.
        return;
    }
    fb.AdsJson = ReadText(remote, FirebaseManager::kAdsConfigKey);
    if (TextLength(fb.AdsJson) < kMinConfigLength) {
        VardenixLog::logWarning(kPlace, "Normal Json not Found or it has issues.");
        return;
    }
    VardenixLog::log(kPlace, "Day is (" + day + ") \u2192 Using Normal Json");
    reader.setRemoteJson(fb.AdsJson);
}

// The run-time values after the settings were applied; a value whose owner does not exist is shown as
// the configuration gives it.
std::string SummaryLine(const FirebaseManager& fb, const AdsGlobalSettings& s) {
    const AdType d;  // the configuration's own defaults
    Vardenix* v = Vardenix::Instance();
    // Takes a pointer to a facade field, the matching optional setting and the built-in default.
    // With a facade the live field wins; without one the setting is used, or the default if the
    // setting is absent. For adTimerInter that means v->adTimerInter, then s.adTimerInter, then
    // d.SDK_adTimerInter.
    auto fromFacade = [&](auto Vardenix::*field, const auto& setting, auto fallback) {
        return v ? v->*field : setting.value_or(fallback);
    };
    const bool testMode = fromFacade(&Vardenix::isTestModeEnabled, s.isTestModeEnabled, d.SDKTestMode);
    const int32_t adTimer = fromFacade(&Vardenix::adTimerInter, s.adTimerInter, d.SDK_adTimerInter);
    const float maxWait = fromFacade(&Vardenix::maxWaitToShowOpenAd, s.maxWaitToShowOpenAd,
                                     static_cast<float>(d.SDKmaxWaitToShowOpenAd));
    bool noInternet = s.EnableNoInternetCheck.value_or(d.SDKEnableNoInternetCheck);
    // Read through a getter rather than a field, so the fromFacade helper cannot serve here.
    if (v) noInternet = v->getEnableNoInternetCheck();
    bool expandable = s.AreExpandableBanner.value_or(d.ExpandableBanner);
    // Banner and app-open values belong to objects other than the facade. Each owner is looked up
    // separately, since one may exist while another does not.
    if (AdmobBanners* b = AdmobBanners::Instance()) expandable = b->AreExpandableBanner;
    bool preload = s.preLoadOpenAd.value_or(d.PreLoadOpenAd);
    bool interOnResume = s.ShowInterestitialOnResume.value_or(d.ShowInterestitialOnResume);
    if (OpenAdsManager* o = OpenAdsManager::Instance()) {
        preload = o->preLoadOpenAd;
        interOnResume = o->ShowInterestitialOnResume;
    }

    std::string line = "FirebaseFetchData RM :Complete:  TestMode:" + Bool(testMode);
    line += " AdTimer: " + std::to_string(adTimer) + "S";
    // There is no setting to fall back on for this one, so without a facade it is shown as on.
    line += "S enableFirebaseLogs:" + Bool(v ? v->enableFirebaseLogs : true);
    line += " maxWaitToShowOpenAd:" + Number(maxWait);
    line += " EnableReview:" +
            Bool(fromFacade(&Vardenix::EnableInAppReview, s.EnableInAppReview, d.SDKEnableInAppReview));
    line += " UserReviewLevelNo:" + std::to_string(fromFacade(&Vardenix::UserReviewLevelNo,
                                                              s.UserReviewLevelNo, d.UserReviewLevelNo));
    line += " EnableNoInternetCheck:" + Bool(noInternet);
    line +=
        " EnableAdBreak:" + Bool(fromFacade(&Vardenix::EnableAdBreak, s.EnableAdBreak, d.SDKEnableAdBreak));
    line += " AdBreakTimer:" +
            std::to_string(fromFacade(&Vardenix::AdBreakTimer, s.AdBreakTimer, d.SDKAdBreakTimer));
    line += " ByPassDialog:" + Bool(fromFacade(&Vardenix::byPassCutomRateUsDialog, s.byPassCutomRateUsDialog,
                                               d.byPassCutomRateUsDialog));
    line += " RDType:" +
            std::to_string(fromFacade(&Vardenix::ReviewDialogType, s.ReviewDialogType, d.ReviewDialogType));
    line += " ExpBanner:" + Bool(expandable);
    line += " PreloadOA:" + Bool(preload);
    line += " InterOnResume:" + Bool(interOnResume);
    // The same number as maxWaitToShowOpenAd earlier in the line, repeated under a second label.
    line += " OAMaxWaitTime:" + Number(maxWait);
    const QualityAdjuster* q = QualityAdjuster::Instance();
    // Counterpart of fromFacade for switches held by the quality adjuster.
    auto fromAdjuster = [&](bool QualityAdjuster::*field, const std::optional<bool>& setting, bool fallback) {
        return q ? q->*field : setting.value_or(fallback);
    };
    line += " Adjuster:" + Bool(fromAdjuster(&QualityAdjuster::EnableQualityAdjuster, s.EnableQualityAdjuster,
                                             d.EnableQualityAdjuster));
    line += " AdjusterKeepCheckinfg:" + Bool(fromAdjuster(&QualityAdjuster::KeepCheckingQuality,
                                                          s.KeepCheckingQuality, d.KeepCheckingQuality));
    line += " ChangeResolution:" +
            Bool(fromAdjuster(&QualityAdjuster::ChangeResolution, s.ChangeResolution, d.ChangeResolution));
    // This value, SendRevDataToBB and EnableNativeAdsRevenuePostBack come from the manager's own
    // fields, so they need no fallback.
    line += " DisableSDK:" + Bool(fb.DisableSDKOnLowMemory);
    line += " SendRevDataToBB:" + Bool(fb.SendRevDataToBB);
    line += " ShowAdmobOnMaxFailOver:" + Bool(fromFacade(&Vardenix::ShowAdmobOnMaxFailOver,
                                                         s.ShowAdmobOnMaxFailOver, d.ShowAdmobOnMaxFailOver));
    line += " EnableNativeAdsRevenuePostBack:" + Bool(fb.EnableNativeAdsRevenuePostBack);
    line += " ResetAdTimerOnRV:" +
            Bool(fromFacade(&Vardenix::ResetAdTimerOnRV, s.ResetAdTimerOnRV, d.ResetAdTimerOnRV));
    line += " ShowInterInsteadOfRV:" +
            Bool(fromFacade(&Vardenix::ShowInterInsteadOfRV, s.ShowInterInsteadOfRV, d.ShowInterInsteadOfRV));
    return line;
}

// Overwrites the configured unit ids in the facade and keeps no copy of them. Banner, double
// banner and medium rectangle share one test unit.
void UseTestAdUnits(Vardenix& v) {
    v.AdmobBannerID = v.AdmobDoubleBannerID = v.AdmobMrectID = kTestBannerId;
    v.AdmobOpenAdID = kTestOpenAdId;
    // The chained app-open units stay off when they were not configured.
    if (!v.AdmobOpenAdID1.empty()) v.AdmobOpenAdID1 = kTestOpenAdId;
    if (!v.AdmobOpenAdID2.empty()) v.AdmobOpenAdID2 = kTestOpenAdId;
    v.AdmobInterID = kTestInterId;
    v.AdmobRVideoID = kTestRewardedId;
    v.AdmobRVInterID = kTestRVInterId;
}

// The adjuster holds the configuration's switch by now; without one the configuration says.
void RunQualityAdjuster(const AdsGlobalSettings& s) {
    QualityAdjuster* q = QualityAdjuster::Instance();
    // Without an adjuster object nothing can be adjusted either way; the configuration then only
    // decides which of the two warnings is logged.
    if (!(q ? q->EnableQualityAdjuster : s.EnableQualityAdjuster.value_or(AdType{}.EnableQualityAdjuster))) {
        VardenixLog::logWarning(kPlace, "Quality Adjuster is Disabled.");
        return;
    }
    if (!q) {
        VardenixLog::logWarning(kPlace, "Quality Adjuster Instance is Null.");
        return;
    }
    // Handled here to give the failure its own wording. Anything not derived from std::exception
    // passes on to the Guarded call around this function.
    try {
        q->AdjustQualitySettings("FirebaseManager");
        VardenixLog::log(kPlace, "Quality Adjuster has Started.");
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in Setting Quality : ") + e.what());
    }
}

void ApplyAnalyticsSwitches(FirebaseManager& fb, bool enableCrashlytics) {
    // The child check comes first and returns, so no line that turns collection on can run for a
    // child.
    if (IsChildUser()) {
        fb.ApplyChildProtections();
        return;
    }
    services::Services* s = fb.GetServices();
    try {
        if (s && s->firebaseAnalytics) s->firebaseAnalytics->setAnalyticsCollectionEnabled(true);
        VardenixLog::log(kPlace, "Firebase Analytics Enabled.");
        Vardenix* v = Vardenix::Instance();
        // Crash collection needs a facade, a given consent and a ready Firebase. If one is absent
        // the function leaves without a log line and without touching the crash collection
        // setting.
        if (!(v && v->consentValue && fb._FirebaseOkToUse)) return;
        if (!enableCrashlytics) {
            VardenixLog::logWarning(kPlace, "Crashlytics Are Disabled from Json.");
            return;
        }
        if (s && s->firebaseCrashlytics) s->firebaseCrashlytics->setCrashlyticsCollectionEnabled(true);
        VardenixLog::log(kPlace, "Crashlytics Are Enabled.");
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Failed to Eabled Crashlytics. ") + e.what());
    }
}

}  // namespace

// Each switch on its own, so that one failing service cannot leave the others on.
void FirebaseManager::ApplyChildProtections() {
    services::Services* s = GetServices();
    Guarded("analytics collection", [&] {
        if (s && s->firebaseAnalytics) s->firebaseAnalytics->setAnalyticsCollectionEnabled(false);
        VardenixLog::log(kPlace, "Firebase Analytics Disabled. User Type is Child");
    });
    Guarded("crashlytics collection", [&] {
        if (s && s->firebaseCrashlytics) s->firebaseCrashlytics->setCrashlyticsCollectionEnabled(false);
        VardenixLog::log(kPlace, "Firebase Crashlytics are Disabled. User Type is Child");
    });
    // Stands outside the guarded blocks, so it is reached even when switching off either
    // collection threw. It also closes the remote getters, so remote values must be read before
    // this method runs.
    _FirebaseOkToUse = false;
    Guarded("AdMob override", [] {
        PlaceholderReader& reader = PlaceholderReader::Instance();
        // Marks the reader as well as the facade, because IsChildUser asks the reader when no
        // facade exists.
        reader.SetUserTypeChild(true);
        reader.OverRideToAdmob();
    });
}

// Replaces both callbacks; either may be empty, as each is tested before use. The first runs in
// callFirebaseCustomDefaults, the second in setUpSDKAfterFBInit, so register them before those
// steps.
void FirebaseManager::setFirebaseRemoteValuesGameLogicFN(CustomDefaultsAction customRemoteValues,
                                                         std::function<void()> gameLogicRemoteValues) {
    customRemoteValuesFuntion = std::move(customRemoteValues);
    setGameLogicRemoteValuesFuntion = std::move(gameLogicRemoteValues);
}

// Starts a fresh map each time. It has to run before callFirebaseCustomDefaults, and calling it
// again afterwards drops whatever the game had added.
void FirebaseManager::buildRemoteDefaults() {
    defaults = RemoteDefaults{{kDuzIdazThresholdKey, DuzIdaz_threshold}};
}

void FirebaseManager::callFirebaseCustomDefaults() {
    try {
        // Without a map there is nothing to hand to the game, so its callback is not called at
        // all.
        if (!defaults) {
            VardenixLog::logWarning(kPlace,
                                    "Firebase Default Set Values Funtion is Null, is this intentional?");
            return;
        }
        // The game receives the map itself and may add keys or replace the threshold entry. If it
        // throws midway, the entries it already made stay.
        if (customRemoteValuesFuntion) customRemoteValuesFuntion(*defaults);
        VardenixLog::log(kPlace, "Custom Default Values Set.");
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace,
                                std::string("Error While Setting FirebaseCustom Defauls: ") + e.what());
    }
}

int64_t FirebaseManager::GetRemoteLong(const std::string& key, int64_t defaultValue) {
    return GetRemote(
        *this, key, defaultValue, "", [](const services::firebase::ConfigValue& v) { return v.longValue(); },
        [](int64_t v) { return std::to_string(v); });
}

bool FirebaseManager::GetRemoteValueBool(const std::string& key, bool defaultValue) {
    return GetRemote(
        *this, key, defaultValue, "boolean ",
        [](const services::firebase::ConfigValue& v) { return v.booleanValue(); }, Bool);
}

// Number is a template and cannot be passed by name where the type is deduced, hence the small
// lambda; Bool above needs none.
double FirebaseManager::GetRemoteValueDouble(const std::string& key, double defaultValue) {
    return GetRemote(
        *this, key, defaultValue, "double ",
        [](const services::firebase::ConfigValue& v) { return v.doubleValue(); },
        [](double v) { return Number(v); });
}

std::string FirebaseManager::GetRemoteValueString(const std::string& key, const std::string& defaultValue) {
    return GetRemote(
        *this, key, defaultValue, "string ",
        [](const services::firebase::ConfigValue& v) { return v.stringValue(); },
        [](const std::string& v) { return v; });
}

void FirebaseManager::setUpSDKAfterFBInit() {
    std::shared_ptr<services::firebase::RemoteConfigInstance> remote;
    Guarded("remote instance", [&] { remote = RemoteInstance(*this); });
    // Short route: the configuration the reader already has stays in force, and only the child
    // check and the hand-over remain to be done.
    if (!remote) {
        VardenixLog::logWarning(
            kPlace, "RemoteConfig instance is null — using default AdsJson and skipping Firebase setup.");
        // Nothing remote is applied, but a child is protected on every path.
        if (IsChildUser()) ApplyChildProtections();
        HandOver(*this, "RemoteNull");
        return;
    }

    PlaceholderReader& reader = PlaceholderReader::Instance();
    // Comes first because the global settings applied next are taken from the reader, which must
    // already hold the new text.
    Guarded("configuration text", [&] { InstallConfigurationText(*this, *remote); });
    Guarded("global settings", [&] {
        reader.applyRemoteGlobalSettings();
        ApplyGlobalSettingsToOwners(reader.globalSettings);
    });
    Guarded("no-internet check", [&] {
        const bool check =
            reader.globalSettings.EnableNoInternetCheck.value_or(AdType{}.SDKEnableNoInternetCheck);
        // With a facade its setter takes the value. Without one the choice is written straight to
        // the key-value store as 1 or 0 and saved.
        if (Vardenix* v = Vardenix::Instance()) {
            v->setEnableNoInternetCheck(check);
        } else {
            engine::KeyValueStore& store = engine::Engine::Current().store();
            store.SetInt("EnableNoInternetCheck", check ? 1 : 0);
            store.Save();
        }
    });
    // The current value doubles as the default, so a failed read changes nothing: 0.02 stays 0.02.
    // This and the game's callback below must precede the analytics switches, which for a child
    // close the remote getters.
    Guarded("threshold",
            [&] { DuzIdaz_threshold = GetRemoteValueDouble(kDuzIdazThresholdKey, DuzIdaz_threshold); });
    Guarded("game remote values", [&] {
        if (setGameLogicRemoteValuesFuntion) setGameLogicRemoteValuesFuntion();
    });
    Guarded("summary", [&] { VardenixLog::log(kPlace, SummaryLine(*this, reader.globalSettings)); });
    // Must follow the global settings step, since it depends on the test mode flag that step may
    // change. It also follows the summary, which reports the flag but not the unit ids.
    Guarded("test ad units", [] {
        Vardenix* v = Vardenix::Instance();
        if (v && v->isTestModeEnabled) UseTestAdUnits(*v);
    });
    Guarded("quality adjuster", [&] { RunQualityAdjuster(reader.globalSettings); });
    Guarded("analytics switches", [&] {
        ApplyAnalyticsSwitches(*this,
                               reader.globalSettings.EnableCrashlytics.value_or(AdType{}.EnableCrashlytics));
    });
    Guarded("native quality helper", [&] {
        if (!reader.globalSettings.SDKEnableQualityControl.value_or(AdType{}.SDKEnableQualityControl)) {
            VardenixLog::logHiddenWarnings(kPlace, "Its Not Started and is Disabled.");
            // Leaves only this block; the ad timer, time of day and hand-over steps still run.
            return;
        }
        engine::Engine::Current().nativeBridge().CallStatic(services::native::kQAdjuster,
                                                            services::native::kIgnite);
        VardenixLog::logHiddenWarnings(kPlace, "Its Started.");
    });
    Guarded("ad timer", [] {
        if (Vardenix* v = Vardenix::Instance()) v->MoveAdTimerBack();
    });
    Guarded("time of day", [&] {
        if (logGameStartTimeOfTheDay) logGameStartTimeOfTheDay();
    });
    // Kept last so that the settings, any test units and a child's AdMob override are in place
    // before the app-open logic is started.
    HandOver(*this, "NormalOperation");
}
