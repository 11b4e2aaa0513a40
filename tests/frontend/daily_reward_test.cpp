// The daily reward of the shipped main menu: the streak by day, the claim, the double-reward video over
// the simulated networks, and restarts in the middle of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Preferences.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "frontend/menu/MainMenu.h"
#include "frontend/rewards/DailyReward.h"
#include "monetization/Vardenix.h"
#include "services/sim/script.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;
using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;

// Indexed from zero, while the button objects are named from one: index 2 pays 300 and belongs to
// "Day3". It needs one entry for each of the kDays buttons.
const std::vector<int> kDayReward{100, 200, 300, 500, 750, 1000, 1500};
constexpr int kDays = 7;
// The run's wall clock starts here.
const engine::DateTime kStart{2026, 1, 5, 12, 0, 0, 0};

class DailyRewardTest : public ShippedGame {
  protected:
    // A key that was never written reads as 0, so a fresh store counts as no claim and no streak.
    int Int(const char* key) { return E().store().GetInt(key, 0); }
    // A claim `hoursAgo` before the run starts, with the streak it left.
    void LastClaim(double hoursAgo, int streak) {
        // A negative hoursAgo gives a date after kStart; the future-claim case relies on that.
        const engine::DateTime at = kStart.AddSeconds(-hoursAgo * 3600);
        // The date is stored as six separate integers, so anything finer than a second is dropped.
        // "isFirstTime" is 1 once a claim has been made.
        const std::pair<const char*, int> keys[] = {
            {"isFirstTime", 1},        {"olddateyear", at.year},        {"olddatemonth", at.month},
            {"olddateday", at.day},    {"olddatehour", at.hour},        {"olddateminit", at.minute},
            {"olddatesec", at.second}, {"continuesDaysPlaying", streak}};
        for (const auto& [key, value] : keys) E().store().SetInt(key, value);
    }
    // Find gives null for an object that is not on show, so this serves as the visibility check
    // throughout the tests.
    bool Shows(const char* object) { return Find(object) != nullptr; }
    bool DialogOpen() { return Shows("DailyDialog"); }
    engine::Button* Day(int index) {
        // The result of Find is used unchecked, so call this, and InteractiveDays, only while the
        // day row is up.
        return Find("Day" + std::to_string(index + 1))->GetComponent<engine::Button>();
    }
    // The day buttons that take a claim.
    std::vector<int> InteractiveDays() {
        std::vector<int> days;
        for (int i = 0; i < kDays; ++i)
            if (Day(i)->interactable) days.push_back(i);
        return days;
    }
    DailyReward* Reward() { return Find("DailyReward")->GetComponent<DailyReward>(); }
    int Coins() { return Preferences::Instance().Coins(); }
    std::string MenuCoins() { return Find("Coins")->GetComponent<engine::Text>()->text; }
    size_t RewardedShows() {
        // Summed over both networks, so a test need not care which one served the video. Rewarded
        // interstitials are not counted.
        return sims().calls().count("max", "showRewardedAd") +
               sims().calls().count("admob", "showRewardedAd");
    }
    // Claims today and waits until the double-reward offer is up.
    void ClaimAndWaitForTheOffer(int day) {
        // A failed ASSERT in this helper leaves only the helper; the calling test carries on with
        // its own checks.
        ASSERT_TRUE(Click("Day" + std::to_string(day + 1)));
        // Just past the two seconds between the claim and the offer.
        RunFor(2.05);
        ASSERT_TRUE(Shows("DoublePanel"));
    }
    // The rewarded ads of both kinds never load.
    void NoFill() {
        for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
            // Both kinds must fail on both networks, since any one that loads could serve as the
            // video or its fallback.
            sims().max().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
            sims().admob().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
        }
    }
};

// ---------------------------------------------------------------- the streak

struct StreakCase {
    const char* name;
    bool claimedBefore;
    double hoursAgo;   // of the last claim
    int storedStreak;  // "continuesDaysPlaying" as the last claim left it
    int today;         // the day offered, or -1 for no dialog
    int streakAfter;   // once today is claimed
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const StreakCase& c, std::ostream* os) {
    *os << c.name;
}

