/*
 * Turns level, power-up, ad and quality reports into Firebase events through one lazily created
 * manager. The logging methods apply gates such as device quality, Firebase readiness and the
 * facade's custom-log switch, then hand a name and typed parameters to SendEvent, whose callers
 * catch standard exceptions and log them as warnings. logLevelProgression stores the current
 * level, which later power-up and ad events carry, so it should be called before them. Ad reports
 * are also passed to ByteBrewHelper, and paid ads feed revenue totals in the key-value store that
 * fire their own events when full.
 */
#include "monetization/FirebaseManager.h"

#include <memory>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/store.h"
#include "monetization/ByteBrewHelper.h"
#include "monetization/InvariantFormat.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "services/services.h"

namespace {
constexpr const char* kPlace = "FirebaseManager";
// A function-local static is built on first use, so code that runs during static initialisation
// never meets an unconstructed pointer.
std::unique_ptr<FirebaseManager>& Slot() {
    static std::unique_ptr<FirebaseManager> slot;
    return slot;
}
// Registers the reset during static initialisation; the bool exists only to make the lambda run.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { FirebaseManager::ResetForNewProcess(); });
    return true;
}();
}  // namespace

// Builds the manager on the first call and again after a reset. A reference kept across
// ResetForNewProcess dangles, so fetch it anew each time.
FirebaseManager& FirebaseManager::Instance() {
    auto& s = Slot();
    if (!s) s = std::make_unique<FirebaseManager>();
    return *s;
}

// Destroying the manager also discards its level state, its sender and its readiness flag; the
// next Instance call starts from the defaults.
void FirebaseManager::ResetForNewProcess() {
    Slot().reset();
}

// The table follows the order of the enum. The strings are sent to analytics exactly as spelled,
// and logStandAloneFormatEvents builds event names from them: index 3 gives "InterestitialShown".
// Correcting a spelling would therefore start a new event.
const char* AdFormatName(FirebaseManager::AdFormats f) {
    static const char* names[] = {"Banner",        "MedRect",       "OpenAd",
                                  "Interestitial", "RewardedVideo", "RewardedInterestitial",
                                  "NativeAds"};
    const auto i = static_cast<int>(f);
    // Indexes 0 to 6 are valid, and anything else is reported as "Banner". A new format needs both
    // a table entry and a higher bound.
    return i >= 0 && i < 7 ? names[i] : "Banner";
}
// Besides labelling log lines, these names are the Firebase event names of the ad methods, so a
// changed string splits the data. Values outside the table become "AdRequest".
const char* AdStatusName(FirebaseManager::AdStatus s) {
    static const char* names[] = {"AdRequest",      "AdClick",         "AdPaid",
                                  "AdFailedToShow", "ShowAdRequested", "AdFailedToShowIsNull"};
    const auto i = static_cast<int>(s);
    return i >= 0 && i < 6 ? names[i] : "AdRequest";
}
// The result is used as the name of the progression event, not as one of its parameters.
const char* LevelStatusName(FirebaseManager::LevelStatus s) {
    static const char* names[] = {"LevelStart", "LevelFailed", "LevelComplete", "LevelSkip", "LevelQuit"};
    const auto i = static_cast<int>(s);
    return i >= 0 && i < 5 ? names[i] : "LevelStart";
}
// The text is kept in currentLevelType as well as sent, so power-up and ad events repeat the same
// spelling.
const char* LevelTypeName(FirebaseManager::LevelType t) {
    static const char* names[] = {"Classic", "Boss",  "Multiplayer", "Challenge", "MetaGame",
                                  "Puzzle",  "Mode1", "Mode2",       "Mode3",     "GamePlay"};
    const auto i = static_cast<int>(t);
    return i >= 0 && i < 10 ? names[i] : "Classic";
}
// An unknown value falls back to the last entry, "None", and not to the first as in the other name
// tables.
const char* FailReasonName(FirebaseManager::LevelFailReason r) {
    static const char* names[] = {"NotApplicable", "OutOfTime",   "OutOfMoves",
                                  "Collided",      "OutOfHealth", "None"};
    const auto i = static_cast<int>(r);
    return i >= 0 && i < 6 ? names[i] : "None";
}

