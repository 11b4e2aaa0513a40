#pragma once
// The game's way of asking for a reward: a rewarded video, and when none can be shown a rewarded
// interstitial at the same placeholder and label. `completed` runs once for the ad that pays; when the
// second ad fails too, `gaveUp` runs (it may be empty).
#include <functional>
#include <string>

#include "monetization/VardenixPlaceholders.h"

void ShowRewardedWithFallback(VardenixPlaceholders placeholder, const std::string& subPlaceholder,
                              std::function<void()> completed, std::function<void()> gaveUp = nullptr);
