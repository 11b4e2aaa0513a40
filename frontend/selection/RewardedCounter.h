#pragma once
// The countdown on the video offer panel: 5 to 0 in seconds of game time, then the video starts by
// itself. Hiding the panel stops it.
#include <cstdint>

#include "engine/component.h"

namespace engine {
class Text;
}

class RewardedCounter : public engine::Component {
  public:
    int32_t timer = 5;
    engine::Text* timerText = nullptr;

    void NoThanks();

  protected:
    void OnEnable() override;

  private:
    engine::Routine Countdown();
    void ShowTimer();
};
