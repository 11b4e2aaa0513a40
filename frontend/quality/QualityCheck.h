#pragma once
// Picks the low graphics-quality level on phones with 2 GB of memory or less.
#include "engine/component.h"

class QualityCheck : public engine::Component {
  public:
    static constexpr int kLowMemoryMB = 2048;
    // "Mobile Low" of the engine's quality levels.
    static constexpr int kLowQualityLevel = 6;

  protected:
    void Start() override;
};
