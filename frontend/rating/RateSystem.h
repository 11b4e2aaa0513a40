#pragma once
// The game's five-star rating box: four or five stars lead to the store page.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class RateSystem : public engine::Component {
  public:
    std::shared_ptr<engine::Sprite> ClickedStar;
    std::shared_ptr<engine::Sprite> UnclickedStar;
    engine::Text* contentText = nullptr;
    int32_t starsRated = 0;
    // Parent of the five star images, children 0..4.
    engine::GameObject* Stars = nullptr;
    engine::GameObject* RateUsBox = nullptr;
    engine::GameObject* ThanksBox = nullptr;
    engine::GameObject* SubmitButton = nullptr;
    std::string storePageUrl;

    void starCliked(int index);
    void RateUsSubmit(int index);
};
