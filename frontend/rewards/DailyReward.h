#pragma once
// The daily login reward on the main menu: one day button per day of a streak of consecutive days. The
// claim pays the day's coins at once; then a rewarded video may pay them a second time. The menu's intro
// animations wait until this flow has ended (or nothing was due).
#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace engine {
class Button;
class GameObject;
struct DateTime;
}  // namespace engine

class DailyReward : public engine::Component {
  public:
    // Child 0 is the row of day buttons.
    engine::GameObject* DailyRewardDilog = nullptr;
    std::vector<engine::Button*> DaysButton;
    // 0-based index of today's reward; the scene gives the index a new streak starts at.
    int32_t dayCount = 0;
    std::vector<int32_t> DayReward;
    engine::GameObject* rewardPanel = nullptr;
    engine::GameObject* watchVideoBtn = nullptr;
    engine::GameObject* DaysPanel = nullptr;
    engine::GameObject* sound = nullptr;

    // Claims today's reward; only the first tap of a dialog pays.
    void GetReward();
    // Asks for the video that pays today's coins again.
    void watchRewardedToGetReward();
    // Turns the second payment down and closes the dialog.
    void NoThanks();

  protected:
    void Start() override;

  private:
    // The stored streak as an index into the day buttons: clamped to their number, and back to the first
    // day once every button has been claimed.
    int32_t StoredStreak() const;
    void OpenDialog();
    // Pays today's coins (the claim or its double), saved together with the claim's date.
    void Pay();
    void WriteClaimTime(const engine::DateTime& now);
    // Closes the dialog and lets the menu animate: the flow is over without the second payment.
    void EndWithoutDouble();
    int32_t TodaysCoins() const;
    engine::Routine AfterClaim();
    engine::Routine AfterDouble();

    bool claimed_ = false;
    bool videoRequested_ = false;  // the double-reward video has not been answered yet
    bool doubled_ = false;
};
