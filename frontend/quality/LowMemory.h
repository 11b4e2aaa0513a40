#pragma once
// On phones with little memory, a low-memory warning from the system lowers the render resolution to
// 80 % of what it was when this started. One of these lives for the whole run.
#include "engine/component.h"
#include "engine/device.h"

class LowMemory : public engine::Component {
  public:
    static constexpr int kMaxMemoryMB = 3048;
    static constexpr float kFactor = 0.8f;

    // One has started in this run.
    static bool isStarted;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void OnLowMemory();

    engine::Resolution original_;
    int subscription_ = 0;
};
