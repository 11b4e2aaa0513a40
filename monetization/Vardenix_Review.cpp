// The facade's review prompts: the offer at the configured level and the request of the store's flow.
#include "engine/engine.h"
#include "engine/store.h"
#include "monetization/FirebaseManager.h"
#include "monetization/GooglePlayReviewManager.h"
#include "monetization/Vardenix.h"

namespace {
constexpr const char* kPlace = "Vardenix";
}

// Runs its checks in order and returns false at the first that fails. True means the checks
// passed, not that a dialog is on screen: without a manager or a RateUsDialog object nothing is
// shown and the result is still true.
bool Vardenix::ShowRateUsDialog(int32_t currentGameLevel) {
    if (FirebaseManager::Instance().isQualityPoor()) return false;
    GooglePlayReviewManager* manager = GooglePlayReviewManager::Instance();
    // The manager's own switch decides when there is a manager; the facade's switch is the
    // fallback.
    if (!(manager ? manager->EnableInAppReview : EnableInAppReview)) {
        logWarning(kPlace, "Review System is Disabled.");
        return false;
    }
    log(kPlace, "Review System is Enabled. Starting Review Logic.");
    if (getUserReviewValue() != 0) {
        log(kPlace, "Cannot Show Review, Already done by User.");
        return false;
    }
    // The match is exact: with UserReviewLevelNo at 3, levels 2 and 4 are both turned away.
    if (currentGameLevel != UserReviewLevelNo) {
        log(kPlace, "Level Not Matched.Rating Dialog will not be shown." + std::to_string(currentGameLevel) +
                        "/" + std::to_string(UserReviewLevelNo));
        return false;
    }
    log(kPlace, "Level Matched.Trying to Show Rating Dialog");
    if (byPassCutomRateUsDialog) {
        if (manager)
            manager->ShowRateUsDialog();
        else
            logWarning(kPlace, "No review manager for the store's review flow.");
    } else if (RateUsDialog) {
        RateUsDialog->SetActive(true);
    }
    return true;
}

// Records the request and the frame it was made in; no dialog is opened here.
void Vardenix::openReviewDialogByGoogle() {
    ReviewRequested = true;
    reviewRequestFrame_ = engine().time().frameCount();
}

// Any value but 0 stops ShowRateUsDialog from offering again.
void Vardenix::setUserReviewValue(int32_t value) {
    engine().store().SetInt(kUserReviewedKey, value);
    engine().store().Save();
}

int32_t Vardenix::getUserReviewValue() {
    return engine().store().GetInt(kUserReviewedKey, 0);
}
