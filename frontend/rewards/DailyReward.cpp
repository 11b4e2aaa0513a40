/*
 * Decides on Start whether a daily reward is due by comparing the stored date of the last payment
 * with the local clock, then drives the dialog from claim to close. Start sets dayCount and opens
 * the dialog; GetReward pays that day's coins, and AfterClaim swaps the day row for the reward
 * panel. From there a rewarded video pays the same amount again, or NoThanks ends the flow. The
 * streak, the date and the first-claim flag live in the store, while claimed_, videoRequested_ and
 * doubled_ guard against repeated taps and answers. Each way out sets MainMenu::IsMainMenuShow.
 */
#include "frontend/rewards/DailyReward.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Preferences.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/glue/RewardedChain.h"
#include "frontend/menu/MainMenu.h"
#include "monetization/Vardenix.h"

namespace {

constexpr const char* kFirstTime = "isFirstTime";
constexpr const char* kStreak = "continuesDaysPlaying";
constexpr const char* kYear = "olddateyear";
constexpr const char* kMonth = "olddatemonth";
constexpr const char* kDay = "olddateday";
constexpr const char* kHour = "olddatehour";
constexpr const char* kMinute = "olddateminit";
constexpr const char* kSecond = "olddatesec";
constexpr double kSecondsPerDay = 24 * 60 * 60;

void UpdateMenuCoins() {
    if (MainMenu* menu = MainMenu::Instance()) menu->UpdateCoins();
}

}  // namespace

void DailyReward::Start() {
    auto& store = engine().store();
    // The flag is written by the first claim. Until then there is no date to compare, so the
    // dialog opens at the dayCount the scene gave.
    if (store.GetInt(kFirstTime, 0) != 1) {
        OpenDialog();
        return;
    }
    const engine::DateTime last{store.GetInt(kYear, 0),
                                store.GetInt(kMonth, 0),
                                store.GetInt(kDay, 0),
                                store.GetInt(kHour, 0),
                                store.GetInt(kMinute, 0),
                                store.GetInt(kSecond, 0),
                                0};
    engine::DateTime now = engine().wallClock().LocalNow();
    now.millisecond = 0;  // the claim time is kept to the second
    // Whole 24-hour spans count, not calendar days: 23 hours after a claim gives 0 and nothing is
    // due, 30 hours gives 1 and continues the streak, 48 hours gives 2 and breaks it. The absolute
    // value treats a clock behind the stored date by its distance too.
    const double days = std::floor(std::abs(now.SecondsSince(last)) / kSecondsPerDay);
    if (days < 1) {
        MainMenu::IsMainMenuShow = true;
        return;
    }
    if (days >= 2) {
        // The streak is broken: it starts again at the scene's day.
        store.SetInt(kStreak, 0);
        // The stored streak must be 0 before the dialog opens, because GetReward adds one to the
        // stored value, not to dayCount.
        store.Save();
        OpenDialog();
        return;
    }
    const int32_t streak = StoredStreak();
    // A finished or out-of-range streak is written back for the same reason: with 7 buttons a
    // stored 7 becomes 0 here, so the claim stores 1 instead of 8.
    if (streak != store.GetInt(kStreak, 0)) {
        store.SetInt(kStreak, streak);
        store.Save();
    }
    dayCount = streak;
    OpenDialog();
}

int32_t DailyReward::StoredStreak() const {
    const auto buttons = static_cast<int32_t>(DaysButton.size());
    // With 7 buttons, 3 stays 3, -2 becomes 0, and both 7 and 9 end as 0. An empty row gives 0 as
    // well.
    const int32_t stored = std::clamp(engine().store().GetInt(kStreak, 0), 0, buttons);
    // Every day of the row has been claimed: a new round starts at the first.
    return stored == buttons ? 0 : stored;
}

void DailyReward::OpenDialog() {
    const auto buttons = static_cast<int32_t>(DaysButton.size());
    // Without buttons the clamp is skipped, since its upper bound would be -1, below the lower
    // one. With 7 buttons a dayCount of 7 is pulled back to 6.
    if (buttons > 0 && (dayCount < 0 || dayCount >= buttons)) {
        engine::Log::Warning("DailyReward: day " + std::to_string(dayCount) + " has no button");
        dayCount = std::clamp(dayCount, 0, buttons - 1);
    }
    engine::Log::Debug("Daily reward day: " + std::to_string(dayCount));
    engine::SetActive(DailyRewardDilog, true);
    // Only today's button takes the claim; the days before are shown as done.
    for (size_t i = 0; i < DaysButton.size(); ++i)
        if (DaysButton[i]) DaysButton[i]->interactable = static_cast<int32_t>(i) == dayCount;
}

