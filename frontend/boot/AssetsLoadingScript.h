#pragma once
// An entry screen: instruction texts shown one a second under a filling bar, then the main menu.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

class AssetsLoadingScript : public engine::Component {
  public:
    std::vector<std::string> Instructions;
    engine::Text* ShowText = nullptr;
    engine::Slider* FillBar = nullptr;

    // The sequence that also runs at start: 0.1 s, then StartLoading. Ignored while a run is going.
    void StartDisclaimer();
    // Resets the bar and the texts and starts them; ignored while a run is going.
    void StartLoading();
    // One bar tick.
    void barset();

  protected:
    void Start() override;

  private:
    void BeginLoading();
    engine::Routine Disclaimer();
    engine::Routine ShowInstructions();

    float incrementvalue = 0;
    int32_t i = 0;
    // From a start until the menu load is asked for: a second start would run the texts twice and load
    // the menu twice.
    bool running_ = false;
};
