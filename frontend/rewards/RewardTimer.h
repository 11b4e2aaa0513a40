#pragma once
// The countdown the reward panels share: five ticks of one real second, so that it runs while the game
// is paused.
#include "engine/routine.h"

namespace engine {
class Text;
}

inline constexpr float kCountdownSeconds = 5;

// Shows the seconds left as a whole number.
void ShowWholeSeconds(engine::Text* text, float seconds);
// Takes a second off `remaining` (never below 0) at each tick and shows it. Owned by the component that
// holds `remaining`.
engine::Routine CountDown(float& remaining, engine::Text* text);