// Gives the standard name that is sent next to the game's own name for the same power-up.
const char* PowerUpName(FirebaseManager::PowerUpNames p) {
    static const char* names[] = {"PowerUp1", "PowerUp2", "PowerUp3", "PowerUp4", "PowerUp5",
                                  "PowerUp6", "PowerUp7", "PowerUp8", "PowerUp9", "PowerUp10"};
    const auto i = static_cast<int>(p);
    return i >= 0 && i < 10 ? names[i] : "PowerUp1";
}

// The day is sent as text, not as a number, and is "0" while there is no facade.
std::string FirebaseManager::CurrentDayText() const {
    Vardenix* v = Vardenix::Instance();
    return std::to_string(v ? v->UserDayPlayingTheGame : 0);
}

void FirebaseManager::SendEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    // An installed sender replaces the Firebase client entirely: it receives the untranslated
    // parameters, and the services are not looked at.
    if (sender_) {
        sender_(name, params);
        return;
    }
    // A manager made after the services were handed to the facade still finds them there.
    services::Services* s = services_ ? services_ : Vardenix::GetServices();
    // Without services or an analytics client the event is dropped without an exception, so the
    // caller carries on as after a send.
    if (!s || !s->firebaseAnalytics) return;
    // An event without parameters uses the overload that takes only a name, which avoids building
    // an empty list.
    if (params.empty()) {
        s->firebaseAnalytics->logEvent(name);
        return;
    }
    std::vector<services::firebase::Parameter> out;
    out.reserve(params.size());
    // Visiting passes each value in the type it holds, so an integer or a double reaches Firebase
    // as a number and not as text.
    for (const AnalyticsParam& p : params)
        std::visit([&](const auto& v) { out.emplace_back(p.name, v); }, p.value);
    s->firebaseAnalytics->logEvent(name, out);
}

// Answers true only if the low-memory switch is on and an enabled adjuster rates the device Poor.
// With no adjuster the device counts as good enough. The warning is repeated for each blocked
// call.
bool FirebaseManager::isQualityPoor() {
    if (!DisableSDKOnLowMemory) return false;
    const QualityAdjuster* q = QualityAdjuster::Instance();
    // The null test has to come first, since the other two conditions read through the pointer.
    if (!q || !q->EnableQualityAdjuster || q->getDeviceQuality() != QualityAdjuster::DeviceQualityLevel::Poor)
        return false;
    VardenixLog::logWarning(kPlace, "Device Quality Poor : SDK Working Stopped.");
    return true;
}

// Events are not queued: one that arrives before Firebase is ready is dropped with a warning.
// Quality is tested first, so a Poor device gets only the quality warning.
void FirebaseManager::logEvent(const std::string& eventName) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    // Analytics must not disturb the game, so a standard exception ends here as a warning.
    try {
        SendEvent(eventName);
        VardenixLog::log(kPlace, "[Firebase] Event Logged: " + eventName);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(
            kPlace, "[Error] Exception while logging event '" + eventName + "' to Firebase: " + e.what());
    }
}

void FirebaseManager::logEventWithIntValueParameter(const std::string& eventName,
                                                    const std::string& parameterName,
                                                    int32_t parameterValue) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    try {
        // An empty name cannot label a value, so the event goes out bare and still counts as an
        // occurrence.
        if (parameterName.empty()) {
            SendEvent(eventName);
            VardenixLog::log(kPlace, "[Firebase] Event Logged (without parameters): " + eventName);
            return;
        }
        // The value is widened to the 64-bit integer that AnalyticsParam carries. Zero and
        // negative values are sent like any others.
        SendEvent(eventName, {{parameterName, static_cast<int64_t>(parameterValue)}});
        VardenixLog::log(kPlace, "[Firebase] Parameterized Event Logged: " + eventName + " | " +
                                     parameterName + " = " + std::to_string(parameterValue));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, "[Error] Exception while logging event '" + eventName +
                                            "' with int parameter to Firebase: " + e.what());
    }
}

