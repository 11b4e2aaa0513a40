#pragma once
// A developer overlay: the device's hardware, its quality level and display, and the frames per second
// coloured against a target (red below, yellow at, green above).
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class Text;
}

class EasyFramerateCounter : public engine::Component {
  public:
    bool PcSpecs = true;
    bool QualitySpecs = true;
    bool visible = true;
    float targetFrameRate = 30;
    // Toggles the overlay when released (a key of the input layer).
    std::string keyCode = "F1";
    engine::Text* FramerateCounterText = nullptr;

  protected:
    void Start() override;
    void Update() override;

  private:
    void BuildTexts();

    float deltaTime = 0;
    std::string pcSpecs;
    std::string qualitySettings;
    std::vector<std::string> qualityLevels;
};
