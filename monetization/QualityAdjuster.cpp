/*
 * Picks one of five rendering levels from free memory and a smoothed frame rate, applies it and
 * tells listeners. Update drives the work while both switches are on: one evaluation on the first
 * such frame, further ones more than 45 seconds apart, and a repeating battery check. An
 * evaluation compares the readings with the level in force, and ApplyLevel is the one place that
 * changes CurrentQuality. That field decides which steps down are still open and which frame cap
 * returns after battery saving. While isBatteryLow is set, evaluations and dynamic resolution
 * changes stand still, but a low-memory warning still acts.
 */
#include "monetization/QualityAdjuster.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "monetization/FirebaseManager.h"
#include "monetization/InvariantFormat.h"
#include "monetization/VardenixLog.h"
#include "services/native_helpers.h"

namespace {

constexpr const char* kPlace = "QualityAdjuster";
constexpr const char* kBatteryCheck = "CheckBatteryStatus";
constexpr float kBatteryCheckSeconds = 70;
constexpr float kLowBattery = 0.2f;

using Level = QualityAdjuster::DeviceQualityLevel;

engine::SingleInstance<QualityAdjuster> gInstance;
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { gInstance.Reset(); });
    return true;
}();

// The rendering settings of one level; an empty optional leaves that setting as it is.
struct LevelSettings {
    // Field order matters: SettingsOf fills this struct by position, so a field added or moved
    // here shifts the values in its returns.
    engine::ShadowQuality shadows;
    std::optional<engine::ShadowResolution> shadowResolution;
    float shadowDistance;
    float shadowNearPlaneOffset;
    int shadowCascades;
    std::optional<int> textureMipmapLimit;
    engine::AnisotropicFiltering anisotropicFiltering;
    int antiAliasing;
    int targetFrameRate;
};

// An empty texture limit keeps whatever an earlier level wrote. High sets 1, so a later drop to
// Medium or Low still runs with 1, while a drop to Poor overwrites it with 3. UnDefined shares the
// UltraHigh values; EndBatterySavingMode tests for UnDefined itself so that it does not take the
// 60 frame cap from here.
LevelSettings SettingsOf(Level level) {
    using engine::AnisotropicFiltering;
    using engine::ShadowQuality;
    using engine::ShadowResolution;
    switch (level) {
        case Level::Poor:
            return {ShadowQuality::Disable, std::nullopt, 0, 0, 0, 3, AnisotropicFiltering::Disable, 0, 30};
        case Level::Low:
            return {ShadowQuality::Disable,
                    std::nullopt,
                    0,
                    0,
                    0,
                    std::nullopt,
                    AnisotropicFiltering::Disable,
                    0,
                    30};
        case Level::Medium:
            return {ShadowQuality::All, ShadowResolution::Medium,          10, 1, 2,
                    std::nullopt,       AnisotropicFiltering::ForceEnable, 0,  45};
        case Level::High:
            return {ShadowQuality::All,
                    ShadowResolution::High,
                    20,
                    0.5f,
                    2,
                    1,
                    AnisotropicFiltering::ForceEnable,
                    2,
                    60};
        case Level::UltraHigh:
        case Level::UnDefined:
            break;
    }
    return {ShadowQuality::All, ShadowResolution::VeryHigh,        30, 0.1f, 4,
            std::nullopt,       AnisotropicFiltering::ForceEnable, 2,  60};
}

constexpr auto& Bool = InvariantFormat::Bool;  // "True" / "False"

}  // namespace

// The text names are separate from the C++ identifiers, so renaming a member does not rename what
// is registered.
IRONVALE_COMPONENT(QualityAdjuster) {
    type.Instance([] { return QualityAdjuster::Instance(); });
    type.Field("EnableQualityAdjuster", &QualityAdjuster::EnableQualityAdjuster);
    type.Field("KeepCheckingQuality", &QualityAdjuster::KeepCheckingQuality);
    type.Field("ChangeResolution", &QualityAdjuster::ChangeResolution);
    type.Operation("CheckQualityAgain", &QualityAdjuster::CheckQualityAgain);
    type.Operation("resetCustomActionCallBack", &QualityAdjuster::resetCustomActionCallBack);
}

