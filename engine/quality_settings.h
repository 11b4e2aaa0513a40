#pragma once
// The graphics quality levels by name and the current one. Part of the engine's Device.
#include <string>
#include <utility>
#include <vector>

namespace engine {

class QualitySettings {
  public:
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

  private:
    std::vector<std::string> qualityNames_{"Very Low",  "Low",   "Medium",    "High",
                                           "Very High", "Ultra", "Mobile Low"};
    int qualityLevel_ = 3;
};

}  // namespace engine
