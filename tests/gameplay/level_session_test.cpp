/*
 * A test normally calls Enter to choose mode and level, then Build, which registers the scenes,
 * makes sure the facade exists, loads the gameplay scene and steps once so that the level starts.
 * The scene builder reads setups_ on each load, so a reload through NextLevel gets the same
 * levels. Tests then call LevelManager directly and let game time pass, because panels and scene
 * changes come some seconds after their cause. Outcomes are checked in the HUD, GameManager, the
 * stored preferences and the recorded event names.
 */
#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/ui.h"
#include "frontend/selection/BusSelection.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "tests/harness/harness.h"

namespace {

using GameModes = GameManager::GameModes;

// A gameplay scene built in code: a LevelManager with `count` levels, the HUD texts and panels the
// session writes, and the facade so that its events can be read.
class LevelSession : public testing_harness::EngineFixture {
  protected:
    // The order of the fields matters, as tests fill them by position: {true, 60, 1} is a timed
    // level of 60 seconds with one objective. An empty {} is an untimed level with one objective.
    struct LevelSetup {
        bool timed = false;
        float time = 0;
        int objective = 1;
        bool cutscene = false;
        float cutsceneTime = 0;
    };

    // The sender captures this fixture and is set before any facade is created, so events from the
    // first level start onwards are recorded.
    void SetUp() override {
        EngineFixture::SetUp();
        FirebaseManager::Instance().SetEventSender(
            [this](const std::string& n, const std::vector<AnalyticsParam>&) { events.push_back(n); });
    }

    void Build(std::vector<LevelSetup> setups, int buildIndex = 4) {
        setups_ = std::move(setups);
        E().scenes().Register(buildIndex, "GamePlay", [this](engine::Engine& e) { BuildScene(e); });
        // An empty scene at index 1 gives MainMenu something to load without bringing in the real
        // menu.
        E().scenes().Register(1, "baked scene mainmenu", [](engine::Engine&) {});
        // The facade is created before the gameplay scene loads and is looked up first, so a
        // further Build in the same test does not add a second one.
        if (!E().FindObjectOfType<Vardenix>()) {
            auto* v = Make("Vardenix");
            v->AddComponent<MainThreadDispatcher>();
            v->AddComponent<Vardenix>()->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
            FirebaseManager::Instance()._FirebaseOkToUse = true;
        }
        E().scenes().LoadImmediately(buildIndex);
        Step();  // level start
    }

    // The builder runs on every load and overwrites manager and timer, so pointers saved from
    // before a reload must not be used after it.
    void BuildScene(engine::Engine& e) {
        auto* root = e.CreateGameObject("LevelManager");
        auto* hud = e.CreateGameObject("HUD");
        auto* timerText = e.CreateGameObject("Timer_txt", hud)->AddComponent<engine::Text>();
        auto* killText = e.CreateGameObject("kills", hud)->AddComponent<engine::Text>();
        auto* complete = e.CreateGameObject("LevelComplete", hud);
        auto* final = e.CreateGameObject("FinalComplete", hud);
        auto* failed = e.CreateGameObject("LevelFailed", hud);
        auto* countdown = e.CreateGameObject("CountDown", hud);
        for (auto* p : {complete, final, failed, countdown}) p->SetActive(false);
        auto* fx = e.CreateGameObject("FX")->AddComponent<engine::AudioSource>();
        auto* levelsParent = e.CreateGameObject("Levels");
        auto* m = root->AddComponent<LevelManager>();
        for (size_t i = 0; i < setups_.size(); ++i) {
            auto* lv = e.CreateGameObject("Level" + std::to_string(i + 1), levelsParent);
            lv->SetActive(false);
            auto* spawn = e.CreateGameObject("Spawn", lv);
            // Each spawn point gets its own x, 0 for level 1 and 1 for level 2, so the player's
            // position can tell which level was started.
            spawn->transform().position({float(i), 0, 0});
            auto* c = lv->AddComponent<LevelController>();
            c->SpawnPoint = &spawn->transform();
            c->isTimeBased = setups_[i].timed;
            c->LevelTime = setups_[i].time;
            c->Objective = setups_[i].objective;
            c->StartCutscene = setups_[i].cutscene;
            c->StartCutsceneTime = setups_[i].cutsceneTime;
            m->Levels.push_back(c);
        }
        // This is the scene's own mode. A mode chosen through Enter takes its place, which is why
        // the Team and Sniper cases can use the same builder.
        m->ModeOfGame = GameModes::Survival;
        m->Game_Elements.Timer_txt = timerText;
        m->Game_Elements.LevelComplete = complete;
        m->Game_Elements.FinalComplete = final;
        m->Game_Elements.LevelFailed = failed;
        m->SFX_Elements.CoundDownSFX = countdown;
        m->SFX_Elements.FXAudioSource = fx;
        m->killcountText = killText;
        // Storing the manager here lets a scene registration adjust its fields after BuildScene
        // returns and before the level starts.
        manager = m;
        timer = timerText;
    }

