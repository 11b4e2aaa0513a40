/*
 * Asks the ads layer for a rewarded video and gives it a fallback that calls showRVInter with the
 * same placeholders and callbacks.
 */
#include "frontend/glue/RewardedChain.h"

#include <utility>

#include "monetization/Vardenix.h"

void ShowRewardedWithFallback(VardenixPlaceholders placeholder, const std::string& subPlaceholder,
                              std::function<void()> completed, std::function<void()> gaveUp) {
    Vardenix* v = Vardenix::Instance();
    if (!v) {
        // Nothing can be shown: the caller still gets its answer.
        if (gaveUp) gaveUp();
        return;
    }
    // Captures by value, since it may run after this function has returned. `completed` is copied
    // because the first attempt needs it too, while `gaveUp` is moved, being used only by the
    // fallback from here on.
    auto fallback = [placeholder, subPlaceholder, completed, gaveUp = std::move(gaveUp)] {
        if (Vardenix* again = Vardenix::Instance())
            again->showRVInter(placeholder, subPlaceholder, completed, gaveUp);
    };
    v->showRewardedVideoAds(placeholder, subPlaceholder, completed, std::move(fallback));
}