void FirebaseManager::LogEventWithStringValueParameter(const std::string& eventName,
                                                       const std::string& parameterName,
                                                       const std::string& parameterValue) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    try {
        // An empty value drops the parameter just as an empty name does, so the event never
        // carries a blank text.
        if (parameterName.empty() || parameterValue.empty()) {
            SendEvent(eventName);
            VardenixLog::log(kPlace, "[Firebase] Event Logged (without parameters): " + eventName);
            return;
        }
        SendEvent(eventName, {{parameterName, parameterValue}});
        VardenixLog::log(kPlace, "[Firebase] Parameterized Event Logged: " + eventName + " | " +
                                     parameterName + " = " + parameterValue);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, "[Error] Exception while logging event '" + eventName +
                                            "' with string parameter to Firebase: " + e.what());
    }
}

void FirebaseManager::logLevelProgression(LevelStatus levelStatus, LevelType levelType, int32_t LevelNumber,
                                          LevelFailReason levelFailReason) {
    if (isQualityPoor()) return;
    try {
        VardenixLog::log(kPlace, std::string("ProgressionEvent::") + LevelStatusName(levelStatus) + ":" +
                                     LevelTypeName(levelType) + ":" + std::to_string(LevelNumber) + ": " +
                                     FailReasonName(levelFailReason));
        // The level is stored before the readiness and switch tests. Later ad and power-up events
        // thus name the right level even when this progression event is not sent.
        currentLevelNumber = LevelNumber;
        currentLevelStatus = LevelStatusName(levelStatus);
        currentLevelType = LevelTypeName(levelType);
        if (!_FirebaseOkToUse) {
            VardenixLog::logWarning(
                kPlace, "Firebase has issues cannot log Event, Cannot Log Progression Event to Firebase.");
            return;
        }
        Vardenix* v = Vardenix::Instance();
        // A missing facade counts as permission; only an existing one with its switch off stops
        // the event.
        if (v && !v->enableFirebaseLogs) {
            VardenixLog::log(kPlace,
                             "Firebase Custom Logs are Disabled, Cannot Log Progression Event to Firebase.");
            return;
        }
        // Failing Boss level 12 by running out of moves sends "LevelFailed" with LevelType "Boss",
        // LevelNo 12 and LevelFailReason "OutOfMoves". LevelNo is a number, while CurrentDay is
        // text.
        SendEvent(LevelStatusName(levelStatus),
                  {{"LevelType", std::string(LevelTypeName(levelType))},
                   {"LevelNo", static_cast<int64_t>(LevelNumber)},
                   {"LevelFailReason", std::string(FailReasonName(levelFailReason))},
                   {"CurrentDay", CurrentDayText()}});
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while logging progressions ") + e.what());
    }
}

// ---------------------------------------------------------------- generic parameters, power-ups

namespace {
// Log tag that sets the revenue cache lines apart from the rest of the manager's output.
constexpr const char* kTaiChe = "TaiChe";

// Ad events send their flags as the words "true" and "false", whereas ParamConverter turns a bool
// into 1 or 0. Swapping one for the other would change the parameter's type in the reports.
std::string BoolText(bool b) {
    return b ? "true" : "false";
}

// True without a facade, the same rule that logLevelProgression applies inline.
bool CustomLogsEnabled() {
    Vardenix* v = Vardenix::Instance();
    return !v || v->enableFirebaseLogs;
}

// Reads whatever reason the facade holds at this moment, so the facade has to set it before the
// failure is reported.
std::string AdFailedReasonText() {
    Vardenix* v = Vardenix::Instance();
    return v ? v->AdFailedReason : "N.A";
}

// HasCurrent guards the call to Current, and without a running engine the answer is false. Any
// reachability other than NotReachable counts as available; it describes the connection and does
// not prove that a server answers.
bool InternetAvailable() {
    return engine::Engine::HasCurrent() && engine::Engine::Current().application().internetReachability() !=
                                               engine::NetworkReachability::NotReachable;
}

// Visitor that turns one dictionary value into one AnalyticsParam, reducing the input types to
// text, 64-bit integer and double. It holds references to the name and the output list, so use it
// only as a temporary while both are alive.
struct ParamConverter {
    const std::string& name;
    std::vector<AnalyticsParam>& out;