    // Call this before Build, since the level start reads these values. A test that leaves it out
    // gets the scene's own start level and mode.
    void Enter(GameModes mode, int level) {
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
    }

    LevelManager* M() { return LevelManager::Instance(); }
    bool Has(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }

    std::vector<LevelSetup> setups_;
    LevelManager* manager = nullptr;
    engine::Text* timer = nullptr;
    std::vector<std::string> events;
};

// The run times add up against the 60 seconds: 1 leaves 59, 44 more leave 15, and another 15 reach
// zero. At 15 left the text must already be red and the countdown object active.
TEST_F(LevelSession, TimerCountsDownTurnsRedAndLosesAtZero) {
    Enter(GameModes::Survival, 1);
    Build({{true, 60, 1}});
    EXPECT_EQ(timer->text, "01:00");
    RunFor(1.0);
    EXPECT_EQ(timer->text, "00:59");
    RunFor(44.0);
    EXPECT_EQ(timer->text, "00:15");
    EXPECT_EQ(timer->color, engine::Color::red());
    EXPECT_TRUE(M()->SFX_Elements.CoundDownSFX->activeSelf());
    RunFor(15.0);
    EXPECT_EQ(timer->text, "00:00");
    EXPECT_TRUE(GameManager::Instance().IsLost());
    // The loss is set at zero but the panel comes later, so the test waits 2.1 seconds before
    // looking for it.
    RunFor(2.1);
    EXPECT_TRUE(M()->Game_Elements.LevelFailed->activeSelf());
    EXPECT_TRUE(Has("Level_Fail_Survival_Level_1"));
    EXPECT_TRUE(Has("LevelFailed"));
    EXPECT_TRUE(log().Contains("GamePlay_LevelFail_Survival"));
}

TEST_F(LevelSession, ObjectivesDoneBeforeZeroWinInsteadOfLosing) {
    Enter(GameModes::Survival, 1);
    // The second level keeps level 1 from being the last, so the ordinary completion panel is the
    // one to expect.
    Build({{true, 20, 1}, {false, 0, 1}});
    RunFor(5);
    M()->LevelClear();
    // 5 + 30 = 35 seconds is well past the 20 second limit, so a timer that kept running after the
    // win would have caused a loss by now.
    RunFor(30);
    EXPECT_FALSE(GameManager::Instance().IsLost());
    EXPECT_TRUE(M()->Game_Elements.LevelComplete->activeSelf());
    EXPECT_FALSE(M()->Game_Elements.LevelFailed->activeSelf());
    EXPECT_TRUE(Has("Level_Complete_Survival_Level__1"));
}

TEST_F(LevelSession, PauseFreezesTheTimer) {
    Enter(GameModes::Survival, 1);
    Build({{true, 60, 1}});
    RunFor(2);
    M()->PauseGame();
    // This has to be a copy. A reference would follow the label and the comparison below would
    // hold whatever the timer did. After 2 of 60 seconds the text reads 00:58.
    const std::string frozen = timer->text;
    RunFor(10);
    EXPECT_EQ(timer->text, frozen);
    EXPECT_TRUE(E().device().audioPaused());
    EXPECT_TRUE(Has("Level_Pause_Survival_Level_1"));
    M()->ResumeGame();
    RunFor(1.0);
    EXPECT_NE(timer->text, frozen);
}

// One row of the table: the mode, the number of levels, the level being won and the stored
// progress before the win, followed by the stored level, coins and Mode2 expected after it.
struct ProgressCase {
    const char* name;
    GameModes mode;
    int levels;
    int current;
    int storedLevel;
    int expectLevel;
    int expectCoins;
    int expectMode2;
};

// GoogleTest finds this by argument lookup and uses it to name the row in failure messages;
// without it, the struct would be printed as raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordProgressTable : public LevelSession, public ::testing::WithParamInterface<ProgressCase> {};

// A win pays 100 coins and raises the stored level by one when the level equals the stored one and
// is not the last: level 3 with 3 stored gives 4. Level 2 with 4 stored changes nothing. Winning
// 10 of 10 leaves the level and coins alone, and sets Mode2 in Survival and Sniper but not in
// Team.
TEST_P(RecordProgressTable, OnlyTheFirstWinOfTheHighestUnlockedLevelCounts) {
    const auto& c = GetParam();
    auto& p = Preferences::Instance();
    // Progress is stored before the scene is built, under the key of the mode. City mode shares
    // the Survival branch, so a city win that moved Survival progress would show up here.
    if (c.mode == GameModes::Team)
        p.Level2(c.storedLevel);
    else if (c.mode == GameModes::Sniper)
        p.Level3(c.storedLevel);
    else
        p.Level(c.storedLevel);
    Enter(c.mode, c.current);
    Build(std::vector<LevelSetup>(static_cast<size_t>(c.levels), LevelSetup{}));
    // The snapshot is taken after the level start, so the city mode check covers just what the win
    // itself writes.
    const auto before = E().store().All();
    M()->LevelClear();
    RunFor(2.1);
    const int stored = c.mode == GameModes::Team     ? p.Level2()
                       : c.mode == GameModes::Sniper ? p.Level3()
                                                     : p.Level();
    EXPECT_EQ(stored, c.expectLevel) << c.name;
    EXPECT_EQ(p.Coins(), c.expectCoins) << c.name;
    EXPECT_EQ(p.Mode2(), c.expectMode2) << c.name;
    if (c.mode == GameModes::CityMode) {
        EXPECT_EQ(E().store().All(), before) << "city mode never writes the store";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RecordProgressTable,
    ::testing::Values(ProgressCase{"first win unlocks", GameModes::Survival, 10, 3, 3, 4, 100, 0},
                      ProgressCase{"replay adds nothing", GameModes::Survival, 10, 2, 4, 4, 0, 0},
                      ProgressCase{"last survival level", GameModes::Survival, 10, 10, 10, 10, 0, 1},
                      ProgressCase{"last sniper level", GameModes::Sniper, 10, 10, 10, 10, 0, 1},
                      ProgressCase{"last team level sets no mode2", GameModes::Team, 10, 10, 10, 10, 0, 0},
                      ProgressCase{"team first win", GameModes::Team, 10, 1, 1, 2, 100, 0},
                      ProgressCase{"city mode", GameModes::CityMode, 10, 1, 1, 1, 0, 0}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "first win
        // unlocks" becomes first_win_unlocks. Row names must still differ after the replacement.
        // The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(LevelSession, OutcomeIsDecidedOnceAndALaterDeathDoesNotTurnAWinIntoALoss) {
    Enter(GameModes::Survival, 1);
    Build({{false, 0, 1}, {false, 0, 1}});
    M()->LevelClear();
    // Raising the count after the win makes the level look unfinished again, so the two checks
    // that follow would have a reason to declare a loss if the outcome were still open.
    M()->Objectives = 1;  // e.g. a late enemy report
    M()->OnLevelCheck();  // the player dies afterwards
    M()->LevelCheck();
    RunFor(2.1);
    EXPECT_FALSE(GameManager::Instance().IsLost());
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_EQ(Preferences::Instance().Coins(), 100) << "progress recorded once";
    // The event count is the stricter check: a second recording would be a replay of a level
    // already passed, which adds no coins and would leave the total at 100.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Level_Complete_Survival_Level__1"), 1);
}

// M() is fetched again after the wait because the reload replaces the manager. The second wait, 4
// seconds against 3.2, is long enough for a reload to have happened, so an unchanged number shows
// that level 2 of 2 has no successor.
TEST_F(LevelSession, NextLevelReloadsWithTheNextNumberAndDoesNothingOnTheLast) {
    Enter(GameModes::Survival, 1);
    Build({{}, {}});
    M()->NextLevel();
    RunFor(3.2);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    EXPECT_EQ(M()->Current, 2) << "the scene reloaded";
    M()->NextLevel();
    RunFor(4);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
}

TEST_F(LevelSession, DirectlyOpenedScenePlaysItsOwnStartLevelAndMode) {
    // Enter is not called, so the values set in this builder decide what is played. They are
    // assigned after BuildScene, replacing its Survival mode, and before the Step that starts the
    // level.
    E().scenes().Register(7, "GamePlaySniper", [this](engine::Engine& e) {
        BuildScene(e);
        manager->ModeOfGame = GameModes::Sniper;
        manager->Modenumber = 2;
        manager->StartLevel = 2;
        manager->VehicalNo = 3;
    });
    // Build is bypassed here, so the level list is filled by hand before the load; the builder
    // would otherwise create no levels.
    setups_ = {{}, {}, {}};
    E().scenes().LoadImmediately(7);
    Step();
    EXPECT_EQ(GameManager::Instance().gameMode, GameModes::Sniper);
    EXPECT_EQ(M()->Current, 2);
    EXPECT_EQ(BusSelection::vehcileNumber, 3);
    // Levels counts from 0 while StartLevel counts from 1, so level 2 is Levels[1].
    EXPECT_TRUE(M()->Levels[1]->gameObject().activeSelf());
    EXPECT_FALSE(M()->Levels[0]->gameObject().activeSelf());
}

TEST_F(LevelSession, OutOfRangeLevelIsClampedWithAWarning) {
    // Level 0 lies below the valid range of 1 to 2 and is raised to the nearest end, 1, with the
    // range named in the log.
    Enter(GameModes::Survival, 0);
    Build({{}, {}});
    EXPECT_EQ(M()->Current, 1);
    EXPECT_TRUE(log().ContainsSubstring("outside 1..2"));
}

TEST_F(LevelSession, MainMenuLoadsIndexOneAfterThreeRealSeconds) {
    Enter(GameModes::Survival, 1);
    Build({{}});
    M()->MainMenu();
    // The two waits bracket the delay: at 2.9 seconds the gameplay scene must still be active, and
    // at 2.9 + 0.2 = 3.1 the menu must have replaced it.
    RunFor(2.9);
    EXPECT_EQ(E().scenes().GetActiveScene().buildIndex, 4);
    RunFor(0.2);
    EXPECT_EQ(E().scenes().GetActiveScene().buildIndex, 1);
}

}  // namespace
