// Input files may name only the axes and buttons the game reads (Statics::InputAxes, InputButtons).
// The shipped gameplay scenes, played with the player's controls busy, read no name outside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/GameManager.h"
#include "core/Statics.h"
#include "engine/scenedata/loader.h"
#include "tests/harness/harness.h"

namespace {

// One shipped scene to play. The mode is stored next to the build index because the test sets it
// before loading the scene.
struct GameplayScene {
    GameManager::GameModes mode;
    int buildIndex;
};

void PrintTo(const GameplayScene& s, std::ostream* os) {
    *os << "scene " << s.buildIndex;
}

class InputNames : public testing_harness::EngineFixture,
                   public ::testing::WithParamInterface<GameplayScene> {};

TEST_P(InputNames, EveryNameTheGameplayReadsIsKnown) {
    engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    std::set<std::string> read;
    // Recording starts before the scene loads, so names read while its objects wake are collected
    // too. The recorder holds a pointer to a local set, so it is detached with nullptr before the
    // test ends.
    E().input().RecordReads(&read);
    auto& gm = GameManager::Instance();
    gm.gameMode = GetParam().mode;
    gm.CurrentLevel = 1;
    gm.SessionStatus = 1;
    E().scenes().LoadImmediately(GetParam().buildIndex);
    auto& in = E().input();
    // Walking and firing fill the first second and aiming the next, so reads that happen only
    // during those actions are collected.
    in.SetAxis("Vertical", 1);
    in.SetButton("Fire1", true);
    RunFor(1.0);
    in.SetButton("Fire1", false);
    in.SetButton("Aim", true);
    RunFor(1.0);
    E().input().RecordReads(nullptr);

    // Guards against an empty pass: with nothing recorded, the loop below would check no name and
    // succeed.
    EXPECT_TRUE(read.count("Horizontal") && read.count("Mouse X")) << "the player's controls were read";
    for (const auto& name : read) {
        const auto& axes = Statics::InputAxes();
        const auto& buttons = Statics::InputButtons();
        EXPECT_TRUE(std::find(axes.begin(), axes.end(), name) != axes.end() ||
                    std::find(buttons.begin(), buttons.end(), name) != buttons.end())
            << "'" << name << "' is read but input files may not name it";
    }
}

// The build index becomes the test name, as in Scene4, so it must stay unique within this list.
INSTANTIATE_TEST_SUITE_P(Scenes, InputNames,
                         ::testing::Values(GameplayScene{GameManager::GameModes::Survival, 4},
                                           GameplayScene{GameManager::GameModes::Team, 6},
                                           GameplayScene{GameManager::GameModes::Sniper, 7}),
                         [](const auto& info) { return "Scene" + std::to_string(info.param.buildIndex); });

}  // namespace