int32_t DailyReward::TodaysCoins() const {
    // DayReward may be shorter than DaysButton. Such a day pays 0, but Pay still goes through the
    // coins setter and so still saves the claim.
    if (dayCount < 0 || dayCount >= static_cast<int32_t>(DayReward.size())) {
        engine::Log::Warning("DailyReward: no reward for day " + std::to_string(dayCount));
        return 0;
    }
    return DayReward[static_cast<size_t>(dayCount)];
}

void DailyReward::WriteClaimTime(const engine::DateTime& now) {
    auto& store = engine().store();
    store.SetInt(kYear, now.year);
    store.SetInt(kMonth, now.month);
    store.SetInt(kDay, now.day);
    store.SetInt(kHour, now.hour);
    store.SetInt(kMinute, now.minute);
    store.SetInt(kSecond, now.second);
}

void DailyReward::Pay() {
    // The coins setter saves the whole store, so the date written first is durable together with the
    // coins: a restart can neither pay the day again nor lose it.
    WriteClaimTime(engine().wallClock().LocalNow());
    // The double comes through here too, so it moves the stored date forward and the next 24 hours
    // count from the second payment.
    auto& prefs = Preferences::Instance();
    prefs.Coins(prefs.Coins() + TodaysCoins());
}

void DailyReward::GetReward() {
    if (claimed_) return;
    // Set before anything is paid, so a second tap finds the claim taken. It also opens the way
    // for the video in watchRewardedToGetReward.
    claimed_ = true;
    for (engine::Button* b : DaysButton)
        if (b) b->interactable = false;
    auto& store = engine().store();
    store.SetInt(kFirstTime, 1);
    // The new streak is the index of the next day's button: claiming day index 3 stores 4. This
    // and the flag above must be written before Pay, whose save makes them durable with the coins.
    store.SetInt(kStreak, store.GetInt(kStreak, 0) + 1);
    Pay();
    engine::SetActive(sound, true);
    StartCoroutine(AfterClaim());
}

engine::Routine DailyReward::AfterClaim() {
    co_await engine::WaitForSeconds(2);
    engine::SetActive(sound, false);
    UpdateMenuCoins();
    if (engine::Transform* row = DailyRewardDilog ? DailyRewardDilog->transform().GetChild(0) : nullptr)
        row->gameObject().SetActive(false);
    engine::SetActive(rewardPanel, true);
}

void DailyReward::watchRewardedToGetReward() {
    // Once per claim, and one request at a time.
    if (!claimed_ || doubled_ || videoRequested_) return;
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "DailyReward",
                             Guard(this,
                                   [](DailyReward& d) {
                                       d.videoRequested_ = false;
                                       if (d.doubled_) return;
                                       // Marked before paying, so another reward answer stops at
                                       // the check above and NoThanks leaves the closing to
                                       // AfterDouble.
                                       d.doubled_ = true;
                                       engine::SetActive(d.sound, true);
                                       MainMenu::IsMainMenuShow = true;
                                       engine::SetActive(d.watchVideoBtn, false);
                                       d.Pay();
                                       UpdateMenuCoins();
                                       d.StartCoroutine(d.AfterDouble());
                                   }),
                             Guard(this, [](DailyReward& d) {
                                 d.videoRequested_ = false;
                                 // A video that brings no reward ends the flow just as declining
                                 // does; the first payment is kept.
                                 d.EndWithoutDouble();
                             }));
}

engine::Routine DailyReward::AfterDouble() {
    co_await engine::WaitForSeconds(1);
    engine::SetActive(rewardPanel, false);
    engine::SetActive(DaysPanel, true);
    engine::SetActive(DailyRewardDilog, false);
    co_await engine::WaitForSeconds(1);
    engine::SetActive(sound, false);
}

void DailyReward::NoThanks() {
    if (doubled_) return;
    EndWithoutDouble();
}

void DailyReward::EndWithoutDouble() {
    engine::SetActive(DailyRewardDilog, false);
    engine::SetActive(rewardPanel, false);
    engine::SetActive(DaysPanel, true);
    MainMenu::IsMainMenuShow = true;
}

// The three guard flags are not registered, so they start false with each new component.
IRONVALE_COMPONENT(DailyReward) {
    type.Field("DailyRewardDilog", &DailyReward::DailyRewardDilog)
        .Field("DaysButton", &DailyReward::DaysButton)
        .Field("dayCount", &DailyReward::dayCount)
        .Field("DayReward", &DailyReward::DayReward)
        .Field("rewardPanel", &DailyReward::rewardPanel)
        .Field("watchVideoBtn", &DailyReward::watchVideoBtn)
        .Field("DaysPanel", &DailyReward::DaysPanel)
        .Field("sound", &DailyReward::sound);
    type.Operation("GetReward", &DailyReward::GetReward)
        .Operation("watchRewardedToGetReward", &DailyReward::watchRewardedToGetReward)
        .Operation("NoThanks", &DailyReward::NoThanks);
}
