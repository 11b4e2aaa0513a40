// Every shipped level, and the test-only levels that stand in for a slot, played headless from the main
// menu with an input file, as `ironvale run` plays them: each loads, counts its objectives, and ends
// the way its design says, recorded once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/process_statics.h"
#include "engine/scenedata/loader.h"
#include "engine/ui.h"
#include "frontend/glue/Glue.h"
#include "frontend/session/Session.h"
#include "gameplay/enemies/EnemyAi.h"
#include "gameplay/enemies/Spawners.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MapMarker.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/objectives/LevelObjective.h"
#include "gameplay/objectives/Quest.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/tactical_ai/SoldierHealth.h"
#include "gameplay/vehicles/LevelVehicles.h"
#include "services/sim/simulated_services.h"
#include "tests/harness/captured_log.h"

namespace {

using GameModes = GameManager::GameModes;

struct LevelRun {
    const char* name;
    GameModes mode;
    int level;
    const char* input;  // under content/input/
    int objectives;     // LevelManager.Objectives once the level is active
    int kills;          // enemies the player's fire brought down
    int killCoins;      // 150 a kill where the kill counter runs (waves, tasks)
    bool won = true;
    const char* substitute = nullptr;  // a test-only level played in the slot, under content/levels/test/
    std::vector<std::string> alsoLogged = {};  // lines written on the way
    int gun = 1;
};

void PrintTo(const LevelRun& r, std::ostream* os) {
    *os << r.name;
}

int SceneOf(GameModes mode) {
    return mode == GameModes::Team ? 6 : mode == GameModes::Sniper ? 7 : 4;
}

std::string SlotFile(GameModes mode, int level) {
    const char* folder = mode == GameModes::Team ? "team" : mode == GameModes::Sniper ? "sniper" : "survival";
    const char letter = mode == GameModes::Team ? 't' : mode == GameModes::Sniper ? 'n' : 's';
    char name[16];
    std::snprintf(name, sizeof name, "%c%02d.json", letter, level);
    return std::string("levels/") + folder + "/" + name;
}

// The stored level counter of the mode: the highest unlocked level.
int32_t Unlocked(GameModes mode) {
    auto& p = Preferences::Instance();
    return mode == GameModes::Team ? p.Level2() : mode == GameModes::Sniper ? p.Level3() : p.Level();
}

void Unlock(GameModes mode, int32_t level) {
    auto& p = Preferences::Instance();
    if (mode == GameModes::Team)
        p.Level2(level);
    else if (mode == GameModes::Sniper)
        p.Level3(level);
    else
        p.Level(level);
}

// Where the level sends someone, and how near a path has to end: enemy posts, wave gunmen, rescue
// points, a hostage's stops, quest targets, and objective cars, which stand on the mesh as obstacles and
// so are reached when a path ends beside them (inactive parts of the level included).
struct Place {
    engine::Vector3 at;
    float reach = 1.5f;
};

std::vector<Place> ObjectivePlaces(engine::GameObject& level) {
    std::vector<Place> at;
    for (auto* p : level.GetComponentsInChildren<item_enemy>(true)) at.push_back({p->transform().position()});
    for (auto* g : level.GetComponentsInChildren<EnemyAi>(true)) at.push_back({g->transform().position()});
    for (auto* z : level.GetComponentsInChildren<rescued>(true)) at.push_back({z->transform().position()});
    for (auto* m : level.GetComponentsInChildren<Move>(true))
        if (m->dest) at.push_back({m->dest->position()});
    for (auto* h : level.GetComponentsInChildren<Stop>(true))
        if (h->Destination) at.push_back({h->Destination->transform().position()});
    for (auto* q : level.GetComponentsInChildren<LocationObjectives>(true))
        if (q->targetLocation) at.push_back({q->targetLocation->position()});
    for (auto* c : level.GetComponentsInChildren<CarTriggerDetection>(true)) {
        if (!c->IsObjectiveOfLevel) continue;
        const auto* body = c->GetComponent<engine::BoxCollider>();
        const float half = body ? 0.5f * std::max(body->size().x, body->size().z) : 0.0f;
        at.push_back({c->transform().position(), 1.5f + half});
    }
    return at;
}

class ObjectiveLevels : public testing_harness::CapturedLog<::testing::TestWithParam<LevelRun>> {};

TEST_P(ObjectiveLevels, LoadsCountsItsObjectivesAndEndsAsDesignedOnce) {
    const LevelRun& r = GetParam();
    const std::string mode = GameModeName(r.mode);
    SessionOptions o;
    o.contentDir = IRONVALE_CONTENT_DIR;
    o.memoryStore = true;
    o.consoleWarnings = false;
    Session s(o);
    services::sim::SimulatedServices sims(s.engine());
    sims.loadScenarioFile(std::string(IRONVALE_CONTENT_DIR) + "/sim/default.json");
    s.UseServices(sims.services());
    s.Boot();
    ASSERT_TRUE(s.RunUntil([&] { return s.engine().scenes().GetActiveScene().buildIndex == 1; }, 120));
    s.Step();
    if (r.substitute)
        engine::ContentLibrary::Of(s.engine())
            ->Substitute(SlotFile(r.mode, r.level), std::string("levels/test/") + r.substitute);
    InputScript script = InputScript::FromFile(std::string(IRONVALE_CONTENT_DIR) + "/input/" + r.input);

    // The level is the highest unlocked one, so that a win unlocks the next.
    Unlock(r.mode, r.level);
    const int32_t coinsBefore = Preferences::Instance().Coins();
    const int32_t mode2Before = Preferences::Instance().Mode2();
    auto& gm = GameManager::Instance();
    gm.gameMode = r.mode;
    gm.CurrentLevel = r.level;
    gm.CurrentGun = r.gun;
    gm.SessionStatus = 1;
    log->Clear();
    s.engine().scenes().LoadImmediately(SceneOf(r.mode));
    const double start = s.seconds();
    auto play = [&] {
        script.Apply(s.engine(), s.seconds() - start);
        s.Step();
    };

    LevelManager* manager = LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    LevelController* level = manager->currentLevel;
    ASSERT_NE(level, nullptr);
    while (!level->gameObject().activeInHierarchy() && s.seconds() - start < 30) play();
    ASSERT_TRUE(level->gameObject().activeInHierarchy()) << "the level never started";
    EXPECT_EQ(manager->Objectives, r.objectives) << "objectives at activation";
    if (r.mode == GameModes::Team) {
        // The companion stands ten units ahead of the spawn point, except in level 3.
        ASSERT_NE(manager->playerCompanion, nullptr);
        EXPECT_EQ(manager->playerCompanion->activeSelf(), r.level != 3);
        const engine::Vector3 ahead = level->SpawnPoint->position() + engine::Vector3(0, 0, 10);
        EXPECT_LT(engine::Distance(manager->playerCompanion->transform().position(), ahead), 1e-3f);
    }
    play();
    if (level->gameObject().GetComponentInChildren<NavMeshBaker>()) {
        // Everyone can walk to where the level sends them: from the player's spawn, or in Sniper mode,
        // where the player shoots from a height, from the first enemy post.
        const std::vector<Place> places = ObjectivePlaces(level->gameObject());
        const engine::Vector3 from = r.mode == GameModes::Sniper && !places.empty()
                                         ? places.front().at
                                         : level->SpawnPoint->position();
        std::vector<engine::Vector3> corners;
        for (const auto& [p, reach] : places)
            EXPECT_TRUE(engine::Navigation::CalculatePath(from, p, corners) &&
                        engine::Distance(corners.back(), p) < reach)
                << "no way to (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
    if (r.mode == GameModes::Sniper) {
        // Each target in play carries a waypoint marker on the screen.
        size_t targets = 0;
        for (auto* soldier : s.engine().FindObjectsOfType<SoldierHealth>()) {
            ++targets;
            auto* marker = soldier->GetComponent<MapMarker>();
            ASSERT_NE(marker, nullptr) << soldier->name();
            ASSERT_NE(marker->indicator(), nullptr) << soldier->name();
            EXPECT_EQ(marker->indicator()->Parent(), &manager->waypointCanvas->gameObject());
            EXPECT_TRUE(manager->minimap->HasMarker(&soldier->gameObject()));
        }
        EXPECT_GT(targets, 0u);
    }

    const std::string complete = "GamePlay_LevelComplete_" + mode;
    const std::string fail = "GamePlay_LevelFail_" + mode;
    while (!manager->outcomeDecided() && s.seconds() - start < 200) play();
    ASSERT_TRUE(manager->outcomeDecided()) << "the level never ended";
    // The ad layer's own warnings (an app-open ad on return) are not the level's. Once it has ended
    // the enemies left fire on with the level's sounds stopped, which warns.
    for (const std::string& w : log->Texts(engine::LogLevel::Warning))
        EXPECT_EQ(w.rfind("Vardenix:", 0), 0u) << w;
    // The end-of-level routine's two seconds, and long enough for a second one, were there one.
    const double ended = s.seconds();
    while (s.seconds() - ended < 4.5) play();

    EXPECT_EQ(log->Count(complete), r.won ? 1u : 0u);
    EXPECT_EQ(log->Count(fail), r.won ? 0u : 1u);
    size_t kills = 0;
    for (const std::string& line : log->Texts(engine::LogLevel::Debug))
        if (line.rfind("Enemy down: ", 0) == 0) ++kills;
    EXPECT_EQ(kills, static_cast<size_t>(r.kills));
    for (const std::string& line : r.alsoLogged) EXPECT_TRUE(log->Contains(line)) << line;

    // Only the first win of the highest unlocked level unlocks the next and pays for it; the last
    // level unlocks nothing.
    const bool unlocks = r.won && r.level < manager->LevelCount();
    EXPECT_EQ(Unlocked(r.mode), r.level + (unlocks ? 1 : 0));
    EXPECT_EQ(Preferences::Instance().Coins(), coinsBefore + r.killCoins + (unlocks ? 100 : 0));
    const bool last = r.level == manager->LevelCount();
    const bool mode2 = r.won && last && r.mode != GameModes::Team;
    EXPECT_EQ(Preferences::Instance().Mode2(), mode2 ? 1 : mode2Before);
    if (r.won) {
        engine::GameObject* panel =
            last ? manager->Game_Elements.FinalComplete : manager->Game_Elements.LevelComplete;
        EXPECT_TRUE(panel && panel->activeSelf());
    }
    auto& events = sims.analyticsLog();
    const std::string n = std::to_string(r.level);
    EXPECT_EQ(events.count("firebase", "Level_Complete_" + mode + "_Level__" + n), r.won ? 1u : 0u);
    EXPECT_EQ(events.count("firebase", "Level_Fail_" + mode + "_Level_" + n), r.won ? 0u : 1u);

    if (r.won && !last) {
        // Next reloads the scene on the next level: at once after level 7, else behind three seconds
        // of loading screen.
        const size_t loads = s.sceneLoads();
        const double pressed = s.seconds();
        ASSERT_TRUE(ClickWidget(s.engine(), "NextBtn"));
        ASSERT_TRUE(s.RunUntil([&] { return s.sceneLoads() > loads; }, 5));
        const double waited = s.seconds() - pressed;
        if (r.level == 7)
            EXPECT_LT(waited, 0.1);
        else
            EXPECT_GE(waited, 3.0);
        EXPECT_EQ(GameManager::Instance().CurrentLevel, r.level + 1);
    }
    s.Finish();
}

// Level number, input file, objectives at activation, kills, coins for kills.
INSTANTIATE_TEST_SUITE_P(
    Survival, ObjectiveLevels,
    ::testing::Values(LevelRun{"s03_waves", GameModes::Survival, 3, "s03_waves.json", 1, 12, 12 * 150},
                      LevelRun{"s07_landing", GameModes::Survival, 7, "s07_landing.json", 1, 0, 0},
                      LevelRun{"s08_quest", GameModes::Survival, 8, "s08_quest.json", 1, 2, 0},
                      LevelRun{"s10_tasks", GameModes::Survival, 10, "s10_tasks.json", 4, 4, 4 * 150},
                      LevelRun{"s11_hostage_walk",
                               GameModes::Survival,
                               11,
                               "s11_hostage.json",
                               1,
                               5,
                               0,
                               true,
                               nullptr,
                               {"triggered: ProtectZone"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Team, ObjectiveLevels,
    ::testing::Values(LevelRun{"t01_tasks", GameModes::Team, 1, "t01_farm.json", 4, 4, 4 * 150},
                      LevelRun{"t02_waves", GameModes::Team, 2, "t02_checkpoint.json", 1, 8, 8 * 150},
                      LevelRun{"t03_rescue", GameModes::Team, 3, "t03_rescue.json", 8, 7, 7 * 150},
                      LevelRun{"t04_tasks", GameModes::Team, 4, "t04_depot.json", 6, 6, 6 * 150},
                      LevelRun{"t05_timed_tasks", GameModes::Team, 5, "t05_radio_station.json", 6, 6,
                               6 * 150},
                      LevelRun{"t06_waves", GameModes::Team, 6, "t06_village.json", 1, 14, 14 * 150},
                      LevelRun{"t07_tasks", GameModes::Team, 7, "t07_fuel_yard.json", 7, 7, 7 * 150},
                      LevelRun{"t08_cars",
                               GameModes::Team,
                               8,
                               "t08_motor_pool.json",
                               2,
                               1,
                               0,
                               true,
                               nullptr,
                               {"Car destroyed: StaffCar", "Car destroyed: StaffCar2"}},
                      LevelRun{"t09_tasks", GameModes::Team, 9, "t09_border_post.json", 8, 8, 8 * 150},
                      LevelRun{"t10_final", GameModes::Team, 10, "t10_final_push.json", 10, 10, 10 * 150}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Sniper, ObjectiveLevels,
    ::testing::Values(LevelRun{"n01_tasks", GameModes::Sniper, 1, "n01_first_watch.json", 3, 3, 3 * 150},
                      LevelRun{"n02_tasks", GameModes::Sniper, 2, "n02_harbour.json", 3, 3, 3 * 150},
                      LevelRun{"n03_tasks", GameModes::Sniper, 3, "n03_mountain_pass.json", 4, 4, 4 * 150},
                      LevelRun{"n04_tasks", GameModes::Sniper, 4, "n04_rail_yard.json", 5, 5, 5 * 150},
                      LevelRun{"n05_timed_tasks", GameModes::Sniper, 5, "n05_clock_tower.json", 5, 5,
                               5 * 150},
                      LevelRun{"n06_tasks", GameModes::Sniper, 6, "n06_refinery.json", 6, 6, 6 * 150},
                      LevelRun{"n07_tasks", GameModes::Sniper, 7, "n07_old_town.json", 5, 5, 5 * 150},
                      LevelRun{"n08_tasks", GameModes::Sniper, 8, "n08_dam.json", 7, 7, 7 * 150},
                      LevelRun{"n09_tasks", GameModes::Sniper, 9, "n09_airfield.json", 8, 8, 8 * 150}),
    [](const auto& info) { return std::string(info.param.name); });

// Test-only levels in a shipped slot, each with the outcome its design gives it.
INSTANTIATE_TEST_SUITE_P(
    TestOnly, ObjectiveLevels,
    ::testing::Values(
        // Team 3 through waves: the hostage shows at the fourth kill of the wave, and reaching it wins.
        LevelRun{"t03_waves_rescue",
                 GameModes::Team,
                 3,
                 "test/waves_t03.json",
                 1,
                 5,
                 5 * 150,
                 true,
                 "waves_t03.json",
                 {"here in check: 1 4", "triggered: Player"}},
        // A quest in level 1 also writes the level-1 diagnostic when it completes.
        LevelRun{"s01_quest",
                 GameModes::Survival,
                 1,
                 "test/quest_s01.json",
                 1,
                 0,
                 0,
                 true,
                 "quest_s01.json",
                 {"QuestCompleted", "Objectives"}},
        // A tower destroyed while two objectives are open loses the level.
        // (in slot 5: the scene's tank kit asks slot 4 for the tank level's objects)
        LevelRun{"s05_tower_with_two_objectives",
                 GameModes::Survival,
                 5,
                 "test/tower_s05.json",
                 2,
                 0,
                 0,
                 false,
                 "tower_s05.json",
                 {"Destroy Game object tower."},
                 6},
        // One soldier in one task: its death clears the tasks and lowers the count to zero; one win.
        LevelRun{"t04_one_soldier", GameModes::Team, 4, "test/one_soldier_t04.json", 1, 1, 150, true,
                 "one_soldier_t04.json"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fuel drums of the boot camp: a shot sets one off, the blast plays its sound and kills a gunman
// standing next to it, and the player further away is not hurt.
TEST(BootCamp, AShotDrumBlowsUpAndKillsWhoeverStandsClose) {
    engine::ProcessStatics::ResetAll();
    auto log = std::make_shared<engine::CaptureSink>();
    engine::Log::ClearSinks();
    engine::Log::AddSink(log);
    {
        SessionOptions o;
        o.contentDir = IRONVALE_CONTENT_DIR;
        o.memoryStore = true;
        o.consoleWarnings = false;
        Session s(o);
        auto& gm = GameManager::Instance();
        gm.gameMode = GameModes::Survival;
        gm.CurrentLevel = 3;
        gm.SessionStatus = 1;
        s.engine().scenes().LoadImmediately(4);
        s.Step();
        LevelManager* manager = LevelManager::Instance();
        ASSERT_NE(manager, nullptr);
        engine::GameObject* drum = nullptr;
        for (auto* relay : manager->currentLevel->gameObject().GetComponentsInChildren<DamageRelay>())
            if (!drum) drum = &relay->gameObject();
        ASSERT_NE(drum, nullptr);
        engine::Transform& barrel = *drum->transform().parent();
        engine::GameObject* blast = nullptr;
        for (int i = 0; i < barrel.childCount(); ++i)
            if (&barrel.GetChild(i)->gameObject() != drum) blast = &barrel.GetChild(i)->gameObject();
        ASSERT_NE(blast, nullptr);
        EXPECT_FALSE(blast->activeSelf());
        const engine::Vector3 at = drum->transform().position();

        auto tpl = engine::ContentLibrary::Of(s.engine())->GetTemplate("gunman");
        engine::GameObject* gunman =
            s.engine().Instantiate(*tpl, at + engine::Vector3(0, -0.6f, 2), engine::QuaternionIdentity());
        gunman->name("Bystander");
        gunman->SetActive(true);
        // The player eight units south of the drum: the aim on the gunman behind it goes through the drum.
        manager->FPS_player->transform().position(at + engine::Vector3(0, -0.6f, -8));
        auto* player = manager->PlayerMain->GetComponent<playercontroller>();
        const float health = player->hitpoints;
        auto& input = s.engine().input();
        s.RunFor(0.5);
        input.SetButton("Fire1", true);
        s.RunFor(0.2);
        input.SetButton("Fire1", false);
        s.RunFor(3);

        EXPECT_FALSE(drum->activeSelf());
        EXPECT_TRUE(log->Contains("Enemy down: Bystander"));
        auto* sound = blast->GetComponent<engine::AudioSource>();
        ASSERT_NE(sound, nullptr);
        ASSERT_FALSE(sound->history().empty());
        EXPECT_EQ(sound->history()[0].clip, "explosion");
        EXPECT_GT(player->hitpoints, health - 150) << "the blast does not reach eight units";
        s.Finish();
    }
    engine::Log::ClearSinks();
    engine::ProcessStatics::ResetAll();
}

}  // namespace