const char* QualityAdjuster::LevelName(DeviceQualityLevel level) {
    switch (level) {
        case Level::Poor:
            return "Poor";
        case Level::Low:
            return "Low";
        case Level::Medium:
            return "Medium";
        case Level::High:
            return "High";
        case Level::UltraHigh:
            return "UltraHigh";
        case Level::UnDefined:
            break;
    }
    return "UnDefined";
}

QualityAdjuster* QualityAdjuster::Instance() {
    return gInstance.Get();
}

void QualityAdjuster::Awake() {
    // The first recorded adjuster wins. A second one destroys its whole game object, not just the
    // component, and returns before it can replace the record.
    if (QualityAdjuster* existing = gInstance.recorded(); existing && existing != this) {
        engine().Destroy(&gameObject());
        return;
    }
    gInstance.Record(this);
}

void QualityAdjuster::Start() {
    // Both halved modes derive from this size (1080 by 2340 gives 540 by 1170) and not from the
    // current one, so lowering twice does not shrink the picture twice.
    width = engine().device().screenWidth();
    height = engine().device().screenHeight();
}

void QualityAdjuster::OnDestroy() {
    UnsubscribeLowMemory();
}

void QualityAdjuster::Update() {
    if (!EnableQualityAdjuster || !KeepCheckingQuality) return;
    const engine::Clock& clock = engine().time();
    // Paused frames say nothing about what the device can draw.
    if (clock.timeScale() > 0 && clock.time() - lastCheckTime > checkInterval) {
        // A smoothed frame of 0.04 seconds gives 25. A frame time of zero cannot be divided by, so
        // the previous average stays. The average starts at 31, just above the minimum of 30, so
        // an evaluation made before any measurement is decided by memory alone.
        if (const float frame = clock.smoothDeltaTime(); frame > 0)
            averageFrameRate = static_cast<int>(std::nearbyint(1.0f / frame));  // halves to even
        VardenixLog::log(kPlace, "Average FPS: " + std::to_string(averageFrameRate));
        AdjustQualitySettings("IntervalCheckUpdated");
        lastCheckTime = clock.time();
    }
    if (!DoOnce) {
        DoOnce = true;
        AdjustQualitySettings("DoOnceUpdate");
        // CheckQualityAgain clears DoOnce, so this block can run again. Cancelling first keeps one
        // repeating battery check, and SubscribeLowMemory likewise drops an older subscription.
        // Running again is also what arms the low-memory reaction after OnLowMemory has
        // unsubscribed.
        CancelInvoke(kBatteryCheck);
        InvokeRepeating(kBatteryCheck, 0, kBatteryCheckSeconds, [this] { CheckBatteryStatus(); });
        SubscribeLowMemory();
    }
    // ApplyLevel reports changes without setting iscalled, so a listener assigned after the level
    // was chosen is still told it here, once. resetCustomActionCallBack clears the flag to have it
    // told again.
    if (QualityChaged && !iscalled) {
        iscalled = true;
        QualityChaged(CurrentQuality);
    }
}

// ---------------------------------------------------------------- evaluation

