#pragma once
// The battery's charge, state and temperature. Part of the engine's Device.
namespace engine {

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };

class Battery {
  public:
    float batteryLevel() const { return batteryLevel_; }  // 0..1, -1 unknown
    void batteryLevel(float l) { batteryLevel_ = l; }
    BatteryStatus batteryStatus() const { return batteryStatus_; }
    void batteryStatus(BatteryStatus s) { batteryStatus_ = s; }
    // Raw battery temperature in tenths of a degree, -1 unknown.
    int batteryTemperatureTenths() const { return batteryTemperature_; }
    void batteryTemperatureTenths(int t) { batteryTemperature_ = t; }

  private:
    float batteryLevel_ = 0.8f;
    BatteryStatus batteryStatus_ = BatteryStatus::Discharging;
    int batteryTemperature_ = 300;
};

}  // namespace engine