    // An unsupported value is kept as text with a warning, so the event does not lose the
    // parameter.
    void Unsupported(const std::string& typeName, const std::string& text) const {
        VardenixLog::logWarning(kPlace, "[FirebaseHelper] Parameter '" + name + "' has unsupported type: " +
                                            typeName + ". Converting to string.");
        out.push_back({name, text});
    }
    // An empty value is sent as the word "null", which keeps its name visible in the event.
    void operator()(std::monostate) const { Unsupported("null", "null"); }
    void operator()(const std::string& v) const { out.push_back({name, v}); }
    void operator()(int32_t v) const { out.push_back({name, static_cast<int64_t>(v)}); }
    void operator()(int64_t v) const { out.push_back({name, v}); }
    // There is no boolean parameter type here, so true becomes 1 and false becomes 0.
    void operator()(bool v) const { out.push_back({name, static_cast<int64_t>(v ? 1 : 0)}); }
    void operator()(double v) const { out.push_back({name, v}); }
    // Widening keeps the exact single-precision value, so 0.1f is sent as about 0.10000000149.
    void operator()(float v) const { out.push_back({name, static_cast<double>(v)}); }
    void operator()(const FirebaseManager::UnsupportedValue& v) const { Unsupported(v.typeName, v.text); }
};

// A short local name for the formatter, which replaces {0}, {1} and so on with the listed texts.
constexpr auto& Fill = InvariantFormat::Fill;
}  // namespace

void FirebaseManager::logEventWithParameter(const std::string& eventName,
                                            const ParameterDictionary& parameters) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    try {
        std::vector<AnalyticsParam> params;
        params.reserve(parameters.size());
        // Each entry adds exactly one parameter, whatever its type, so the reserved size is
        // enough. An empty dictionary leads to SendEvent's form without parameters.
        for (const auto& [name, value] : parameters) std::visit(ParamConverter{name, params}, value);
        SendEvent(eventName, params);
        VardenixLog::log(kPlace, "[Firebase] Event Logged: " + eventName);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(
            kPlace, "[Error] Exception while logging event '" + eventName + "' to Firebase: " + e.what());
    }
}

void FirebaseManager::logPowerUpUsage(PowerUpNames powerUpNameStandardized,
                                      const std::string& powerUpNameAsPerGame) {
    try {
        // The game's dashboards key on this line as it always was, the repeated placeholders included.
        VardenixLog::log(kPlace, Fill("PowerUp Used::: {0} ::: {1} LevelNo: {0}, LevelType: {1}",
                                      {PowerUpName(powerUpNameStandardized), powerUpNameAsPerGame}));
        // The quality test comes after the log line above, so the usage is logged even on a device
        // where no event is sent.
        if (isQualityPoor()) return;
        // The custom-log switch is tested before readiness, so with logs off the readiness warning
        // does not appear.
        if (!CustomLogsEnabled()) {
            VardenixLog::log(kPlace, "Firebase Custom Logs are disabled. No custom event will be logged.");
            return;
        }
        if (!_FirebaseOkToUse) {
            VardenixLog::logWarning(kPlace, "Firebase has issues, cannot log event.");
            return;
        }
        // The level comes from the last logLevelProgression call, not from the caller. The
        // standard name allows comparison across games, and the game's own name is sent beside it.
        SendEvent("PowerUpUsed", {{"LevelType", currentLevelType},
                                  {"LevelNo", static_cast<int64_t>(currentLevelNumber)},
                                  {"StandardPowerUpName", std::string(PowerUpName(powerUpNameStandardized))},
                                  {"GamePowerUpName", powerUpNameAsPerGame}});
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while logging PowerUp usage: ") + e.what());
    }
}

// ---------------------------------------------------------------- ad events

