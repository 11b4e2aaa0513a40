// The shipped vehicle, sky-dive and last-bullet levels, each won by playing its shipped input file
// through the real scene and player rig, as `ironvale run --scene N --level L --input FILE` plays it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/log.h"
#include "frontend/session/Session.h"
#include "tests/harness/captured_log.h"

namespace {

// One row of the table. Mode and level are written to GameManager before the scene with this build
// index loads, and the input file is looked up by name in the content's input folder.
struct VehicleLevel {
    const char* name;
    int scene;
    GameManager::GameModes mode;
    int level;
    const char* input;
    // Playing time counted from the scene load. The loop does not stop at the win, so this has to
    // reach past the end of the level, and every line logged within it counts.
    double seconds;
    std::vector<std::string> once;  // lines each written exactly once on the way (vehicle changes)
    int kills;
    int coins;  // 150 a kill where the kill counter runs; 100 for the first win of level 1
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failure messages then show the row's name instead of its raw bytes.
void PrintTo(const VehicleLevel& r, std::ostream* os) {
    *os << r.name;
}

class VehicleLevels : public testing_harness::CapturedLog<::testing::TestWithParam<VehicleLevel>> {};

TEST_P(VehicleLevels, IsWonByItsShippedInput) {
    const VehicleLevel& r = GetParam();
    SessionOptions o;
    o.contentDir = IRONVALE_CONTENT_DIR;
    // The coin check at the end compares a total, not a gain, so a balance kept from an earlier
    // run would break it.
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
    // Script times run from the scene load, and the entries due are applied before the step so
    // that the coming frame already sees them.
    while (s.seconds() - start < r.seconds) {
        script.Apply(s.engine(), s.seconds() - start);
        s.Step();
    }
    const std::string mode = GameModeName(r.mode);
    // The mode's name ends each outcome line, as in GamePlay_LevelComplete_Survival. One win with
    // no fail and no retry means the input won at the first attempt.
    EXPECT_EQ(log->Count("GamePlay_LevelComplete_" + mode), 1u);
    EXPECT_EQ(log->Count("GamePlay_LevelFail_" + mode), 0u);
    EXPECT_EQ(log->Count("GamePlay_Retry_" + mode), 0u);
    for (const std::string& line : r.once) EXPECT_EQ(log->Count(line), 1u) << line;
    size_t kills = 0;
    // Searching backwards from position 0 can match only at the start of the line, so text that
    // merely mentions the phrase later on is not a kill.
    for (const std::string& line : log->Texts(engine::LogLevel::Debug))
        if (line.rfind("Enemy down: ", 0) == 0) ++kills;
    EXPECT_EQ(kills, static_cast<size_t>(r.kills));
    // Gunmen left standing fire on after the level's end, into the sound the end switched off.
    for (const std::string& w : log->Texts(engine::LogLevel::Warning))
        EXPECT_EQ(w, "Can not play a disabled audio source");
    // For example s02_chase expects 5 kills at 150 each, 750 coins, while s04_tank, a later level
    // won without kills, expects none.
    EXPECT_EQ(Preferences::Instance().Coins(), r.coins);
    // The checks above are all EXPECT, which does not return on failure, so a losing row still
    // gets here.
    s.Finish();
}

using GM = GameManager::GameModes;

// The row's name becomes the end of the test's name, as in
// Shipped/VehicleLevels.IsWonByItsShippedInput/s01_bike, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shipped, VehicleLevels,
    ::testing::Values(
        VehicleLevel{"s01_bike",
                     4,
                     GM::Survival,
                     1,
                     "s01_bike.json",
                     40,
                     {"Bike: get in", "Bike: stunt", "Ring: Ring1", "Ring: Ring5"},
                     0,
                     100},
        VehicleLevel{"s02_chase",
                     4,
                     GM::Survival,
                     2,
                     "s02_chase.json",
                     26,
                     {"Bike: get in", "Bike: chase target reached", "Bike: get out"},
                     5,
                     5 * 150},
        VehicleLevel{"s04_tank",
                     4,
                     GM::Survival,
                     4,
                     "s04_tank.json",
                     12,
                     {"Tank: fire", "Destroy Game object tower."},
                     0,
                     0},
        VehicleLevel{"s05_helicopter", 4, GM::Survival, 5, "s05_helicopter.json", 30, {}, 9, 9 * 150},
        VehicleLevel{"s06_cars_and_buggy",
                     4,
                     GM::Survival,
                     6,
                     "s06_cars.json",
                     38,
                     {"Buggy: get in", "Buggy: get out", "Car destroyed: CarA", "Car destroyed: CarB",
                      "Car destroyed: CarC"},
                     0,
                     0},
        VehicleLevel{"s07_sky_dive", 4, GM::Survival, 7, "s07_landing.json", 14, {"Diver Landed"}, 0, 0},
        VehicleLevel{"s09_convoy",
                     4,
                     GM::Survival,
                     9,
                     "s09_convoy.json",
                     32,
                     {"Escort: the armoured car is under way"},
                     0,
                     0},
        VehicleLevel{"s12_last_stand",
                     4,
                     GM::Survival,
                     12,
                     "s12_last_stand.json",
                     22,
                     {"Last bullet: Commander", "Last bullet: hit"},
                     6,
                     6 * 150},
        VehicleLevel{"n10_last_bullet",
                     7,
                     GM::Sniper,
                     10,
                     "n10_last_bullet.json",
                     30,
                     {"Last bullet: Commander", "Last bullet: hit"},
                     6,
                     6 * 150}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
