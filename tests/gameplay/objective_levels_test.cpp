// The shipped objective levels played headless with their input files, as `ironvale run` plays them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/log.h"
#include "frontend/session/Session.h"

namespace {

struct LevelRun {
    const char* name;
    int scene;
    GameManager::GameModes mode;
    int level;
    const char* input;
    double seconds;
    const char* lastLine;  // written once the level is won
    int kills;             // enemies the player's fire brought down
    int coins;             // 150 a kill where the kill counter runs (waves, tasks)
};

void PrintTo(const LevelRun& r, std::ostream* os) {
    *os << r.name;
}

class ObjectiveLevels : public ::testing::TestWithParam<LevelRun> {
  protected:
    void SetUp() override {
        engine::ProcessStatics::ResetAll();
        engine::Log::ClearSinks();
        log = std::make_shared<engine::CaptureSink>();
        engine::Log::AddSink(log);
    }
    void TearDown() override {
        engine::Log::ClearSinks();
        engine::ProcessStatics::ResetAll();
    }
    std::shared_ptr<engine::CaptureSink> log;
};

TEST_P(ObjectiveLevels, IsWonByItsObjectives) {
    const LevelRun& r = GetParam();
    SessionOptions o;
    o.contentDir = IRONVALE_CONTENT_DIR;
    o.memoryStore = true;
    o.consoleWarnings = false;
    Session s(o);
    InputScript script = InputScript::FromFile(std::string(IRONVALE_CONTENT_DIR) + "/input/" + r.input);
    auto& gm = GameManager::Instance();
    gm.gameMode = r.mode;
    gm.CurrentLevel = r.level;
    gm.SessionStatus = 1;
    s.engine().scenes().LoadImmediately(r.scene);
    const double start = s.seconds();
    while (s.seconds() - start < r.seconds) {
        script.Apply(s.engine(), s.seconds() - start);
        s.Step();
    }
    EXPECT_EQ(log->Count(r.lastLine), 1u);
    EXPECT_EQ(log->Count("GamePlay_LevelFail_" + std::string(GameModeName(r.mode))), 0u);
    size_t kills = 0;
    for (const std::string& line : log->Texts(engine::LogLevel::Debug))
        if (line.rfind("Enemy down: ", 0) == 0) ++kills;
    EXPECT_EQ(kills, static_cast<size_t>(r.kills));
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(Preferences::Instance().Coins(), r.coins);
    s.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, ObjectiveLevels,
    ::testing::Values(LevelRun{"waves", 4, GameManager::GameModes::Survival, 3, "s03_waves.json", 28,
                               "GamePlay_LevelComplete_Survival", 5, 5 * 150},
                      LevelRun{"tasks", 4, GameManager::GameModes::Survival, 10, "s10_tasks.json", 16,
                               "GamePlay_LevelComplete_Survival", 4, 4 * 150},
                      LevelRun{"hostage_walk", 4, GameManager::GameModes::Survival, 11, "s11_hostage.json",
                               16, "GamePlay_LevelComplete_Survival", 0, 0},
                      LevelRun{"quest", 4, GameManager::GameModes::Survival, 8, "s08_quest.json", 32,
                               "GamePlay_LevelComplete_Survival", 2, 0},
                      LevelRun{"team_rescue", 6, GameManager::GameModes::Team, 3, "t03_rescue.json", 26,
                               "GamePlay_LevelComplete_Team", 7, 7 * 150}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