void FirebaseManager::logAdmobData(AdStatus status, AdFormats format, VardenixPlaceholders placeholder,
                                   const std::string& subPlaceholder,
                                   const std::optional<AdmobPaidValue>& admobData, bool AdFailedToShowIsNull,
                                   bool CanShowAdmobAd) {
    if (isQualityPoor()) return;
    try {
        const std::string placeName(PlaceholderName(placeholder));
        // ByteBrew gets the report before any Firebase gate, so its data does not depend on
        // Firebase being ready or on the custom-log switch. Moving this below those tests would
        // tie the two together.
        if (ByteBrewHelper* bb = ByteBrewHelper::Instance())
            bb->logAdmobData(status, format, placeName, subPlaceholder, admobData, AdFailedToShowIsNull,
                             CanShowAdmobAd);
        if (!_FirebaseOkToUse) {
            VardenixLog::logWarning(kPlace, "Firebase has issues, cannot log event.");
            return;
        }
        // Paid ads are counted before the custom-log switch is tested, so turning custom events
        // off leaves the revenue totals and the "Shown" events running.
        if (status == AdStatus::AdPaid) {
            // The value arrives in millionths: 2500 micros become 0.0025. A paid report without a
            // value adds no revenue but still counts as one ad.
            const double micros = admobData ? static_cast<double>(admobData->valueMicros) : 0.0;
            LogAdRevenueForCampaigns(format, static_cast<float>(micros / 1000000.0));
            logStandAloneFormatEvents(format);
        }
        if (!CustomLogsEnabled()) {
            VardenixLog::logWarning(kPlace,
                                    "Firebase Custom Logs are Disabled. No Custom event will be logged.");
            return;
        }
        // AdSource is "Admob" only when a paid value came with the report and "N.A" otherwise,
        // while AdPlatform is the same for each event sent here.
        std::vector<AnalyticsParam> params{
            {"Placeholder", placeName},
            {"SubPlaceholder", subPlaceholder},
            {"LevelNo", static_cast<int64_t>(currentLevelNumber)},
            {"AdSource", std::string(admobData ? "Admob" : "N.A")},
            {"AdPlatform", std::string("Admob")},
            {"LevelType", currentLevelType},
            {"AdFormat", std::string(AdFormatName(format))},
            {"CurrentDay", CurrentDayText()},
        };
        // The two failure statuses carry extra details. A failed show adds the facade's reason and
        // the connection state; the null case adds the two flags given by the caller and the
        // connection state. Other statuses send just the common list.
        if (status == AdStatus::AdFailedToShow) {
            params.push_back({"AdFailedReason", AdFailedReasonText()});
            params.push_back({"InternetAvailable", BoolText(InternetAvailable())});
        } else if (status == AdStatus::AdFailedToShowIsNull) {
            params.push_back({"AdmobInterestitialAdIsNull", BoolText(AdFailedToShowIsNull)});
            params.push_back({"AdmobInterestitialAdCanShowAd", BoolText(CanShowAdmobAd)});
            params.push_back({"InternetAvailable", BoolText(InternetAvailable())});
        }
        SendEvent(AdStatusName(status), params);
        VardenixLog::log(kPlace,
                         Fill("Admob Data Log Successful for Firebase for AdStatus {0}: Placeholder: {1}: "
                              "SubPlaceholder: {2}",
                              {AdStatusName(status), placeName, subPlaceholder}));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace,
                                Fill("Firebase Exception while logging AdmobData: {0} | AdStatus: {1}",
                                     {e.what(), AdStatusName(status)}));
    }
}

void FirebaseManager::logMaxAdData(AdStatus status, AdFormats format, VardenixPlaceholders placeholder,
                                   const std::string& subPlaceholder,
                                   const std::optional<MaxAdInfo>& maxAdData) {
    if (isQualityPoor()) return;
    try {
        const std::string placeName(PlaceholderName(placeholder));
        // The forward comes before the filters below, so ByteBrew also receives ad requests, which
        // this method does not send to Firebase, and the real placement names of failed shows.
        if (ByteBrewHelper* bb = ByteBrewHelper::Instance())
            bb->logMaxAdData(status, format, placeName, subPlaceholder, maxAdData);
        if (!_FirebaseOkToUse) {
            VardenixLog::logWarning(kPlace, "Firebase has issues, cannot log event.");
            return;
        }
        if (status == AdStatus::AdPaid) {
            // The revenue is taken as it is, without the division by a million that the Admob path
            // needs. A missing record adds 0.
            LogAdRevenueForCampaigns(format, static_cast<float>(maxAdData ? maxAdData->revenue : 0.0));
            logStandAloneFormatEvents(format);
        }
        if (!CustomLogsEnabled()) {
            VardenixLog::logWarning(kPlace,
                                    "Firebase Custom Logs are Disabled. No Custom event will be logged.");
            return;
        }
        // Requests stop here, after the ByteBrew forward. logAdmobData has no such test, so Admob
        // requests do reach Firebase.
        if (status == AdStatus::AdRequest) {
            VardenixLog::logWarning(kPlace, "Not logging ADREQUESTS");
            return;
        }
        // For a failed show, both placement fields are replaced by "N.A" in the Firebase event and
        // in the success log line.
        const bool failed = status == AdStatus::AdFailedToShow;
        const std::string sentPlace = failed ? "N.A" : placeName;
        const std::string sentSub = failed ? "N.A" : subPlaceholder;
        std::vector<AnalyticsParam> params{
            {"Placeholder", sentPlace},
            {"SubPlaceholder", sentSub},
            {"LevelNo", static_cast<int64_t>(currentLevelNumber)},
            {"AdSource", maxAdData ? maxAdData->networkName : std::string("N.A")},
            {"AdPlatform", std::string("Max")},
            {"AdUnitName", maxAdData ? maxAdData->adUnitIdentifier : std::string("N.A")},
            {"LevelType", currentLevelType},
            {"AdFormat", std::string(AdFormatName(format))},
            {"CurrentDay", CurrentDayText()},
        };
        // Both failure statuses report the connection, but only AdFailedToShow adds a reason,
        // since the facade's text describes that case.
        if (failed || status == AdStatus::AdFailedToShowIsNull)
            params.push_back({"InternetAvailable", BoolText(InternetAvailable())});
        if (failed) params.push_back({"AdFailedReason", AdFailedReasonText()});
        SendEvent(AdStatusName(status), params);
        VardenixLog::log(kPlace,
                         Fill("Max Data Log Successful for Firebase for AdStatus {0}: Placeholder: {1}: "
                              "SubPlaceholder: {2}",
                              {AdStatusName(status), sentPlace, sentSub}));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Firebase Exception while logging MaxData: ") + e.what());
    }
}