// Under 24 hours nothing is due, from 24 to under 48 the streak goes on, and from 48 it starts
// over. FifthDay: 47.9 hours with streak 4 offers index 4, which pays 750 and leaves 5.
// MissedADay: 48 hours with streak 3 offers index 0 and leaves 1. A stored streak of 7 or more has
// no button left, so it also restarts at index 0.
const StreakCase kStreaks[] = {
    {"FirstDay", false, 0, 0, 0, 1},
    {"SameDay", true, 3, 1, -1, 1},
    {"AlmostADay", true, 23.9, 1, -1, 1},
    {"SecondDay", true, 24, 1, 1, 2},
    {"FifthDay", true, 47.9, 4, 4, 5},
    {"MissedADay", true, 48, 3, 0, 1},
    {"MissedAWeek", true, 24 * 7, 5, 0, 1},
    {"LastDay", true, 30, 6, 6, 7},
    {"AfterTheLastDay", true, 30, 7, 0, 1},
    {"StreakPastTheRow", true, 30, 12, 0, 1},
    // A claim dated in the future (the clock was set back) counts by its distance, as a past one.
    {"ClaimInTheFuture", true, -30, 2, 2, 3},
};

// The fixture is already a GoogleTest test class, so only the parameter interface is added to it.
class StreakTest : public DailyRewardTest, public ::testing::WithParamInterface<StreakCase> {};

// The body runs once for each row of kStreaks. The last claim must be in the store before the
// boot, because the dialog is expected to be open or absent as soon as BootToMenu returns.
TEST_P(StreakTest, OffersTodayAndAdvancesTheStreakByOne) {
    const StreakCase& c = GetParam();
    if (c.claimedBefore) LastClaim(c.hoursAgo, c.storedStreak);
    BootToMenu();
    if (c.today < 0) {
        EXPECT_FALSE(DialogOpen());
        EXPECT_TRUE(MainMenu::IsMainMenuShow) << "nothing due: the menu animates at once";
        // A visit with nothing due must leave the streak as it was, or reopening the game on the
        // same day would change it.
        EXPECT_EQ(Int("continuesDaysPlaying"), c.storedStreak);
        return;
    }
    ASSERT_TRUE(DialogOpen());
    EXPECT_FALSE(MainMenu::IsMainMenuShow) << "the intro waits for the reward's flow";
    EXPECT_EQ(Reward()->dayCount, c.today);
    EXPECT_EQ(InteractiveDays(), std::vector<int>{c.today}) << "only today's button takes the claim";
    EXPECT_TRUE(log->Contains("Daily reward day: " + std::to_string(c.today)));

    // Compared as a difference, so the check holds whatever balance the run starts with.
    const int before = Coins();
    ASSERT_TRUE(Click("Day" + std::to_string(c.today + 1)));
    EXPECT_EQ(Coins(), before + kDayReward[static_cast<size_t>(c.today)]);
    EXPECT_EQ(Int("continuesDaysPlaying"), c.streakAfter);
    EXPECT_EQ(Int("isFirstTime"), 1);
    // Read straight after the claim, before any RunFor, so the stored date can be compared down to
    // the second.
    const engine::DateTime now = E().wallClock().LocalNow();
    EXPECT_EQ((std::vector<int>{Int("olddateyear"), Int("olddatemonth"), Int("olddateday"),
                                Int("olddatehour"), Int("olddateminit"), Int("olddatesec")}),
              (std::vector<int>{now.year, now.month, now.day, now.hour, now.minute, now.second}));
}

// The lambda turns the row's name into the test's suffix, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Days, StreakTest, ::testing::ValuesIn(kStreaks),
                         [](const auto& info) { return std::string(info.param.name); });

// Seven days in a row claim every button once, the last one included, then the row starts again.
TEST_F(DailyRewardTest, AWeekInARowClaimsEveryDayThenStartsAgain) {
    // The store has to be on disk for the coins, date and streak to outlive NewProcess.
    UseStoreOnDisk();
    int expected = 0;
    // The bound is inclusive: eight visits, the last of which (7 % 7 = 0) claims the first day
    // again.
    for (int visit = 0; visit <= kDays; ++visit) {
        // Visits 25 hours apart fall inside the 24 to 48 hour window, with an hour to spare for
        // the time each run takes.
        E().fakeWallClock()->SetLocal(kStart.AddSeconds(visit * 25.0 * 3600));
        BootToMenu();
        const int day = visit % kDays;
        ASSERT_EQ(Reward()->dayCount, day) << "visit " << visit;
        ASSERT_TRUE(Click("Day" + std::to_string(day + 1)));
        // The seven days add up to 4350, and the eighth visit brings the total to 4450.
        expected += kDayReward[static_cast<size_t>(day)];
        EXPECT_EQ(Coins(), expected);
        NewProcess();
    }
    EXPECT_EQ(Int("continuesDaysPlaying"), 1);
}

// ---------------------------------------------------------------- the claim

