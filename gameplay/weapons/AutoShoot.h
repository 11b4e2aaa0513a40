#pragma once
// The auto-shoot button: flips the run's auto-shoot state. Its sprite follows the "autoshoot"
// preference.
#include <memory>

#include "engine/component.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

class AutoShoot : public engine::Component {
  public:
    engine::Image* ButtonImage = nullptr;
    std::shared_ptr<engine::Sprite> AutoShootSelected;
    std::shared_ptr<engine::Sprite> AutoShootUnSelected;

    void Click();

  protected:
    void Awake() override;

  private:
    void Redraw();
};