void QualityAdjuster::AdjustQualitySettings(const std::string& caller) {
    // Battery saving holds the frame cap and possibly the resolution until the battery recovers;
    // applying a level now would overwrite them.
    if (isBatteryLow) return;
    const engine::Device& device = engine().device();
    totalMemory_ = device.systemMemorySize();
    usedMemory_ = device.managedHeapBytes() / 1048576;
    availableMemory_ = totalMemory_ - usedMemory_;
    log("Total Memory: " + std::to_string(totalMemory_) + " Used Memory: " + std::to_string(usedMemory_) +
        " Available Memory: " + std::to_string(availableMemory_) + " Caller: " + caller);
    // The difference above is only a fallback: 4096 MB in total with 200 MB of heap gives 3896,
    // enough for UltraHigh. If the system reports 900 MB free, that replaces it and leads to Low
    // instead. An answer of -1 keeps the estimate.
    if (const int64_t free = GetFreeRAM(); free != -1) availableMemory_ = free;
    const int tenths = device.batteryTemperatureTenths();
    // -1 marks a temperature that could not be read and must not be scaled to -0.1. A reading of
    // 315 becomes 31.5.
    deviceTemp = tenths == -1 ? -1.0f : static_cast<float>(tenths) / 10.0f;
    VardenixLog::log(kPlace, "Device Actual Total Memory is " + std::to_string(totalMemory_) +
                                 " and used memory is " + std::to_string(usedMemory_) +
                                 " and Available Memory is " + std::to_string(availableMemory_) +
                                 " Temprature is " + InvariantFormat::Shortest(deviceTemp) +
                                 " and Current Quality is " + LevelName(CurrentQuality) +
                                 " and ChangeResolution value " + Bool(ChangeResolution));

    const int64_t m = availableMemory_;
    const int f = averageFrameRate;
    const Level q = CurrentQuality;
    const std::string memoryAndRate = std::to_string(m) + " or FPS drop " + std::to_string(f) + ".";
    // The tests run from least memory upwards, and each branch also looks at the level in force,
    // so a level is never raised. With 1500 MB and 31 frames, High becomes Medium but Medium
    // stays. With 3500 MB and 25 frames, UltraHigh drops straight to Low. UnDefined passes the
    // level tests, so the first evaluation can land on any of the five.
    if (m < PoorMemoryThreshold) {
        if (q == Level::Poor) return;
        ApplyLevel(Level::Poor);
        setFirebaseEvent("PoorQuality", m);
        VardenixLog::logWarning(kPlace, "Applying poor-quality settings due to low memory " + memoryAndRate);
        // Resolution is reconsidered only when the level has just dropped to Poor or Low, not on
        // every evaluation.
        AdjustDynamicResolution();
    } else if ((m < lowMemoryThreshold || f < minTargetFrameRate) && q != Level::Poor && q != Level::Low) {
        ApplyLevel(Level::Low);
        setFirebaseEvent("LowQuality", m);
        VardenixLog::logWarning(kPlace, "Applying low-quality settings due to low memory " + memoryAndRate);
        AdjustDynamicResolution();
    } else if (m >= lowMemoryThreshold && m < mediumMemoryThreshold &&
               (q == Level::High || q == Level::UltraHigh || q == Level::UnDefined)) {
        ApplyLevel(Level::Medium);
        setFirebaseEvent("MedQuality", m);
        VardenixLog::log(kPlace, "Applying medium-quality settings.");
    } else if (m >= mediumMemoryThreshold && m < highMemoryThreshold &&
               (q == Level::UltraHigh || q == Level::UnDefined)) {
        ApplyLevel(Level::High);
        setFirebaseEvent("HighQuality", m);
        VardenixLog::log(kPlace, "Applying high-quality settings.");
    } else if (m >= highMemoryThreshold && q == Level::UnDefined) {
        ApplyLevel(Level::UltraHigh);
        setFirebaseEvent("UltraQuality", m);
        VardenixLog::log(kPlace, "Applying ultra-quality settings.");
    } else {
        VardenixLog::log(kPlace, std::string("Quality Settings Remains Unchanged to ") + LevelName(q) +
                                     " with Change Resolution Value " + Bool(ChangeResolution));
    }
}

