#include "monetization/FirebaseManager.h"

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"

namespace {
constexpr const char* kPlace = "FirebaseManager";
std::unique_ptr<FirebaseManager>& Slot() {
    static std::unique_ptr<FirebaseManager> slot;
    return slot;
}
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { FirebaseManager::ResetForNewProcess(); });
    return true;
}();
}  // namespace

FirebaseManager& FirebaseManager::Instance() {
    auto& s = Slot();
    if (!s) s = std::make_unique<FirebaseManager>();
    return *s;
}

void FirebaseManager::ResetForNewProcess() { Slot().reset(); }

const char* AdFormatName(FirebaseManager::AdFormats f) {
    static const char* names[] = {"Banner", "MedRect", "OpenAd", "Interestitial", "RewardedVideo", "RewardedInterestitial",
                                  "NativeAds"};
    const auto i = static_cast<int>(f);
    return i >= 0 && i < 7 ? names[i] : "Banner";
}
const char* AdStatusName(FirebaseManager::AdStatus s) {
    static const char* names[] = {"AdRequest", "AdClick", "AdPaid", "AdFailedToShow", "ShowAdRequested",
                                  "AdFailedToShowIsNull"};
    const auto i = static_cast<int>(s);
    return i >= 0 && i < 6 ? names[i] : "AdRequest";
}
const char* LevelStatusName(FirebaseManager::LevelStatus s) {
    static const char* names[] = {"LevelStart", "LevelFailed", "LevelComplete", "LevelSkip", "LevelQuit"};
    const auto i = static_cast<int>(s);
    return i >= 0 && i < 5 ? names[i] : "LevelStart";
}
const char* LevelTypeName(FirebaseManager::LevelType t) {
    static const char* names[] = {"Classic", "Boss", "Multiplayer", "Challenge", "MetaGame",
                                  "Puzzle",  "Mode1", "Mode2",      "Mode3",     "GamePlay"};
    const auto i = static_cast<int>(t);
    return i >= 0 && i < 10 ? names[i] : "Classic";
}
static const char* FailReasonName(FirebaseManager::LevelFailReason r) {
    static const char* names[] = {"NotApplicable", "OutOfTime", "OutOfMoves", "Collided", "OutOfHealth", "None"};
    const auto i = static_cast<int>(r);
    return i >= 0 && i < 6 ? names[i] : "None";
}

std::string FirebaseManager::CurrentDayText() const {
    Vardenix* v = Vardenix::Instance();
    return std::to_string(v ? v->UserDayPlayingTheGame : 0);
}

void FirebaseManager::SendEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    if (sender_) sender_(name, params);
}

bool FirebaseManager::isQualityPoor() {
    if (!EnableQualityAdjuster || !DisableSDKOnLowMemory || !deviceQualityPoor_ || !deviceQualityPoor_()) return false;
    VardenixLog::logWarning(kPlace, "Device Quality Poor : SDK Working Stopped.");
    return true;
}

void FirebaseManager::logEvent(const std::string& eventName) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    try {
        SendEvent(eventName);
        VardenixLog::log(kPlace, "[Firebase] Event Logged: " + eventName);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, "[Error] Exception while logging event '" + eventName + "' to Firebase: " + e.what());
    }
}

void FirebaseManager::logEventWithIntValueParameter(const std::string& eventName, const std::string& parameterName,
                                                    int32_t parameterValue) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    try {
        if (parameterName.empty()) {
            SendEvent(eventName);
            VardenixLog::log(kPlace, "[Firebase] Event Logged (without parameters): " + eventName);
            return;
        }
        SendEvent(eventName, {{parameterName, static_cast<int64_t>(parameterValue)}});
        VardenixLog::log(kPlace, "[Firebase] Parameterized Event Logged: " + eventName + " | " + parameterName + " = " +
                                     std::to_string(parameterValue));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, "[Error] Exception while logging event '" + eventName +
                                            "' with int parameter to Firebase: " + e.what());
    }
}

void FirebaseManager::LogEventWithStringValueParameter(const std::string& eventName, const std::string& parameterName,
                                                       const std::string& parameterValue) {
    if (isQualityPoor()) return;
    if (!_FirebaseOkToUse) {
        VardenixLog::logWarning(kPlace, "[Firebase] Firebase is not ready for analytics logging.");
        return;
    }
    try {
        if (parameterName.empty() || parameterValue.empty()) {
            SendEvent(eventName);
            VardenixLog::log(kPlace, "[Firebase] Event Logged (without parameters): " + eventName);
            return;
        }
        SendEvent(eventName, {{parameterName, parameterValue}});
        VardenixLog::log(kPlace, "[Firebase] Parameterized Event Logged: " + eventName + " | " + parameterName + " = " +
                                     parameterValue);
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
        currentLevelNumber = LevelNumber;
        currentLevelStatus = LevelStatusName(levelStatus);
        currentLevelType = LevelTypeName(levelType);
        if (!_FirebaseOkToUse) {
            VardenixLog::logWarning(kPlace,
                                    "Firebase has issues cannot log Event, Cannot Log Progression Event to Firebase.");
            return;
        }
        Vardenix* v = Vardenix::Instance();
        if (v && !v->enableFirebaseLogs) {
            VardenixLog::log(kPlace, "Firebase Custom Logs are Disabled, Cannot Log Progression Event to Firebase.");
            return;
        }
        SendEvent(LevelStatusName(levelStatus), {{"LevelType", std::string(LevelTypeName(levelType))},
                                                 {"LevelNo", static_cast<int64_t>(LevelNumber)},
                                                 {"LevelFailReason", std::string(FailReasonName(levelFailReason))},
                                                 {"CurrentDay", CurrentDayText()}});
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Exception while logging progressions ") + e.what());
    }
}

void FirebaseManager::logPowerUpUsage(PowerUpNames, const std::string&) {}

void FirebaseManager::logAdmobData(AdStatus, AdFormats, VardenixPlaceholders, const std::string&,
                                   const std::optional<AdmobPaidValue>&, bool, bool) {}

void FirebaseManager::logMaxAdData(AdStatus, AdFormats, VardenixPlaceholders, const std::string&,
                                   const std::optional<MaxAdInfo>&) {}

void FirebaseManager::LogAdShowRequestedData(AdFormats, VardenixPlaceholders, const std::string&, const std::string&) {}
