/*
 * Runs the custom review dialogs from the choice of layout to the reported result. In the
 * five-star dialog each empty star passes its number to the manager, which fills the row and turns
 * the Not Now button into Submit; the rating counts only once that button is pressed. The
 * one-button dialog leads to the store's flow directly. Both add their listeners when enabled and
 * remove them when disabled, so that showing a dialog again does not make one click act twice.
 */
#include "monetization/prompts/RateUsDialogs.h"

#include <string>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "monetization/GooglePlayReviewManager.h"
#include "monetization/Vardenix.h"

namespace {

void Send(const char* event) {
    if (Vardenix* v = Vardenix::Instance()) v->logEvent(event);
}

// Shared by both dialogs. The value stored is 1 whatever the number of stars.
void RatedInGame() {
    Send("UserRatedInGame");
    if (Vardenix* v = Vardenix::Instance()) v->setUserReviewValue(1);
}

}  // namespace

// ---------------------------------------------------------------- layout

void RateUsOrientationManager::OnEnable() {
    GooglePlayReviewManager* review = GooglePlayReviewManager::Instance();
    // Without a review manager the dialog falls back to type 2.
    const bool typeOne = review && review->ReviewDialogType == 1;
    const auto o = engine().device().orientation();
    const bool portrait =
        o == engine::ScreenOrientation::Portrait || o == engine::ScreenOrientation::PortraitUpsideDown;
    engine::GameObject* chosen = typeOne ? (portrait ? PortraitDialogType1 : LandscapeDialogType1)
                                         : (portrait ? PortraitDialogType2 : LandscapeDialogType2);
    // The other layouts go off before the chosen one goes on, so two are not shown together. The
    // chosen one is skipped to spare it a needless off and on.
    for (engine::GameObject* layout :
         {LandscapeDialogType1, PortraitDialogType1, LandscapeDialogType2, PortraitDialogType2})
        if (layout != chosen) engine::SetActive(layout, false);
    engine::SetActive(chosen, true);
}

// ---------------------------------------------------------------- five stars

void RateUSManager::OnEnable() {
    // A dialog shown again starts afresh: no stars filled, index 0 and the Not Now label, which
    // makes the second button a plain cancel.
    for (engine::Image* star : filledStars)
        if (star) star->gameObject().SetActive(false);
    mIndex = 0;
    if (CloseBtn) CloseBtn->onClick.AddListener(Guard(this, [](RateUSManager& m) { m.Close(); }));
    if (NotNowBtn) NotNowBtn->onClick.AddListener(Guard(this, [](RateUSManager& m) { m.SecondButton(); }));
    if (NotNowButtonTxt) NotNowButtonTxt->text = kNotNow;
}

void RateUSManager::OnDisable() {
    // The ids of the listeners added in OnEnable are not kept, so the buttons are cleared of all
    // listeners, including any added by other code.
    if (CloseBtn) CloseBtn->onClick.RemoveAllListeners();
    if (NotNowBtn) NotNowBtn->onClick.RemoveAllListeners();
}

void RateUSManager::onRateClicked(int index) {
    mIndex = index;
    // The index counts from 1 and the images from 0: index 3 fills images 0, 1 and 2 and empties
    // the rest. A lower star picked later therefore takes the extra ones away again.
    for (size_t i = 0; i < filledStars.size(); ++i)
        if (filledStars[i]) filledStars[i]->gameObject().SetActive(static_cast<int>(i) < index);
    // The label is also the state: SecondButton compares it with kSubmit to tell a rating from a
    // cancel.
    if (NotNowButtonTxt) NotNowButtonTxt->text = kSubmit;
}

void RateUSManager::Close() {
    gameObject().SetActive(false);
    engine::SetActive(parentObj, false);
}