void QualityAdjuster::ApplyLevel(DeviceQualityLevel level) {
    const LevelSettings s = SettingsOf(level);
    engine::GraphicsSettings& g = engine::GraphicsSettings::Of(engine());
    g.shadows = s.shadows;
    if (s.shadowResolution) g.shadowResolution = *s.shadowResolution;
    g.shadowDistance = s.shadowDistance;
    g.shadowNearPlaneOffset = s.shadowNearPlaneOffset;
    g.shadowCascades = s.shadowCascades;
    if (s.textureMipmapLimit) g.globalTextureMipmapLimit = *s.textureMipmapLimit;
    g.anisotropicFiltering = s.anisotropicFiltering;
    g.antiAliasing = s.antiAliasing;
    g.vSyncCount = 0;
    engine().application().targetFrameRate(s.targetFrameRate);
    // Set before the callback, so a listener that calls getDeviceQuality reads the new level.
    CurrentQuality = level;
    if (QualityChaged) QualityChaged(level);
}

void QualityAdjuster::AdjustDynamicResolution() {
    if (!ChangeResolution || isBatteryLow) return;
    const float now = engine().time().time();
    // lastResolutionChangeTime starts at -9999, so the 120 second cooldown does not hold back the
    // first change.
    if (now - lastResolutionChangeTime < resolutionChangeCooldown) return;
    // The gap between the two limits prevents flicker: with a minimum of 30, the resolution halves
    // below 25 and returns above 40, and rates from 25 to 40 change nothing.
    if (averageFrameRate < minTargetFrameRate - 5 && !lowResolution) {
        engine().device().SetResolution(width / 2, height / 2, true);
        VardenixLog::logWarning(kPlace, "Lowering resolution for SRP to " + std::to_string(width / 2) + "x" +
                                            std::to_string(height / 2));
        lowResolution = true;
        lastResolutionChangeTime = now;
        if (ResolutionChanged) ResolutionChanged(true);
    } else if (averageFrameRate > minTargetFrameRate + 10 && lowResolution) {
        engine().device().SetResolution(width, height, true);
        VardenixLog::log(kPlace, "Restoring resolution for SRP to native resolution.");
        lowResolution = false;
        lastResolutionChangeTime = now;
        if (ResolutionChanged) ResolutionChanged(false);
    }
}

// ---------------------------------------------------------------- battery

void QualityAdjuster::CheckBatteryStatus() {
    if (!EnableQualityAdjuster || !KeepCheckingQuality) return;
    const engine::Device& device = engine().device();
    // Both conditions are needed: a charging device does not count as low at any level, and a
    // discharging one does at 0.19 but not at 0.2.
    if (device.batteryStatus() == engine::BatteryStatus::Discharging && device.batteryLevel() < kLowBattery) {
        isBatteryLow = true;
        EnableBatterySavingMode();
        VardenixLog::logWarning(kPlace, "Battery level is low. Enabling battery-saving mode.");
        return;
    }
    if (isBatteryLow) EndBatterySavingMode();
    // Must be cleared before the evaluation below, which returns at once while the flag is set.
    isBatteryLow = false;
    AdjustQualitySettings("CheckBattery");
}

void QualityAdjuster::EnableBatterySavingMode() {
    if (!EnableQualityAdjuster) return;
    engine::Device& device = engine().device();
    engine::Application& app = engine().application();
    engine::GraphicsSettings& g = engine::GraphicsSettings::Of(engine());
    // Only the first check of a low spell sees the settings the game had.
    if (!beforeBatterySaving_)
        beforeBatterySaving_ = SavedSettings{g.vSyncCount,
                                             app.targetFrameRate(),
                                             device.currentResolution(),
                                             device.fullScreen(),
                                             device.audioPaused(),
                                             device.audioVolume(),
                                             false};
    g.vSyncCount = 0;
    app.targetFrameRate(30);
    if (ChangeResolution) {
        // Remembered with the snapshot, so the end of the mode restores resolution and sound even
        // if ChangeResolution is switched off meanwhile, and leaves them alone if it was off all
        // along.
        beforeBatterySaving_->resolutionAndAudio = true;
        device.SetResolution(width / 2, height / 2, true);
        device.audioPaused(true);
        device.audioVolume(0);
    }
    VardenixLog::logWarning(kPlace, "Battery-saving mode enabled.");
}

