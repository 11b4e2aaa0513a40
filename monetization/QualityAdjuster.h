#pragma once
// Fits the graphics settings to what the device can afford: free memory and the frame rate pick one of
// five levels, each with fixed rendering settings. The level only moves down during a run. Bad frames
// halve the resolution, a low battery switches to a battery-saving mode, and `Poor` is the stop switch
// the layer reads through FirebaseManager::isQualityPoor.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/device.h"

class QualityAdjuster : public engine::Component {
  public:
    enum class DeviceQualityLevel { Poor = 1, Low = 2, Medium = 3, High = 4, UltraHigh = 5, UnDefined = 6 };

    static constexpr float resolutionChangeCooldown = 120;

    // The recorded adjuster, or the first one in the loaded scenes.
    static QualityAdjuster* Instance();

    // Scene values, then the ads configuration's.
    bool EnableQualityAdjuster = false;
    // Periodic checks, battery checks and the low-memory reaction run only with this and the master
    // switch on.
    bool KeepCheckingQuality = false;
    // Allows resolution changes and the audio part of battery saving.
    bool ChangeResolution = false;

    std::function<void(DeviceQualityLevel)> QualityChaged;
    // true: lowered.
    std::function<void(bool)> ResolutionChanged;

    DeviceQualityLevel getDeviceQuality() const { return CurrentQuality; }
    // One evaluation; `caller` names the asker in the log.
    void AdjustQualitySettings(const std::string& caller);
    // The one-time start work runs again on the next frame.
    void CheckQualityAgain() { DoOnce = false; }
    // `QualityChaged` is told the current level again.
    void resetCustomActionCallBack() { iscalled = false; }
    // MB free as the system reports it; -1 when it cannot be read.
    int64_t GetFreeRAM();
    void setFirebaseEvent(const std::string& eventName, int64_t availableMemory);

    int totalMemory() const { return totalMemory_; }
    int64_t usedMemory() const { return usedMemory_; }
    int64_t availableMemory() const { return availableMemory_; }

    static const char* LevelName(DeviceQualityLevel level);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void ApplyLevel(DeviceQualityLevel level);
    void AdjustDynamicResolution();
    void CheckBatteryStatus();
    void EnableBatterySavingMode();
    void EndBatterySavingMode();
    void SubscribeLowMemory();
    void UnsubscribeLowMemory();
    void OnLowMemory();
    // Writes every fifth call only.
    void log(const std::string& msg);

    DeviceQualityLevel CurrentQuality = DeviceQualityLevel::UnDefined;
    int totalMemory_ = 0;
    int64_t usedMemory_ = 0;
    int64_t availableMemory_ = 0;
    float checkInterval = 45;
    float lastCheckTime = 0;
    int minTargetFrameRate = 30;
    int PoorMemoryThreshold = 500;
    int lowMemoryThreshold = 1000;
    int mediumMemoryThreshold = 2000;
    int highMemoryThreshold = 3000;
    int width = 0;
    int height = 0;
    int averageFrameRate = 31;
    bool isBatteryLow = false;
    bool DoOnce = false;
    float deviceTemp = -1;
    int logCounter = 0;
    bool iscalled = false;
    float lastResolutionChangeTime = -9999;
    bool lowResolution = false;
    int lowMemorySubscription_ = 0;

    // What the battery-saving mode changed, put back when the battery recovers.
    struct SavedSettings {
        int vSyncCount;
        int targetFrameRate;
        engine::Resolution resolution;
        bool fullScreen;
        bool audioPaused;
        float audioVolume;
        bool resolutionAndAudio;  // changed too (ChangeResolution was on)
    };
    std::optional<SavedSettings> beforeBatterySaving_;
};