// Without a label object the button can only cancel. The label and the star count are read before
// Close, so the result rests on what was chosen at the press, not on anything that closing sets
// off.
void RateUSManager::SecondButton() {
    const bool submit = NotNowButtonTxt && NotNowButtonTxt->text == kSubmit;
    const int stars = mIndex;
    Close();
    if (!submit) return;
    RatedInGame();
    // Three stars send BadRatingGiven and stop here; four open the store's review flow and then
    // send GoodRatingGiven. In both cases UserRatedInGame has already gone out.
    if (stars < 4) {
        Send("BadRatingGiven");
        return;
    }
    if (Vardenix* v = Vardenix::Instance()) v->openReviewDialogByGoogle();
    Send("GoodRatingGiven");
}

void EmptyStarModel::OnEnable() {
    // The listener's id is kept so that OnDisable takes off this one alone and leaves others on
    // the same button in place; -1 means none is registered.
    if (auto* button = GetComponent<engine::Button>())
        listener_ = button->onClick.AddListener(Guard(this, [](EmptyStarModel& s) {
            if (s.manager) s.manager->onRateClicked(s.currentIndex);
        }));
}

void EmptyStarModel::OnDisable() {
    if (auto* button = GetComponent<engine::Button>(); button && listener_ >= 0)
        button->onClick.RemoveListener(listener_);
    listener_ = -1;
}

// ---------------------------------------------------------------- one button

void RateUSManagerType2::OnEnable() {
    if (CloseBtn) CloseBtn->onClick.AddListener(Guard(this, [](RateUSManagerType2& m) { m.Close(); }));
    // Both buttons count as a cancelled rating.
    if (NotNowBtn) NotNowBtn->onClick.AddListener(Guard(this, [](RateUSManagerType2& m) { m.Close(); }));
    if (ReviewButton)
        ReviewButton->onClick.AddListener(Guard(this, [](RateUSManagerType2& m) { m.Review(); }));
}

void RateUSManagerType2::OnDisable() {
    for (engine::Button* b : {CloseBtn, NotNowBtn, ReviewButton})
        if (b) b->onClick.RemoveAllListeners();
}

void RateUSManagerType2::Close() {
    gameObject().SetActive(false);
    engine::SetActive(parentObj, false);
    Send("UserCancelledRating");
}

void RateUSManagerType2::Review() {
    RatedInGame();
    if (Vardenix* v = Vardenix::Instance()) v->openReviewDialogByGoogle();
    // Hides the objects itself instead of calling Close, which would also report the rating as
    // cancelled.
    gameObject().SetActive(false);
    engine::SetActive(parentObj, false);
}

IRONVALE_COMPONENT(RateUsOrientationManager) {
    type.Field("LandscapeDialogType1", &RateUsOrientationManager::LandscapeDialogType1)
        .Field("PortraitDialogType1", &RateUsOrientationManager::PortraitDialogType1)
        .Field("LandscapeDialogType2", &RateUsOrientationManager::LandscapeDialogType2)
        .Field("PortraitDialogType2", &RateUsOrientationManager::PortraitDialogType2);
}

IRONVALE_COMPONENT(RateUSManager) {
    type.Field("filledStars", &RateUSManager::filledStars)
        .Field("NotNowButtonTxt", &RateUSManager::NotNowButtonTxt)
        .Field("NotNowBtn", &RateUSManager::NotNowBtn)
        .Field("CloseBtn", &RateUSManager::CloseBtn)
        .Field("parentObj", &RateUSManager::parentObj);
    type.Operation("onRateClicked", &RateUSManager::onRateClicked);
}

IRONVALE_COMPONENT(EmptyStarModel) {
    type.Field("manager", &EmptyStarModel::manager).Field("currentIndex", &EmptyStarModel::currentIndex);
}

IRONVALE_COMPONENT(RateUSManagerType2) {
    type.Field("filledStars", &RateUSManagerType2::filledStars)
        .Field("NotNowBtn", &RateUSManagerType2::NotNowBtn)
        .Field("ReviewButton", &RateUSManagerType2::ReviewButton)
        .Field("CloseBtn", &RateUSManagerType2::CloseBtn)
        .Field("parentObj", &RateUSManagerType2::parentObj);
}
