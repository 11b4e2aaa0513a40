/*
 * Shared countdown helpers that tick once a second and show the time rounded down.
 */
#include "frontend/rewards/RewardTimer.h"

#include <cmath>
#include <string>

#include "engine/ui.h"

void ShowWholeSeconds(engine::Text* text, float seconds) {
    if (text) text->text = std::to_string(static_cast<int>(std::floor(seconds)));
}

// The reference is used across waits, so its owner must outlive the routine.
engine::Routine CountDown(float& remaining, engine::Text* text) {
    for (int tick = 0; tick < static_cast<int>(kCountdownSeconds); ++tick) {
        co_await engine::WaitForSecondsRealtime(1);
        if (remaining > 0) remaining -= 1;
        ShowWholeSeconds(text, remaining);
    }
}
