/*
 * Checks what the game keeps and what it forgets: first-launch defaults, stored preferences, the
 * session record and event listeners. NewProcess() stands for quitting and starting again: the
 * session record returns to its defaults, while values in a store moved to disk by
 * UseStoreOnDisk() are read back. The kill test goes further and changes the balance in a real
 * child process.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/store.h"
#include "tests/harness/harness.h"

namespace {

class Progress : public testing_harness::EngineFixture {};

TEST_F(Progress, FirstLaunchDefaults) {
    auto& p = Preferences::Instance();
    EXPECT_EQ(p.Coins(), 0);
    EXPECT_EQ(p.Level(), 1);
    EXPECT_EQ(p.Level2(), 1);
    EXPECT_EQ(p.Level3(), 1);
    EXPECT_EQ(p.AutoShoot(), 1);
    EXPECT_EQ(p.Mode2(), 0);
    EXPECT_EQ(p.RateUs(), 1);
    auto& g = GameManager::Instance();
    EXPECT_EQ(g.CurrentLevel, 1);
    EXPECT_EQ(g.selectedChractor, 1);
    EXPECT_EQ(g.SessionStatus, 0);
    EXPECT_EQ(g.gameMode, GameManager::GameModes::Survival);
    EXPECT_FALSE(g.GameStatus.has_value());
}

TEST_F(Progress, SettingOneFieldWritesAllNineKeys) {
    Preferences::Instance().Coins(250);
    // Only the coins were set, yet every key must be present, the untouched ones with their
    // defaults, such as 1 for autoshoot.
    const auto all = E().store().All();
    for (const char* key :
         {"israte", "level", "level2", "level3", "mode2", "coins", "rateUs", "score", "autoshoot"})
        EXPECT_TRUE(all.count(key)) << key;
    EXPECT_EQ(E().store().GetInt("coins"), 250);
    EXPECT_EQ(E().store().GetInt("autoshoot"), 1);
}

TEST_F(Progress, GameManagerIsOneRecordAcrossScenesAndFreshInANewProcess) {
    E().scenes().Register(0, "A", [](engine::Engine&) {});
    auto* first = &GameManager::Instance();
    first->CurrentLevel = 7;
    first->SessionStatus = 1;
    E().scenes().LoadImmediately(0);
    // The address is compared, not the values, so a copy made on scene load would fail.
    EXPECT_EQ(&GameManager::Instance(), first);
    NewProcess();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
    EXPECT_EQ(GameManager::Instance().SessionStatus, 0);
}

TEST_F(Progress, StoredValuesAreUsedUnchanged) {
    UseStoreOnDisk();
    E().store().SetInt("level", 42);
    E().store().SetInt("coins", -5);
    // The values bypass Preferences on their way in, so the test shows that loading neither clamps
    // nor corrects them, not even a negative balance.
    E().store().Save();
    NewProcess();
    EXPECT_EQ(Preferences::Instance().Level(), 42);
    EXPECT_EQ(Preferences::Instance().Coins(), -5);
}

TEST_F(Progress, CoinBalanceSurvivesAKillRightAfterTheChange) {
    UseStoreOnDisk();
    const std::string path = storePath();
    // A fork copies unwritten output buffers, so they are emptied first to keep the child from
    // printing them again.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child is a separate run of the game: change the balance, then die without any cleanup.
        auto store = std::make_shared<engine::KeyValueStore>(path);
        Preferences p(store);
        p.Load();
        p.Coins(p.Coins() + 500);
        // SIGKILL cannot be caught, so no destructor or exit handler runs. Only what the coin
        // setter has already put on disk survives.
        raise(SIGKILL);
        // Reached only if the signal failed. The parent then sees a normal exit and the test stops
        // at the signal check.
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    NewProcess();
    EXPECT_EQ(Preferences::Instance().Coins(), 500);
}

TEST_F(Progress, EventHubFindsTheSceneHubAndIgnoresUnknownEvents) {
    EXPECT_EQ(EventManager::Instance(), nullptr);
    EXPECT_TRUE(log().Contains("No EventManager In The Scene"));
    Make("hub")->AddComponent<EventManager>();
    int kills = 0;
    const auto id = EventManager::StartListening("EnemyKilled", [&] { ++kills; });
    EventManager::TriggerEvent("EnemyKilled");
    EventManager::TriggerEvent("Nobody");
    EventManager::StopListening("Nobody", id);
    EventManager::StopListening("EnemyKilled", id);
    EventManager::TriggerEvent("EnemyKilled");
    // The first trigger counts once, and the last finds no listener.
    EXPECT_EQ(kills, 1);
}

}  // namespace
