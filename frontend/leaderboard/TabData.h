#pragma once
// One row of the leaderboard, on the row template. The row's own image is its bar.
#include <cstdint>

#include "engine/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class TabData : public engine::Component {
  public:
    engine::Text* playerName = nullptr;
    engine::Text* score = nullptr;
    // The rank, 1-based; hidden on the three medal rows.
    engine::Text* position = nullptr;
    int32_t currentScore = 0;
    engine::Image* posImage = nullptr;

    engine::Image* bar() const;
};