TEST_F(DailyRewardTest, OnlyTheFirstTapOfTheDialogPays) {
    BootToMenu();
    ASSERT_TRUE(Click("Day1"));
    EXPECT_EQ(InteractiveDays(), std::vector<int>{}) << "the row takes no second claim";
    EXPECT_FALSE(Click("Day1"));
    EXPECT_FALSE(Click("Day2"));
    // Called directly, this skips the button's interactable check, so the refusal has to come from
    // GetReward itself.
    Reward()->GetReward();  // a binding on any button calls it
    // The repeat call lands one second in, while the offer is still pending.
    RunFor(1);
    Reward()->GetReward();
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Int("continuesDaysPlaying"), 1);
}

TEST_F(DailyRewardTest, TheClaimPaysAtOnceAndTheOfferFollowsTwoSecondsLater) {
    BootToMenu();
    ASSERT_TRUE(Click("Day1"));
    EXPECT_EQ(Coins(), 100);
    EXPECT_TRUE(Shows("CoinSound"));
    // The balance is already 100 here; only the text on the menu lags behind.
    EXPECT_EQ(MenuCoins(), "0") << "the menu shows the coins with the offer";
    // 1.95 and then 0.1 seconds bracket the two-second mark from both sides.
    RunFor(1.95);
    EXPECT_TRUE(Shows("DayRow"));
    EXPECT_FALSE(Shows("DoublePanel"));
    RunFor(0.1);
    EXPECT_FALSE(Shows("CoinSound"));
    EXPECT_EQ(MenuCoins(), "100");
    EXPECT_FALSE(Shows("DayRow"));
    EXPECT_TRUE(Shows("DoublePanel"));
    EXPECT_TRUE(Shows("DoubleWatch")) << "a rewarded video is ready";
    EXPECT_FALSE(MainMenu::IsMainMenuShow);
    // The close control fills in three seconds after the offer shows.
    const engine::Image* close = Find("DoubleClose")->GetComponent<engine::Image>();
    // Counted from the offer, the checks fall at about 0.15, 3.0, 3.55 and 4.1 seconds: empty,
    // empty, about half, full. The fill therefore starts after three seconds and takes about one
    // more.
    RunFor(0.1);
    EXPECT_EQ(close->fillAmount(), 0);
    RunFor(2.85);
    EXPECT_EQ(close->fillAmount(), 0);
    RunFor(0.55);
    EXPECT_NEAR(close->fillAmount(), 0.5f, 0.1f);
    RunFor(0.55);
    EXPECT_EQ(close->fillAmount(), 1);
}

// ---------------------------------------------------------------- the double reward

TEST_F(DailyRewardTest, TheVideoPaysTheDayAgainAndEndsTheFlow) {
    // 26 hours with streak 2 offers index 2, worth 300, so the claim and the video together make
    // 600.
    LastClaim(26, 2);
    BootToMenuInView();
    ClaimAndWaitForTheOffer(2);
    ASSERT_TRUE(Click("DoubleWatch"));
    EXPECT_FALSE(MainMenu::IsMainMenuShow);
    // Stops as soon as the coins arrive, so the checks below see the moment of payment, before the
    // dialog closes.
    ASSERT_TRUE(session->RunUntil([&] { return Coins() == 600; }, 10));
    EXPECT_EQ(Vardenix::Instance()->Placeholder_RV, Vardenix::Placeholders::Reward);
    EXPECT_EQ(Vardenix::Instance()->RV_subPlaceholder, "DailyReward");
    EXPECT_EQ(Int("continuesDaysPlaying"), 3) << "the double does not count as a day";
    EXPECT_TRUE(MainMenu::IsMainMenuShow);
    EXPECT_EQ(MenuCoins(), "600");
    EXPECT_TRUE(Shows("CoinSound"));
    EXPECT_FALSE(Shows("DoubleWatch"));
    EXPECT_FALSE(Click("DoubleWatch"));
    // The dialog stays up for about a second after the payment, while the coin sound lasts about
    // two.
    RunFor(1.05);
    EXPECT_FALSE(Shows("DailyDialog"));
    EXPECT_FALSE(Shows("DoublePanel"));
    EXPECT_TRUE(Shows("DaysStrip"));
    EXPECT_TRUE(Shows("CoinSound"));
    RunFor(1);
    EXPECT_FALSE(Shows("CoinSound"));
    // The control is hidden by now, so the method is called directly; the eight seconds that
    // follow give a second video time to show and pay.
    Reward()->watchRewardedToGetReward();  // nothing pays twice
    RunFor(8);
    EXPECT_EQ(Coins(), 600);
    EXPECT_EQ(RewardedShows(), 1u);
}

