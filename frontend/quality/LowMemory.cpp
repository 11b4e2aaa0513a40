#include "frontend/quality/LowMemory.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"

bool LowMemory::isStarted = false;

namespace {
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { LowMemory::isStarted = false; });
    return true;
}();
}  // namespace

IRONVALE_COMPONENT(LowMemory) {}

void LowMemory::Start() {
    if (isStarted || engine().device().systemMemorySize() > kMaxMemoryMB) {
        engine().Destroy(&gameObject());
        return;
    }
    isStarted = true;
    engine().DontDestroyOnLoad(&gameObject());
    original_ = engine().device().currentResolution();
    subscription_ = engine().device().SubscribeLowMemory(Guard(this, [](LowMemory& m) { m.OnLowMemory(); }));
}

void LowMemory::OnDestroy() {
    if (subscription_) engine().device().UnsubscribeLowMemory(subscription_);
}

void LowMemory::OnLowMemory() {
    // 80 % of the resolution at start, never compounded by repeated warnings and never above what an
    // other part already lowered the screen to.
    engine::Device& device = engine().device();
    const int width = static_cast<int>(std::floor(static_cast<float>(original_.width) * kFactor));
    const int height = static_cast<int>(std::floor(static_cast<float>(original_.height) * kFactor));
    if (device.screenWidth() <= width && device.screenHeight() <= height) return;
    device.SetResolution(width, height, false);
}
