// Level select of the shipped game: reached from the main menu, driven through its tabs and buttons, with
// the skip video served by the simulated networks.
#include "frontend/levelselect/LevelSelect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/levelselect/SkipLevel.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/Vardenix.h"
#include "services/sim/script.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;
using GameModes = GameManager::GameModes;
using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;

// Upper bound for the loops over "Level1" to "Level12". Survival shows all twelve; the other modes
// show ten, so levels 11 and 12 also serve to check that buttons are hidden.
constexpr int kButtons = 12;

// Tests reach buttons by scene object name through Find(), and treat a null result as "not shown".
// The helpers below look objects up again on each call, so no pointer is kept across a tab switch
// or a scene change.
class LevelSelectTest : public ShippedGame {
  protected:
    // Stored progress before the game starts: Survival, Team, Sniper.
    void StoreProgress(int level, int level2 = 1, int level3 = 1) {
        // Call this before Open(), so the values are in the store when the game starts. Each mode
        // has its own key, which lets a test give the modes different progress and notice if the
        // wrong one is read.
        E().store().SetInt("level", level);
        E().store().SetInt("level2", level2);
        E().store().SetInt("level3", level3);
    }
    // Starts the game, goes through the menu's Play button to scene 2 and runs one frame there. A
    // failed ASSERT inside this helper leaves the helper but not the test that called it, so later
    // failures in the same test may stem from here.
    void Open() {
        BootToMenu();
        ASSERT_TRUE(Click("PlayBtn"));
        ASSERT_TRUE(RunUntilScene(2));
        Step();
    }
    LevelSelect* Screen() { return E().FindObjectOfType<LevelSelect>(); }
    engine::GameObject* Level(int n) { return Find("Level" + std::to_string(n)); }
    // Needs a level that is shown, because the result of Level(n) is used without a null check.
    // Callers that also loop over hidden levels test Level(n) first.
    bool Open(int n) { return Level(n)->GetComponent<engine::Button>()->interactable; }
    // Both the frame and the tick must be up; a level with just one of them counts as unmarked,
    // and so does a hidden level.
    bool Marked(int n) { return Find("Frame" + std::to_string(n)) && Find("Tick" + std::to_string(n)); }
    // The skip button's level, 0 when there is none.
    int SkipButtonLevel() {
        engine::GameObject* skip = Find("UnlockNextLevel");
        if (!skip) return 0;
        // The skip button hangs under the level button it would open, so the level is read from
        // the parent's name. substr(5) drops "Level": "Level12" gives "12", which becomes 12. A
        // parent without a number in that place would make stoi throw.
        const std::string parent = skip->Parent()->name();
        return std::stoi(parent.substr(5));
    }
    // Used beside Marked(n): a count of 1 together with Marked(n) proves that the marks were taken
    // off the level that had them before.
    int MarkedCount() {
        int marked = 0;
        for (int n = 1; n <= kButtons; ++n) marked += Marked(n) ? 1 : 0;
        return marked;
    }
    // Stops plain rewarded videos on both networks and leaves rewarded interstitials alone, so the
    // fallback can still be served. Call it before Open(), so that the first loads already meet
    // this setting.
    void NoRewardedVideos() {
        sims().max().loads().setDefault(AdKind::Rewarded, LoadOutcome::NoFill(0.2));
        sims().admob().loads().setDefault(AdKind::Rewarded, LoadOutcome::NoFill(0.2));
    }
    // Reads the Survival progress through Preferences rather than the store, so tests that care
    // about what was written check the store's "level" key as well.
    int Level() { return Preferences::Instance().Level(); }
    // Goes through the recorded "show" calls of one network and adds 1 for each whose kind is
    // "rewarded". A call without a kind falls back to an empty string and adds nothing. Shows on
    // the other network are not counted.
    size_t RewardedShows() {
        size_t n = 0;
        for (const auto& call : sims().calls().calls("admob", "show"))
            n += call.args.value("kind", "") == "rewarded";
        return n;
    }
};