TEST_F(DailyRewardTest, NoVideoToShowHidesTheWatchControlAndTheCloseEndsTheFlow) {
    // Set before the boot, so that loads started while the game comes up already get no fill.
    NoFill();
    BootToMenuInView();
    ClaimAndWaitForTheOffer(0);
    EXPECT_FALSE(Shows("DoubleWatch"));
    EXPECT_TRUE(Shows("DoubleClose"));
    ASSERT_TRUE(Click("DoubleClose"));
    EXPECT_FALSE(Shows("DailyDialog"));
    EXPECT_TRUE(Shows("DaysStrip"));
    EXPECT_TRUE(MainMenu::IsMainMenuShow);
    EXPECT_EQ(Coins(), 100);
}

TEST_F(DailyRewardTest, AVideoAndItsFallbackThatFailCloseTheDialog) {
    // With both kinds failing on both networks, the rewarded video fails first and then the
    // rewarded interstitial tried in its place.
    for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
        sims().max().shows().setDefault(kind, ShowScript::FailToShow());
        sims().admob().shows().setDefault(kind, ShowScript::FailToShow());
    }
    BootToMenuInView();
    ClaimAndWaitForTheOffer(0);
    ASSERT_TRUE(Click("DoubleWatch"));
    ASSERT_TRUE(session->RunUntil([&] { return !Shows("DailyDialog"); }, 10));
    // These fields belong to the rewarded interstitial, so they show that the fallback was asked
    // for on behalf of the daily reward.
    EXPECT_EQ(Vardenix::Instance()->Placeholder_RVInter, Vardenix::Placeholders::Reward);
    EXPECT_EQ(Vardenix::Instance()->RVInter_subPlaceholder, "DailyReward");
    EXPECT_FALSE(Shows("DoublePanel"));
    EXPECT_TRUE(Shows("DaysStrip"));
    EXPECT_TRUE(MainMenu::IsMainMenuShow);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Int("continuesDaysPlaying"), 1);
}

TEST_F(DailyRewardTest, AVideoClosedBeforeItsRewardPaysNothingAgain) {
    for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
        // The script opens and closes with no reward step between, as when a player leaves early.
        sims().max().shows().setDefault(kind, ShowScript().opened(0.1).closed(2));
        sims().admob().shows().setDefault(kind, ShowScript().opened(0.1).closed(2));
    }
    BootToMenuInView();
    ClaimAndWaitForTheOffer(0);
    ASSERT_TRUE(Click("DoubleWatch"));
    // Long enough for the video and then its fallback to open and close.
    RunFor(10);
    EXPECT_EQ(Coins(), 100);
    EXPECT_FALSE(Shows("DailyDialog")) << "the interstitial fallback closed without its reward";
}

// ---------------------------------------------------------------- restarts

TEST_F(DailyRewardTest, ARestartBetweenTheClaimAndTheOfferNeitherLosesNorRepeatsTheDay) {
    UseStoreOnDisk();
    BootToMenu();
    ASSERT_TRUE(Click("Day1"));
    // A single step, far short of the two-second wait, so the claim must already be saved by the
    // time of the crash.
    Step();
    CrashProcess();
    BootToMenu();
    EXPECT_FALSE(DialogOpen()) << "today has been claimed";
    EXPECT_TRUE(MainMenu::IsMainMenuShow);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Int("continuesDaysPlaying"), 1);
    // With no dialog to wait for, the menu shows the stored total right after the boot.
    EXPECT_EQ(MenuCoins(), "100");
}

TEST_F(DailyRewardTest, ARestartRightAfterTheDoubleKeepsItOnce) {
    UseStoreOnDisk();
    BootToMenuInView();
    ClaimAndWaitForTheOffer(0);
    ASSERT_TRUE(Click("DoubleWatch"));
    // 100 for the claim and 100 for the video. The crash comes at once, before the dialog has
    // closed, so the payment cannot depend on that close to be saved.
    ASSERT_TRUE(session->RunUntil([&] { return Coins() == 200; }, 10));
    CrashProcess();
    BootToMenu();
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(Coins(), 200);
    EXPECT_EQ(Int("continuesDaysPlaying"), 1);
}

TEST_F(DailyRewardTest, ARestartDuringTheVideoKeepsTheClaimOnly) {
    UseStoreOnDisk();
    BootToMenuInView();
    ClaimAndWaitForTheOffer(0);
    ASSERT_TRUE(Click("DoubleWatch"));
    // Stops once the ad is on screen and before it has paid, so only the claim's 100 may survive.
    ASSERT_TRUE(session->RunUntil([&] { return sims().adOnScreen().has_value(); }, 5));
    CrashProcess();
    BootToMenu();
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(Coins(), 100);
}

}  // namespace