void FirebaseManager::LogAdShowRequestedData(AdFormats format, VardenixPlaceholders placeholder,
                                             const std::string& subPlaceholder,
                                             const std::string& AdPlatform) {
    // Readiness is tested before the ByteBrew forward, unlike in the two methods above, so while
    // Firebase is not ready neither service hears of the request. No readiness warning is logged
    // either.
    if (isQualityPoor() || !_FirebaseOkToUse) return;
    // Declared outside the try block so that the handler can name the status too.
    const char* status = AdStatusName(AdStatus::ShowAdRequested);
    try {
        const std::string placeName(PlaceholderName(placeholder));
        if (ByteBrewHelper* bb = ByteBrewHelper::Instance())
            bb->LogAdShowRequestedData(format, placeName, subPlaceholder, AdPlatform);
        if (!CustomLogsEnabled()) {
            VardenixLog::log(kPlace, "Firebase Custom Logs are Disabled. No Custom event will be logged.");
            return;
        }
        SendEvent(status, {{"Placeholder", placeName},
                           {"SubPlaceholder", subPlaceholder},
                           {"LevelNo", static_cast<int64_t>(currentLevelNumber)},
                           {"LevelType", currentLevelType},
                           {"AdFormat", std::string(AdFormatName(format))},
                           {"CurrentDay", CurrentDayText()},
                           {"AdPlatform", AdPlatform}});
        VardenixLog::log(kPlace,
                         Fill("Data Log Successful for Firebase - AdStatus: {0}, Placeholder: {1}, "
                              "SubPlaceholder: {2} for Fomrat {3} For AdPlatform {4} with AdFormat {5}",
                              {status, placeName, subPlaceholder, AdFormatName(format), AdPlatform,
                               AdFormatName(format)}));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(
            kPlace, Fill("Exception while logging AdmobData: {0} | AdStatus: {1}", {e.what(), status}));
    }
}

// Sends an event whose name alone carries the format, such as "RewardedVideoShown", with no
// parameters. It does not test device quality itself; the ad methods that call it have already
// done so.
void FirebaseManager::logStandAloneFormatEvents(AdFormats format) {
    const std::string name = std::string(AdFormatName(format)) + "Shown";
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "Stand alone Ad Event Failed to Log with Name " + name);
        return;
    }
    try {
        SendEvent(name);
        VardenixLog::log(kPlace, "Stand alone Ad Event Logged with Name " + name);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(
            kPlace, "[Error] Exception while logging event '" + name + "' to Firebase: " + e.what());
    }
}

// ---------------------------------------------------------------- revenue caches