void QualityAdjuster::EndBatterySavingMode() {
    if (!beforeBatterySaving_) return;
    const SavedSettings saved = *beforeBatterySaving_;
    beforeBatterySaving_.reset();
    engine::GraphicsSettings::Of(engine()).vSyncCount = saved.vSyncCount;
    // A level applied meanwhile (a low-memory warning) sets the frame cap the game now runs at.
    engine().application().targetFrameRate(CurrentQuality == Level::UnDefined
                                               ? saved.targetFrameRate
                                               : SettingsOf(CurrentQuality).targetFrameRate);
    if (saved.resolutionAndAudio) {
        engine::Device& device = engine().device();
        // This is the size in use when saving began. A picture already halved by
        // AdjustDynamicResolution returns to its halved size, so lowResolution stays true to what
        // is shown.
        device.SetResolution(saved.resolution.width, saved.resolution.height, saved.fullScreen);
        device.audioPaused(saved.audioPaused);
        device.audioVolume(saved.audioVolume);
    }
    VardenixLog::log(kPlace, "Battery-saving mode ended.");
}

// ---------------------------------------------------------------- low memory

void QualityAdjuster::SubscribeLowMemory() {
    UnsubscribeLowMemory();
    lowMemorySubscription_ =
        engine().device().SubscribeLowMemory(Guard(this, [](QualityAdjuster& q) { q.OnLowMemory(); }));
}

void QualityAdjuster::UnsubscribeLowMemory() {
    // Zero means no subscription, so OnDestroy, a new start and a handled warning can all call
    // this in any order.
    if (!lowMemorySubscription_) return;
    engine().device().UnsubscribeLowMemory(lowMemorySubscription_);
    lowMemorySubscription_ = 0;
}

void QualityAdjuster::OnLowMemory() {
    if (!EnableQualityAdjuster) {
        VardenixLog::log(kPlace, "Quality Adjuster is Disabled on Low Memory.");
        return;
    }
    // Both early returns keep the subscription, so a later warning can still act once the switches
    // are on. A handled warning ends it.
    if (!KeepCheckingQuality) return;
    VardenixLog::log(kPlace, "Low memory warning received.");
    // A warning never lifts a device out of Poor (and with it the layer's stop).
    if (CurrentQuality != Level::Poor) ApplyLevel(Level::Low);
    // Memory is released as objects go; there is no collector to run.
    UnsubscribeLowMemory();
}

// ---------------------------------------------------------------- probes and reports

int64_t QualityAdjuster::GetFreeRAM() {
    // Bytes become whole MB by integer division: 1610612736 gives 1536. An answer of another type
    // is thrown as an exception so that it ends like a failed native call, with a warning and -1.
    try {
        const engine::NativeValue v = engine().nativeBridge().CallStatic(
            services::native::kMemoryInfo, services::native::kAvailMem,
            engine::NativeArgs{{std::string(services::native::kCurrentActivity)}, nullptr});
        const int64_t* bytes = std::get_if<int64_t>(&v);
        if (!bytes) throw std::runtime_error("availMem is not a number");
        return *bytes / 1048576;
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Failed to get available RAM: ") + e.what());
        return -1;
    }
}

void QualityAdjuster::setFirebaseEvent(const std::string& eventName, int64_t availableMemory) {
    FirebaseManager::Instance().logQualityEvent(eventName, availableMemory);
}

void QualityAdjuster::log(const std::string& msg) {
    // The counter goes up before the switch is tested, so calls made while logging is off count
    // too. Calls 5, 10, 15 and so on can write.
    if (++logCounter % 5 != 0 || !VardenixLog::EnableLogs()) return;
    engine::Log::Debug("Quality Adjuster:: " + msg);
}