TEST_F(LevelSelectTest, FreshInstallOpensLevelOneWithTheSkipButtonOnLevelTwo) {
    Open();
    EXPECT_TRUE(Open(1));
    for (int n = 2; n <= kButtons; ++n) EXPECT_FALSE(Open(n)) << "level " << n;
    EXPECT_FALSE(Click("Level2")) << "a locked level takes no tap";
    // With Survival progress at 1, the skip button sits one above the highest open level: 1 + 1 =
    // 2.
    EXPECT_EQ(SkipButtonLevel(), 2);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
    EXPECT_EQ(GameManager::Instance().gameMode, GameModes::Survival);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(MarkedCount(), 1);
    EXPECT_TRUE(Find("ModeSurvival")->GetComponent<engine::Outline>()->enabled());
    for (const char* tab : {"ModeTeam", "ModeSniper", "ModeCityMode"})
        EXPECT_FALSE(Find(tab)->GetComponent<engine::Outline>()->enabled()) << tab;
    EXPECT_EQ(Find("GridScrollbar")->GetComponent<engine::Scrollbar>()->value(), 0)
        << "the grid starts at its top";
    // The fallback is 0, so this fails if the key was not written at all, not just if it holds
    // another value.
    EXPECT_EQ(E().store().GetInt("mode2", 0), 1);
    EXPECT_TRUE(log->Contains("level2: 1"));
    // Size of the Survival grid with its twelve buttons. Team's ten buttons use 1400 by 380, so
    // this value also tells which layout was applied.
    EXPECT_EQ(Find("contentAll")->GetComponent<engine::RectTransform>()->sizeDelta,
              engine::Vector2(1100, 560));
    EXPECT_EQ(Level(3)->GetComponent<LevelImageSet>()->LevelImage->name, "level_03");
}

TEST_F(LevelSelectTest, TheGridHoldsEverySurvivalLevel) {
    Open();
    // Taken before Enter(4), because Screen() searches the running scene and the level select is
    // gone once the level scene has replaced it.
    const size_t buttons = Screen()->LevelButtons.size();
    EXPECT_GE(buttons, 10u);
    Enter(4);
    // Compares the levels that exist in the level scene with the buttons on this screen. More
    // levels than buttons would leave some that no button, and so no skip, could reach.
    EXPECT_LE(LevelManager::Instance()->Levels.size(), buttons)
        << "the skip can reach the last level, no further";
}

// One row of stored progress and what the screen must show for it. The counters of the modes not
// under test often hold other numbers, such as 5, 9, 9 for Survival, so that reading the wrong
// counter gives a visibly wrong result.
struct ProgressCase {
    const char* name;
    const char* tab;  // null: stay on the opening Survival view
    int level, level2, level3;
    int shown;         // buttons visible
    int open;          // buttons 1..open interactable, the others shown locked
    int skip;          // level carrying the skip button, 0 for none
    int currentLevel;  // pre-selected
    int marked;        // level with both marks on, 0 for none
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressTest : public LevelSelectTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, LocksFollowTheStoredProgressOfTheChosenMode) {
    const ProgressCase& c = GetParam();
    StoreProgress(c.level, c.level2, c.level3);
    Open();
    // A null tab keeps the view the screen opens with, which tests the first display separately
    // from the one a tab click produces. "SurvivalTabAgain" covers the click on the mode already
    // chosen.
    if (c.tab) {
        ASSERT_TRUE(Click(c.tab));
    }
    Step();
    for (int n = 1; n <= kButtons; ++n) {
        const bool shown = Level(n) != nullptr;
        // Compares in both directions: with shown at 10, levels 1 to 10 must be found and levels
        // 11 and 12 must not.
        EXPECT_EQ(shown, n <= c.shown) << "level " << n;
        if (shown) {
            EXPECT_EQ(Open(n), n <= c.open) << "level " << n;
        }
    }
    EXPECT_EQ(SkipButtonLevel(), c.skip);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.currentLevel);
    if (c.marked) {
        EXPECT_TRUE(Marked(c.marked));
    }
    // Checked even when no mark is expected, since a marked value of 0 skips the check above and
    // the count must then be 0.
    EXPECT_EQ(MarkedCount(), c.marked ? 1 : 0);
}

