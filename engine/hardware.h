/*
 * Stores plain values that describe a simulated device, and a list of handlers for low memory. The
 * setters keep what they are given without range checks and call no handler; only RaiseLowMemory
 * does that. There is no locking, so callers must not use one object from several threads at once.
 */
#pragma once
// What the device is made of: memory, processors, graphics device and memory, model, and the
// low-memory notifications. Part of the engine's Device.
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace engine {

class Hardware {
  public:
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

    // Low-memory notifications: subscribers are called by RaiseLowMemory.
    int SubscribeLowMemory(std::function<void()> handler) {
        // Ids start at 1 and grow with each subscription, so a removed id is not handed out again.
        lowMemory_[nextId_] = std::move(handler);
        return nextId_++;
    }
    void UnsubscribeLowMemory(int id) { lowMemory_.erase(id); }
    void RaiseLowMemory() {
        // Iterating a copy lets a handler subscribe or unsubscribe while it runs. One removed
        // during the round is still called in it; one added waits for the next.
        auto copy = lowMemory_;
        for (auto& [id, h] : copy) h();
    }

  private:
    int systemMemoryMB_ = 4096;
    int processorCount_ = 8;
    std::string processorType_ = "ARMv8 Simulated";
    std::string graphicsDeviceName_ = "Simulated GPU";
    int graphicsMemoryMB_ = 1024;
    std::string deviceModel_ = "Simulated Phone";
    // 64 * 2^20 = 67108864 bytes.
    long long managedHeapBytes_ = 64ll << 20;
    std::map<int, std::function<void()>> lowMemory_;
    int nextId_ = 1;
};

}  // namespace engine
