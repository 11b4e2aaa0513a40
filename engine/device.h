#pragma once
// Device state read and written by the game: screen, quality levels, memory, battery, cursor.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
enum class CursorLockMode { None, Locked, Confined };

struct Resolution {
    int width = 1920;
    int height = 1080;
    bool operator==(const Resolution&) const = default;
};

class Device {
  public:
    // Screen.
    int screenWidth() const { return resolution_.width; }
    int screenHeight() const { return resolution_.height; }
    Resolution currentResolution() const { return resolution_; }
    void SetResolution(int width, int height, bool fullScreen) {
        resolution_ = {width, height};
        fullScreen_ = fullScreen;
    }
    bool fullScreen() const { return fullScreen_; }
    void fullScreen(bool f) { fullScreen_ = f; }
    // -1 never sleeps.
    int sleepTimeout() const { return sleepTimeout_; }
    void sleepTimeout(int t) { sleepTimeout_ = t; }
    ScreenOrientation orientation() const { return orientation_; }
    void orientation(ScreenOrientation o) { orientation_ = o; }
    float dpi() const { return dpi_; }

    // Quality levels.
    const std::vector<std::string>& qualityNames() const { return qualityNames_; }
    void qualityNames(std::vector<std::string> n) { qualityNames_ = std::move(n); }
    int qualityLevel() const { return qualityLevel_; }
    void SetQualityLevel(int level, bool /*applyExpensiveChanges*/ = true) {
        if (level < 0) level = 0;
        if (level >= static_cast<int>(qualityNames_.size()))
            level = static_cast<int>(qualityNames_.size()) - 1;
        qualityLevel_ = level;
    }
    // The rendering switches themselves are in engine/graphics.h.

    // Memory and processor.
    int systemMemorySize() const { return systemMemoryMB_; }  // MB
    void systemMemorySize(int mb) { systemMemoryMB_ = mb; }
    int processorCount() const { return processorCount_; }
    void processorCount(int n) { processorCount_ = n; }
    const std::string& processorType() const { return processorType_; }
    void processorType(std::string t) { processorType_ = std::move(t); }
    const std::string& graphicsDeviceName() const { return graphicsDeviceName_; }
    void graphicsDeviceName(std::string n) { graphicsDeviceName_ = std::move(n); }
    int graphicsMemorySize() const { return graphicsMemoryMB_; }
    void graphicsMemorySize(int mb) { graphicsMemoryMB_ = mb; }
    const std::string& deviceModel() const { return deviceModel_; }
    void deviceModel(std::string m) { deviceModel_ = std::move(m); }
    long long managedHeapBytes() const { return managedHeapBytes_; }
    void managedHeapBytes(long long b) { managedHeapBytes_ = b; }

    // Battery.
    float batteryLevel() const { return batteryLevel_; }  // 0..1, -1 unknown
    void batteryLevel(float l) { batteryLevel_ = l; }
    BatteryStatus batteryStatus() const { return batteryStatus_; }
    void batteryStatus(BatteryStatus s) { batteryStatus_ = s; }
    // Raw battery temperature in tenths of a degree, -1 unknown.
    int batteryTemperatureTenths() const { return batteryTemperature_; }
    void batteryTemperatureTenths(int t) { batteryTemperature_ = t; }

    // Low-memory notifications: subscribers are called by RaiseLowMemory.
    int SubscribeLowMemory(std::function<void()> handler) {
        lowMemory_[nextId_] = std::move(handler);
        return nextId_++;
    }
    void UnsubscribeLowMemory(int id) { lowMemory_.erase(id); }
    void RaiseLowMemory() {
        auto copy = lowMemory_;
        for (auto& [id, h] : copy) h();
    }

    // Cursor.
    CursorLockMode cursorLock() const { return cursorLock_; }
    void cursorLock(CursorLockMode m) { cursorLock_ = m; }
    bool cursorVisible() const { return cursorVisible_; }
    void cursorVisible(bool v) { cursorVisible_ = v; }

    // Global audio pause (AudioListener.pause) and volume.
    bool audioPaused() const { return audioPaused_; }
    void audioPaused(bool p) { audioPaused_ = p; }
    float audioVolume() const { return audioVolume_; }
    void audioVolume(float v) { audioVolume_ = v; }

  private:
    Resolution resolution_;
    bool fullScreen_ = true;
    int sleepTimeout_ = -2;
    ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    float dpi_ = 400;
    std::vector<std::string> qualityNames_{"Very Low",  "Low",   "Medium",    "High",
                                           "Very High", "Ultra", "Mobile Low"};
    int qualityLevel_ = 3;
    int systemMemoryMB_ = 4096;
    int processorCount_ = 8;
    std::string processorType_ = "ARMv8 Simulated";
    std::string graphicsDeviceName_ = "Simulated GPU";
    int graphicsMemoryMB_ = 1024;
    std::string deviceModel_ = "Simulated Phone";
    long long managedHeapBytes_ = 64ll << 20;
    float batteryLevel_ = 0.8f;
    BatteryStatus batteryStatus_ = BatteryStatus::Discharging;
    int batteryTemperature_ = 300;
    std::map<int, std::function<void()>> lowMemory_;
    int nextId_ = 1;
    CursorLockMode cursorLock_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    bool audioPaused_ = false;
    float audioVolume_ = 1;
};

}  // namespace engine