// In Survival the skip level is progress plus one: 5 gives 6, 11 gives 12, and 12 gives 0 because
// nothing is left to open. Team and Sniper open as many of their ten buttons as their own counter
// says and expect no skip button. Names must stay unique and alphanumeric, as GoogleTest builds
// test names from them.
INSTANTIATE_TEST_SUITE_P(
    ModesAndProgress, ProgressTest,
    ::testing::Values(ProgressCase{"SurvivalFresh", nullptr, 1, 1, 1, 12, 1, 2, 1, 1},
                      ProgressCase{"SurvivalMidway", nullptr, 5, 9, 9, 12, 5, 6, 5, 5},
                      ProgressCase{"SurvivalElevenOpen", nullptr, 11, 1, 1, 12, 11, 12, 11, 11},
                      ProgressCase{"SurvivalAllOpenHasNoSkip", nullptr, 12, 1, 1, 12, 12, 0, 12, 12},
                      ProgressCase{"SurvivalTabAgain", "ModeSurvival", 3, 1, 1, 12, 3, 4, 3, 3},
                      ProgressCase{"TeamFresh", "ModeTeam", 7, 1, 1, 10, 1, 0, 1, 1},
                      ProgressCase{"TeamMidway", "ModeTeam", 1, 4, 9, 10, 4, 0, 4, 4},
                      ProgressCase{"TeamAllOpen", "ModeTeam", 1, 10, 1, 10, 10, 0, 10, 10},
                      ProgressCase{"SniperFresh", "ModeSniper", 7, 7, 1, 10, 1, 0, 1, 1},
                      ProgressCase{"SniperMidway", "ModeSniper", 1, 1, 7, 10, 7, 0, 7, 7},
                      ProgressCase{"SniperAllOpen", "ModeSniper", 1, 1, 10, 10, 10, 0, 10, 10},
                      // City mode keeps the locks and the pre-selection Survival left; showing the ten
                      // buttons takes the ticks off.
                      ProgressCase{"CityModeAfterSurvival", "ModeCityMode", 4, 9, 9, 10, 4, 0, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectTest, TeamLogsEachButtonsLockAndTabsSwitchTheGrid) {
    StoreProgress(3, 4, 2);
    Open();
    // Drops what start-up and the first Survival display logged, so that the counts below cover
    // the Team click alone.
    log->Clear();
    ASSERT_TRUE(Click("ModeTeam"));
    // Team progress is 4 of ten buttons, so the lines split into 4 for the open ones and 6 for the
    // locked ones. Together they show that each of the ten was handled once.
    EXPECT_EQ(log->Count("in else"), 4u);
    EXPECT_EQ(log->Count("here"), 6u);
    EXPECT_EQ(GameManager::Instance().gameMode, GameModes::Team);
    EXPECT_TRUE(Find("ModeTeam")->GetComponent<engine::Outline>()->enabled());
    EXPECT_FALSE(Find("ModeSurvival")->GetComponent<engine::Outline>()->enabled());
    EXPECT_EQ(Find("contentAll")->GetComponent<engine::RectTransform>()->sizeDelta,
              engine::Vector2(1400, 380));
    Step();
    EXPECT_EQ(Find("UnlockNextLevel"), nullptr) << "only Survival has a skip button";

    ASSERT_TRUE(Click("ModeSurvival"));
    Step();
    EXPECT_TRUE(Level(12)) << "Survival shows every button again";
    // Survival was stored at 3, so the skip button returns to level 4. The visit to Team, stored
    // at 4, must not leak into it, which would put the button on 5.
    EXPECT_EQ(SkipButtonLevel(), 4);
    EXPECT_EQ(Find("contentAll")->GetComponent<engine::RectTransform>()->sizeDelta,
              engine::Vector2(1100, 560));
}

// One direct press and the selection it must leave behind. When the press is refused, expected is
// the level that was selected before it.
struct PressCase {
    const char* name;
    const char* tab;
    int pressed;
    int expected;  // CurrentLevel afterwards
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class PressTest : public LevelSelectTest, public ::testing::WithParamInterface<PressCase> {};

// Stored progress: Survival 5, Team 3, Sniper 6. A press selects only a level the mode has opened; in
// City mode, which records nothing, any level of the grid.
TEST_P(PressTest, SelectsOnlyALevelTheModeHasOpened) {
    const PressCase& c = GetParam();
    StoreProgress(5, 3, 6);
    Open();
    ASSERT_TRUE(Click(c.tab));
    // Called directly instead of through Click(), because a locked button takes no tap and the
    // method's own check would never be reached.
    Screen()->ButtonPressed(c.pressed);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.expected);
    // The log carries the level selected after the press, not the one asked for: pressing 6 in
    // Survival with 5 open must log 5.
    EXPECT_TRUE(log->Contains("level pressed: " + std::to_string(c.expected)));
}

// Refused presses keep the pre-selected level, which equals the mode's progress: Team 4 gives 3,
// Sniper 7 gives 6. City mode keeps the 5 that Survival left, so pressing 11, above its ten
// buttons, or 0, below the first, still gives 5.
INSTANTIATE_TEST_SUITE_P(Presses, PressTest,
                         ::testing::Values(PressCase{"SurvivalOpen", "ModeSurvival", 2, 2},
                                           PressCase{"SurvivalHighestOpen", "ModeSurvival", 5, 5},
                                           PressCase{"SurvivalLocked", "ModeSurvival", 6, 5},
                                           PressCase{"TeamOpen", "ModeTeam", 1, 1},
                                           PressCase{"TeamLocked", "ModeTeam", 4, 3},
                                           PressCase{"SniperOpen", "ModeSniper", 6, 6},
                                           PressCase{"SniperLocked", "ModeSniper", 7, 6},
                                           PressCase{"CityModeAnyShownLevel", "ModeCityMode", 3, 3},
                                           PressCase{"CityModeLastShownLevel", "ModeCityMode", 10, 10},
                                           PressCase{"CityModePastTheGrid", "ModeCityMode", 11, 5},
                                           PressCase{"CityModeZero", "ModeCityMode", 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectTest, CityModePlaysThePressedLevel) {
    StoreProgress(6);
    Open();
    ASSERT_TRUE(Click("ModeCityMode"));
    ASSERT_TRUE(Click("Level3"));
    // Survival had marked level 6 when the screen opened. The mark must now be on 3, and the count
    // of 1 shows that it is on no other level.
    EXPECT_TRUE(Marked(3));
    EXPECT_EQ(MarkedCount(), 1);
    ASSERT_TRUE(Click("PlayBtn"));
    EXPECT_TRUE(log->Contains("level select: 3"));
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
    EXPECT_EQ(GameManager::Instance().gameMode, GameModes::CityMode);
}

TEST_F(LevelSelectTest, UnlockedGridStillSelectsOnlyOpenedLevels) {
    StoreProgress(2);
    Open();
    Screen()->Locked = false;
    // Changing the field alone is not relied on here; LevelStatus() is called by hand to put the
    // new lock setting onto the buttons.
    Screen()->LevelStatus();
    Step();
    for (int n = 1; n <= kButtons; ++n) EXPECT_TRUE(Open(n)) << "level " << n;
    EXPECT_EQ(Find("UnlockNextLevel"), nullptr);
    // Level 7 takes the tap because the grid is unlocked, but stored progress is 2, so
    // CurrentLevel stays 2 while the marks move to 7. Selection and marks are separate state and
    // may differ.
    ASSERT_TRUE(Click("Level7"));
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    EXPECT_TRUE(Marked(7)) << "the marks follow the tap";
}

// ---------------------------------------------------------------- the skip video

TEST_F(LevelSelectTest, EachCompletedVideoOpensOneLevelAndMovesTheSkipButtonUp) {
    Open();
    // First pass: level 1 becomes 2 and the skip button moves to 3. Second pass: 2 becomes 3 and
    // the button moves to 4. Each pass starts from the state the one before it left.
    for (int expected = 2; expected <= 3; ++expected) {
        RunFor(1);  // the next video has loaded
        ASSERT_TRUE(Click("UnlockNextLevel"));
        ASSERT_TRUE(session->RunUntil([&] { return Level() == expected; }, 20)) << "video " << expected - 1;
        Step();
        EXPECT_EQ(SkipButtonLevel(), expected + 1);
        EXPECT_TRUE(Open(expected));
        EXPECT_FALSE(Open(expected + 1));
        EXPECT_EQ(GameManager::Instance().CurrentLevel, expected) << "the new level is pre-selected";
        EXPECT_TRUE(Marked(expected));
        EXPECT_EQ(MarkedCount(), 1);
    }
    Vardenix* v = Vardenix::Instance();
    EXPECT_EQ(v->Placeholder_RV, Vardenix::Placeholders::SkipLevel);
    EXPECT_EQ(v->RV_subPlaceholder, "skiplevel");
    RunFor(1);
    ASSERT_TRUE(Click("UnlockNextLevel"));
    ASSERT_TRUE(Click("UnlockNextLevel")) << "a second tap while the video is asked for asks nothing more";
    ASSERT_TRUE(session->RunUntil([&] { return Level() == 4; }, 20));
    // Level 4 has already been reached, so this extra time is for the second tap: had it asked for
    // another video, that one could pay now and raise the level to 5.
    RunFor(10);
    // Two videos from the loop and one from the double tap.
    EXPECT_EQ(RewardedShows(), 3u);
    EXPECT_EQ(Level(), 4) << "three videos, three levels";
    EXPECT_EQ(E().store().GetInt("level", 0), 4);

    // The paid videos leave nothing pending; a video reported complete pays once.
    Screen()->RewardedVideoSkip();
    // Both skip callbacks run with no completed video waiting, one for each ad format, and the
    // level must stay at 4.
    Screen()->RewardedInterstatiaSkip();
    EXPECT_EQ(Level(), 4);
    // One completion followed by two skips: the first skip uses up the pending reward and takes
    // level 4 to 5, the second finds nothing pending and changes nothing.
    Screen()->RewardedVideoComplete();
    Screen()->RewardedVideoSkip();
    Screen()->RewardedVideoSkip();
    EXPECT_EQ(Level(), 5);
    Step();
    EXPECT_EQ(SkipButtonLevel(), 6);
}

TEST_F(LevelSelectTest, SkipNeverOpensPastTheLastLevel) {
    // Survival is one below its last level, while Team and Sniper are already at theirs, so a
    // single video brings all three to their limits.
    StoreProgress(11, 10, 10);
    Open();
    ASSERT_EQ(SkipButtonLevel(), 12);
    ASSERT_TRUE(Click("UnlockNextLevel"));
    ASSERT_TRUE(session->RunUntil([&] { return Level() == 12; }, 20));
    Step();
    EXPECT_EQ(Find("UnlockNextLevel"), nullptr);
    // Reports further rewards in both formats with level 12 already open. Without an upper limit
    // the stored progress would run to 13 and beyond, past the last button.
    Screen()->RewardedInterstatialComplete();
    Screen()->RewardedVideoComplete();
    Screen()->RewardedVideoSkip();
    EXPECT_EQ(Level(), 12);
    ASSERT_TRUE(Click("ModeTeam"));
    // The chosen mode is switched before each repeat, so that Team's and Sniper's own limits of 10
    // are tested as well.
    Screen()->RewardedInterstatialComplete();
    EXPECT_EQ(Preferences::Instance().Level2(), 10);
    ASSERT_TRUE(Click("ModeSniper"));
    Screen()->RewardedInterstatialComplete();
    EXPECT_EQ(Preferences::Instance().Level3(), 10);
}

// What both rewarded formats do in a case where no reward is earned.
struct FailedVideoCase {
    const char* name;
    bool noFill;                     // nothing loads
    // Read only when noFill is false, and then it must hold a value, because NoReward()
    // dereferences it without checking.
    std::optional<ShowScript> show;  // otherwise: how a show goes
};

void PrintTo(const FailedVideoCase& c, std::ostream* os) {
    *os << c.name;
}

// Sets the same outcome for both ad formats on both networks. If one combination were left out,
// the fallback could still find an ad there and pay the reward.
void NoReward(services::sim::SimulatedServices& s, const FailedVideoCase& c) {
    for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
        if (c.noFill) {
            s.max().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
            s.admob().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
        } else {
            s.max().shows().setDefault(kind, *c.show);
            s.admob().shows().setDefault(kind, *c.show);
        }
    }
}

// The in-level test below takes element 0 and relies on it being the case in which nothing loads,
// so keep that entry first.
const FailedVideoCase kNoReward[] = {
    {"NoAdOnEitherNetwork", true, std::nullopt},
    {"ClosedBeforeTheReward", false, ShowScript().opened(0.1).closed(2)},
    {"FailsToShow", false, ShowScript::FailToShow()},
};

class FailedVideoTest : public LevelSelectTest, public ::testing::WithParamInterface<FailedVideoCase> {};

TEST_P(FailedVideoTest, LeavesTheLevelLocked) {
    NoReward(sims(), GetParam());
    Open();
    RunFor(2);  // the networks' first loads answer
    ASSERT_TRUE(Click("UnlockNextLevel"));
    // Nothing is expected to change, so there is no condition to wait for; a fixed time gives the
    // video and its fallback the chance to run their course.
    RunFor(15);
    EXPECT_EQ(Level(), 1);
    // The fallback of 1 accepts both a key that was never written and one that still holds the
    // starting level.
    EXPECT_EQ(E().store().GetInt("level", 1), 1);
    EXPECT_EQ(SkipButtonLevel(), 2);
    EXPECT_EQ(Active(), 2);
}

INSTANTIATE_TEST_SUITE_P(Videos, FailedVideoTest, ::testing::ValuesIn(kNoReward),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectTest, NoVideoFallsBackToARewardedInterstitialThatPaysTheSkip) {
    NoRewardedVideos();
    Open();
    RunFor(2);
    ASSERT_TRUE(Click("UnlockNextLevel"));
    ASSERT_TRUE(session->RunUntil([&] { return Level() == 2; }, 20));
    Vardenix* v = Vardenix::Instance();
    // The placeholder of the rewarded interstitial is set, which shows that the skip was asked for
    // through the fallback format and not just through the plain video.
    EXPECT_EQ(v->Placeholder_RVInter, Vardenix::Placeholders::SkipLevel);
    EXPECT_EQ(v->RVInter_subPlaceholder, "skiplevel");
    RunFor(5);
    EXPECT_EQ(Level(), 2) << "one ad, one level";
}

// ---------------------------------------------------------------- leaving

TEST_F(LevelSelectTest, PlayAsksForTheInterstitialAndLoadsCharacterSelectionBehindTheBar) {
    E().store().SetInt("SDKsessionNumber", 1);
    // Four levels are open, which pre-selects 4. Choosing 2 afterwards makes sure that the tapped
    // level, and not the default, is what gets carried into the next scene.
    StoreProgress(4);
    Open();
    ASSERT_TRUE(Click("Level2"));
    ASSERT_TRUE(Click("PlayBtn"));
    ASSERT_TRUE(Click("PlayBtn")) << "a second tap is taken and ignored";
    auto* fill = Find("FillBar")->GetComponent<engine::Image>();
    EXPECT_TRUE(log->Contains("level select: 2"));
    // The count, unlike the Contains check, would catch the second tap starting the level again.
    EXPECT_EQ(log->Count("level select: 2"), 1u);
    EXPECT_EQ(GameManager::Instance().SessionStatus, 1);
    Vardenix* v = Vardenix::Instance();
    EXPECT_EQ(v->Placeholder_Inter, Vardenix::Placeholders::Selection);
    EXPECT_EQ(v->Inter_subPlaceholder, "PlayLevel");
    EXPECT_EQ(v->Placeholder_BigBanner, Vardenix::Placeholders::Selection) << "the loading overlay's banner";
    float lastFill = 0;
    // The time limit ends the loop if the load never finishes, and the ASSERT after it then
    // reports the failure instead of the test hanging.
    while (Active() == 2 && session->seconds() < 60) {
        Step();
        // A step can change the scene, and the image belongs to scene 2, so the scene is checked
        // again before the pointer is used.
        if (Active() == 2) lastFill = fill->fillAmount();
    }
    ASSERT_EQ(Active(), 5);
    EXPECT_GT(lastFill, 0.5f) << "the bar follows the load";
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
}

TEST_F(LevelSelectTest, BackButtonAndTheAndroidBackKeyReturnToTheMenu) {
    Open();
    ASSERT_TRUE(Click("BackBtn"));
    ASSERT_TRUE(RunUntilScene(1, 1));

    Enter(2);
    E().input().SetKey("Escape", true);
    ASSERT_TRUE(RunUntilScene(1, 1));
    // Released before the next part, so that the later SetKey is a new press and not a key still
    // held from the menu.
    E().input().SetKey("Escape", false);

    E().application().platform(engine::RuntimePlatform::Editor);
    Enter(2);
    E().input().SetKey("Escape", true);
    // Time for a scene change that must not happen; the key is still down throughout.
    RunFor(0.5);
    EXPECT_EQ(Active(), 2) << "the back key is Android's";
}

TEST_F(LevelSelectTest, PageArrowsStayWithinTenAndTheCursorIsFree) {
    Open();
    // The cursor is hidden and locked first, so the checks after one frame prove that the screen
    // itself frees it.
    E().device().cursorVisible(false);
    E().device().cursorLock(engine::CursorLockMode::Locked);
    Step();
    EXPECT_TRUE(E().device().cursorVisible());
    EXPECT_EQ(E().device().cursorLock(), engine::CursorLockMode::None);
    ASSERT_TRUE(Click("LeftBtn"));
    EXPECT_EQ(Screen()->currentLevel, 1);
    // From page 1, nine clicks reach 10 and the other three must have no effect. The single left
    // click afterwards has to give 9, which shows that the surplus clicks were not stored up.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(Click("RightBtn"));
    EXPECT_EQ(Screen()->currentLevel, 10);
    ASSERT_TRUE(Click("LeftBtn"));
    EXPECT_EQ(Screen()->currentLevel, 9);
    Screen()->interAdClosed();
    EXPECT_TRUE(log->Contains("Vardenix:  : InterAdf has been Cloased.........."));
    ASSERT_TRUE(Click("QuitBtn"));
    EXPECT_TRUE(E().quitRequested());
}

// ---------------------------------------------------------------- the in-level skip button

class InLevelSkipTest : public ShippedGame {
  protected:
    // Builds the button in a running Survival level without going through the selection screens.
    // Mode, level and session status are set before Enter(4), so the level scene starts with them
    // in place. The engine's object owns the returned component; the tests just borrow it.
    SkipLevel* PlaceSkipButton() {
        auto& gm = GameManager::Instance();
        gm.gameMode = GameModes::Survival;
        gm.CurrentLevel = 3;
        gm.SessionStatus = 1;
        Enter(4);
        engine::GameObject* button = E().CreateGameObject("SkipLevelBtn");
        return button->AddComponent<SkipLevel>();
    }
};

TEST_F(InLevelSkipTest, ACompletedVideoWinsTheLevelAndHidesTheButton) {
    BootToMenu();
    SkipLevel* skip = PlaceSkipButton();
    RunFor(2);
    // Rules out that the level ended by itself during the two seconds above, which would make the
    // later checks pass without the video.
    ASSERT_FALSE(LevelManager::Instance()->outcomeDecided());
    skip->WatchRewardedVideo();
    EXPECT_EQ(Vardenix::Instance()->Placeholder_RV, Vardenix::Placeholders::SkipLevel);
    ASSERT_FALSE(LevelManager::Instance()->outcomeDecided()) << "nothing before the video has paid";
    ASSERT_TRUE(session->RunUntil([&] { return LevelManager::Instance()->outcomeDecided(); }, 20));
    RunFor(3);
    EXPECT_TRUE(log->Contains("GamePlay_LevelComplete_Survival"));
    // The button is deactivated rather than destroyed, so the borrowed pointer can still be asked
    // for its state.
    EXPECT_FALSE(skip->gameObject().activeSelf());
}

TEST_F(InLevelSkipTest, NoVideoLeavesTheLevelRunning) {
    // Comes before the start-up, so the very first ad requests already find nothing.
    NoReward(sims(), kNoReward[0]);
    BootToMenu();
    SkipLevel* skip = PlaceSkipButton();
    RunFor(2);
    skip->WatchRewardedVideo();
    RunFor(10);
    EXPECT_FALSE(LevelManager::Instance()->outcomeDecided());
    EXPECT_TRUE(skip->gameObject().activeSelf());
}

}  // namespace