void FirebaseManager::LogAdRevenueForCampaigns(AdFormats format, float revenue) {
    // The totals live in the engine's store, so without an engine the ad is not counted. With one,
    // each paid ad feeds two independent totals: one fires on an amount, the other on a number of
    // ads.
    if (!engine::Engine::HasCurrent()) return;
    try {
        engine::KeyValueStore& store = engine::Engine::Current().store();
        const std::string formatName = AdFormatName(format);

        // Single precision as stored; the threshold comparison is made in double precision.
        const float cache = store.GetFloat("TaichiTroasCache", 0.0f) + revenue;
        // Reaching the threshold exactly is enough. With a threshold of 0.01, a stored 0.004 plus
        // 0.003 is kept as 0.007; a further 0.005 makes about 0.012, which is sent whole.
        if (static_cast<double>(cache) >= DuzIdaz_threshold) {
            LogToFirebase("Total_Ads_Revenue_001", cache);
            // The event has carried the full sum, including the part above the threshold, so the
            // total restarts at zero; keeping the excess would report it twice.
            store.SetFloat("TaichiTroasCache", 0.0f);
        } else {
            store.SetFloat("TaichiTroasCache", cache);
            VardenixLog::logHiddenWarnings(kTaiChe,
                                           Fill(" {0} Threashold is {1} and Cache is {2} ",
                                                {formatName, InvariantFormat::Shortest(DuzIdaz_threshold),
                                                 InvariantFormat::Shortest(cache)}));
        }

        // The count includes the current ad: a stored 18 becomes 19 and is kept, and a stored 19
        // becomes 20 and fires the event.
        const int count = store.GetInt("AdCountforEvent", 0) + 1;
        // This sum has its own key, so emptying the threshold total above does not touch it.
        const float troas = store.GetFloat("tRoasCache", 0.0f) + revenue;
        // Fires on the twentieth paid ad; the event keeps its historical name.
        if (count >= 20) {
            // The value is the revenue summed over the counted ads, not that of the last ad alone.
            LogToFirebase("FifteenAdsShown", troas);
            // Count and sum are cleared together; resetting only one would make the next event's
            // value cover a different number of ads.
            store.SetInt("AdCountforEvent", 0);
            store.SetFloat("tRoasCache", 0.0f);
        } else {
            store.SetInt("AdCountforEvent", count);
            store.SetFloat("tRoasCache", troas);
            VardenixLog::logHiddenWarnings(
                kTaiChe, Fill(" {0} Count is {1} and Cache is {2} ",
                              {formatName, std::to_string(count), InvariantFormat::Shortest(troas)}));
        }
        // One save after both blocks writes the two totals together, whichever branches were
        // taken.
        store.Save();
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while caching ad revenue: ") + e.what());
    }
}

// Sends an amount under Firebase's standard value and currency parameter names, which lets
// Firebase treat it as revenue. The currency is fixed, so callers must pass US dollars.
void FirebaseManager::LogToFirebase(const std::string& eventName, float value) {
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "Firebase Cannot Log Events there is an issue.");
        return;
    }
    try {
        // The single-precision total is widened to double because that is the floating-point type
        // the parameters carry.
        SendEvent(eventName, {{services::firebase::kParameterValue, static_cast<double>(value)},
                              {services::firebase::kParameterCurrency, std::string("USD")}});
        VardenixLog::logHiddenWarnings(
            kTaiChe, " Event Sent: " + eventName + " | Value: " + InvariantFormat::Shortest(value));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(
            kPlace, "[Error] Exception while logging event '" + eventName + "' to Firebase: " + e.what());
    }
}

// ---------------------------------------------------------------- quality events

void FirebaseManager::logQualityEvent(const std::string& eventName, int64_t availableMemoryMB) {
    // Neither device quality nor the custom-log switch is consulted, so these events also go out
    // from a device rated Poor. When Firebase is not ready, the method returns without a warning.
    if (!_FirebaseOkToUse) return;
    try {
        // The parameter name is sent as spelled here, and reports depend on that spelling. The
        // amount stays an integer number of megabytes.
        SendEvent(eventName, {{"AvaileableMemory", availableMemoryMB}});
    } catch (const std::exception& e) {
        // The warning is tagged with the adjuster's name, so it appears among that component's log
        // lines instead of this manager's.
        VardenixLog::logWarning("QualityAdjuster", std::string("Exeption Logging Quality event ") + e.what());
    }
}
