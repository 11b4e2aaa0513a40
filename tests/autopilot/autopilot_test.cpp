// The autopilot on the shipped game: from the splash screen through the menus into the level it is
// asked for, played with the input layer alone. Representative levels are won, one per play it knows;
// test-only levels it cannot win end with the reason and where the player was.
#include "autopilot/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/simulated_screen.h"
#include "engine/scenedata/loader.h"
#include "tests/frontend/shipped_game.h"

namespace {

using autopilot::Outcome;

class AutopilotGame : public frontend_test::ShippedGame {
  protected:
    // Boots the game and lets the autopilot play `level` of `mode` with up to `tries` tries.
    autopilot::LevelRecord Play(const std::string& mode, int level, int tries = 3, uint64_t seed = 1) {
        SimulatedScreen screen(sims());
        autopilot::Options o;
        o.seed = seed;
        o.levels = {{mode, level, ""}};
        o.tries = tries;
        autopilot::Autopilot pilot(E(), screen, o);
        session->Boot();
        while (!pilot.finished() && session->seconds() < 3600) {
            pilot.Frame();
            session->Step();
        }
        EXPECT_TRUE(pilot.finished()) << "still playing after an hour";
        return pilot.records().at(0);
    }
    // A test-only level in place of Survival level 1.
    void InSlotOne(const std::string& file) {
        engine::ContentLibrary::Of(E())->Substitute("levels/survival/s01.json", "levels/test/" + file);
    }
};

struct Representative {
    const char* mode;
    int level;
    std::vector<std::string> plays;  // what winning it takes
    int unlocked;  // the mode's saved progress before the run (Team and Sniper have no skip)
    int gun = 0;   // a gun owned besides the first, with a seed whose choices take it (0: any gun)
    uint64_t seed = 1;
};

void PrintTo(const Representative& c, std::ostream* os) {
    *os << c.mode << " " << c.level;
}

class Wins : public AutopilotGame, public ::testing::WithParamInterface<Representative> {};

TEST_P(Wins, TheLevelByPlayingIt) {
    const Representative& c = GetParam();
    if (c.unlocked > 1) E().store().SetInt(std::string(c.mode) == "Sniper" ? "level3" : "level2", c.unlocked);
    if (c.gun) E().store().SetInt("Gun" + std::to_string(c.gun), 1);
    const autopilot::LevelRecord r = Play(c.mode, c.level, 3, c.seed);
    ASSERT_TRUE(!c.gun || log->Contains("gun: " + std::to_string(c.gun)))
        << "gun " << c.gun << " was not taken";
    ASSERT_EQ(r.outcome, Outcome::Won)
        << autopilot::OutcomeName(r.outcome) << " after " << r.tries << " tries: " << r.reason;
    for (const std::string& play : c.plays)
        EXPECT_NE(std::find(r.strategies.begin(), r.strategies.end(), play), r.strategies.end())
            << "it won without " << play;
    EXPECT_TRUE(log->Contains("GamePlay_LevelComplete_" + std::string(c.mode)));
}

INSTANTIATE_TEST_SUITE_P(
    OnePerPlay, Wins,
    ::testing::Values(Representative{"Survival", 3, {"fight"}, 1},  // waves of gunmen
                      Representative{"Survival", 8, {"reach", "look", "collect", "fight"}, 1},  // a quest
                      Representative{"Survival", 10, {"fight"}, 1},  // tactical soldiers against the clock
                      Representative{"Survival", 11, {"escort", "rescue"}, 1},  // a hostage's walk
                      Representative{"Team", 3, {"fight", "rescue"}, 3},        // waves, then the captive
                      // The shotgun's rounds run out before the last heavy soldier: what the fallen drop.
                      Representative{"Team", 10, {"fight", "resupply"}, 10, 2, 5},
                      // The shotgun closes in; dry with nothing dropped, the next gun.
                      Representative{"Team", 6, {"fight"}, 6, 2, 5},
                      Representative{"Survival", 1, {"board", "ride"}, 1},  // the bike's course
                      Representative{"Survival", 2, {"ride", "fight"}, 1},  // the bike's chase, then a camp
                      Representative{"Survival", 4, {"board", "tank"}, 1},  // the tank and its tower
                      Representative{"Survival", 5, {"fight"}, 1},          // from the helicopter
                      Representative{
                          "Survival", 6, {"board", "drive", "destroy"}, 1},    // the buggy to the cars
                      Representative{"Survival", 7, {"dive"}, 1},              // the sky-dive
                      Representative{"Survival", 9, {"convoy", "rescue"}, 1},  // the armoured car
                      Representative{"Survival", 12, {"fight"}, 1},            // ended by the last bullet
                      Representative{"Sniper", 10, {"fight"}, 10},             // ended by the last bullet
                      // The opening's scripted shot skipped in flight (the seed's choice).
                      Representative{"Sniper", 1, {"fight"}, 1, 0, 5}),
    [](const auto& info) { return std::string(info.param.mode) + std::to_string(info.param.level); });

struct Failure {
    const char* level;  // test-only level in Survival's slot 1
    Outcome outcome;
    const char* reason;  // how the reason starts
    int tries;           // of the two allowed
};

void PrintTo(const Failure& c, std::ostream* os) {
    *os << c.level;
}

class Fails : public AutopilotGame, public ::testing::WithParamInterface<Failure> {};

TEST_P(Fails, WithTheReasonAndWhereThePlayerWas) {
    const Failure& c = GetParam();
    InSlotOne(c.level);
    const autopilot::LevelRecord r = Play("Survival", 1, 2);
    EXPECT_EQ(r.outcome, c.outcome) << r.reason;
    EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
    EXPECT_NE(r.reason.find(" at ("), std::string::npos) << r.reason;
    EXPECT_EQ(r.tries, c.tries) << r.reason;
}

INSTANTIATE_TEST_SUITE_P(
    TestLevels, Fails,
    ::testing::Values(Failure{"autopilot_walled.json", Outcome::None, "stuck at (", 2},
                      Failure{"autopilot_ambush.json", Outcome::Lost, "killed at (", 2},
                      Failure{"autopilot_far.json", Outcome::Lost, "time ran out at (", 2},
                      // Trying again would find nothing either.
                      Failure{"autopilot_empty.json", Outcome::None, "nothing to do at (", 1}),
    [](const auto& info) {
        std::string name = info.param.level;
        name = name.substr(10, name.find('.') - 10);
        return name;
    });

TEST_F(AutopilotGame, ALockedLevelWithoutASkipIsNotPlayed) {
    const autopilot::LevelRecord r = Play("Team", 2);
    EXPECT_EQ(r.outcome, Outcome::None);
    EXPECT_EQ(r.reason, "locked");
    EXPECT_EQ(r.tries, 0);
}

}  // namespace
