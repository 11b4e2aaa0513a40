#pragma once
// The simulated platform around the services: network reachability switched at given times, the
// device's memory and battery and its low-memory warnings, the native helper classes registered on the
// engine's bridge (age signals, Wi-Fi settings, the quality helper, the free-memory probe) and the
// addresses the game opens. A helper can be made to throw or to be missing altogether.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/device.h"
#include "engine/native_bridge.h"
#include "services/sim/recorder.h"
#include "services/sim/script.h"

namespace services::sim {

struct AgeAnswer {
    // The text handed to the callback's "onResult".
    std::string text = R"({"status":"SHARED","isChild":false})";
    Delivery delivery = Delivery::OnThread(0.2);
    // The call itself throws a NativeCallError with this message.
    std::optional<std::string> callThrows;

    static std::string Text(const std::string& status, std::optional<bool> isChild = std::nullopt);
};

// "Unknown", "Charging", "Discharging", "NotCharging", "Full".
const char* BatteryStatusName(engine::BatteryStatus status);
std::optional<engine::BatteryStatus> BatteryStatusOf(const std::string& name);

class PlatformSim {
  public:
    explicit PlatformSim(std::shared_ptr<SimContext> context);
    ~PlatformSim();
    PlatformSim(const PlatformSim&) = delete;
    PlatformSim& operator=(const PlatformSim&) = delete;

    // --- reachability
    void setReachability(engine::NetworkReachability reachability);
    void setOnline(bool online) {
        setReachability(online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                               : engine::NetworkReachability::NotReachable);
    }
    // At `seconds` of real time since start (at once when that has passed).
    void setReachabilityAt(double seconds, engine::NetworkReachability reachability);
    void setReachabilityAfter(double seconds, engine::NetworkReachability reachability);

    // --- the device. Changes "At" a time happen at `seconds` of real time since start, on the main thread
    // (at once when that has passed).
    void setDeviceMemoryMB(int mb);
    void setBattery(float level, engine::BatteryStatus status);
    void setBatteryAt(double seconds, float level, engine::BatteryStatus status);
    // Raw Android figure: tenths of a degree Celsius.
    void setBatteryTemperatureTenths(int tenths);
    // What the free-memory probe answers from then on.
    void setFreeMemoryBytesAt(double seconds, int64_t bytes);
    void raiseLowMemoryAt(double seconds);

    // --- native helpers
    void setAgeAnswer(AgeAnswer answer);    // every check from now on
    void queueAgeAnswer(AgeAnswer answer);  // the next check
    void setHelperMissing(const std::string& className, bool missing);
    void setWifiThrows(std::optional<std::string> message);
    void setIgniteThrows(std::optional<std::string> message);
    void setFreeMemoryBytes(int64_t bytes);
    void setFreeMemoryThrows(std::optional<std::string> message);
    int ageChecks() const;
    int wifiSettingsOpened() const;
    int ignitions() const;

    // --- addresses opened (browser, store app), in order; each is also a debug log line
    std::vector<std::string> openedUrls() const;

  private:
    void At(double seconds, std::function<void()> change);
    void OpenURL(const std::string& url);
    void Register(const std::string& className);
    engine::NativeValue CheckAgeSignals(const engine::NativeArgs& args);
    engine::NativeValue OpenWifiSettings(const engine::NativeArgs& args);
    engine::NativeValue Ignite(const engine::NativeArgs& args);
    engine::NativeValue AvailMem(const engine::NativeArgs& args);

    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    OutcomeQueue<AgeAnswer> age_{AgeAnswer{}};
    std::optional<std::string> wifiThrows_;
    std::optional<std::string> igniteThrows_;
    int64_t freeMemory_ = int64_t{2048} << 20;
    std::optional<std::string> freeMemoryThrows_;
    int ageChecks_ = 0;
    int wifi_ = 0;
    int ignitions_ = 0;
    std::vector<std::string> openedUrls_;
};

}  // namespace services::sim
