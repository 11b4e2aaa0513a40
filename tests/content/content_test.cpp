/*
 * Checks the shipped content first as data, through ValidateContent, and then by running it in a
 * test engine. Both fixtures register the scenes in SetUp once the base fixture has run, so a test
 * body can load a scene straight away by build index or name. The tests then step the engine and
 * look at the active scene, the store, the navigation mesh or the log. Those that need a
 * particular level put the mode and level into the GameManager singleton before they load scene 4.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/physics/navigation.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "frontend/boot/SceneRequirements.h"
#include "frontend/session/Session.h"
#include "tests/harness/harness.h"

namespace {

using namespace engine;

TEST(ShippedContent, ValidatesWithoutErrors) {
    const ContentReport report = ValidateContent(IRONVALE_CONTENT_DIR, scene_map::Requirements());
    // Each error becomes a failure of its own, so one run lists them all.
    for (const auto& e : report.errors) ADD_FAILURE() << e.ToString();
    EXPECT_EQ(report.scenes, 11u);
    // The terms are the level counts of GamePlay, GamePlayTeam and GamePlaySniper in the scene
    // table below; a level added to one of them changes both places.
    EXPECT_EQ(report.levels, 12u + 10u + 10u);
}

struct SceneCase {
    int buildIndex;
    const char* name;
    // Zero marks a scene without levels and skips the check of its root object.
    size_t levels;
};

// GoogleTest finds this by argument type and prints a failing case as "4 GamePlay" instead of raw
// bytes.
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.buildIndex << " " << c.name;
}

class ShippedSceneTest : public testing_harness::EngineFixture,
                         public ::testing::WithParamInterface<SceneCase> {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }
};

TEST_P(ShippedSceneTest, LoadsByIndexAndByName) {
    const SceneCase& c = GetParam();
    E().scenes().LoadImmediately(c.buildIndex);
    EXPECT_EQ(E().scenes().GetActiveScene().name, c.name);
    // Running a few frames between the loads lets errors from the scene's first updates reach the
    // log check at the end.
    Step(3);
    E().scenes().LoadImmediately(c.name);
    EXPECT_EQ(E().scenes().GetActiveScene().buildIndex, c.buildIndex);
    if (c.levels) {
        // Looked up after the second load, so the pointer belongs to the scene now active.
        GameObject* root = E().FindGameObjectWithTag("GameController");
        ASSERT_NE(root, nullptr) << "gameplay scenes are rooted at the object tagged GameController";
        size_t levels = 0;
        for (int i = 0; i < root->transform().childCount(); ++i) {
            GameObject& child = root->transform().GetChild(i)->gameObject();
            // Only direct children whose name starts with "Level_" count; other objects under the
            // root are passed over.
            if (child.name().rfind("Level_", 0) != 0) continue;
            ++levels;
            // activeSelf is the level's own switch, so an inactive parent could not hide a level
            // left on.
            EXPECT_FALSE(child.activeSelf()) << child.name();
        }
        EXPECT_EQ(levels, c.levels);
    }
    EXPECT_TRUE(log().Texts(LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedSceneTest,
                         ::testing::Values(SceneCase{0, "Splash", 0}, SceneCase{1, "baked scene mainmenu", 0},
                                           SceneCase{2, "LevelSelection", 0}, SceneCase{3, "GunSelection", 0},
                                           SceneCase{4, "GamePlay", 12}, SceneCase{5, "VehicleSelection", 0},
                                           SceneCase{6, "GamePlayTeam", 10},
                                           SceneCase{7, "GamePlaySniper", 10}, SceneCase{8, "Training", 0},
                                           SceneCase{9, "AssetsLoading", 0}, SceneCase{10, "TapToPlay", 0}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             // Test names allow no spaces, which "baked scene mainmenu" has, so
                             // the index names the case.
                             return std::to_string(info.param.buildIndex);
                         });

class ShippedFlowTest : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }
};

TEST_F(ShippedFlowTest, SplashOpensTheMainMenu) {
    // The limit below comes to 13.3 s: 12.8 s of waits and 0.5 s to spare.
    E().scenes().LoadImmediately(0);
    // With no services at all the start-up waits out its limits: consent 5 s, the Firebase request 0.3 s,
    // the hand-over 0.5 s, then at most the launch wait of 7 s.
    EXPECT_TRUE(
        RunUntil([&] { return E().scenes().GetActiveScene().buildIndex == 1; }, 5 + 0.3 + 0.5 + 7 + 0.5));
}

TEST_F(ShippedFlowTest, AutoFireSettingIsWrittenFromTheMenu) {
    E().scenes().LoadImmediately(1);
    Step();
    EXPECT_FALSE(ClickWidget(E(), "AutoFireToggle")) << "the settings panel is closed";
    ASSERT_TRUE(ClickWidget(E(), "SettingsBtn"));
    ASSERT_TRUE(ClickWidget(E(), "AutoFireToggle"));
    EXPECT_EQ(E().store().GetInt("IsAutoFire"), 1);
    // Here the toggle is named through its parent, and the second click takes the stored value
    // from 1 back to 0.
    ASSERT_TRUE(ClickWidget(E(), "SettingPanel/AutoFireToggle"));
    EXPECT_EQ(E().store().GetInt("IsAutoFire"), 0);
}

TEST_F(ShippedFlowTest, EveryTemplateInstantiates) {
    ContentLibrary* lib = ContentLibrary::Of(E());
    ASSERT_NE(lib, nullptr);
    const auto names = lib->TemplateNames();
    EXPECT_FALSE(names.empty());
    for (const auto& name : names) EXPECT_NE(E().Instantiate(*lib->GetTemplate(name)), nullptr) << name;
    // Catches a template that yields an object but logs an error while doing so.
    EXPECT_TRUE(log().Texts(LogLevel::Error).empty());
}

// A level's mesh goes with its scene: the next level's walkers are placed on their own mesh, not found
// too far from the last one.
TEST_F(ShippedFlowTest, TheNextLevelsAgentsAreNotPlacedOnTheLastLevelsMesh) {
    auto& gm = GameManager::Instance();
    gm.gameMode = GameManager::GameModes::Survival;
    gm.SessionStatus = 1;
    // Both levels load the same scene in one engine, in this order, so a mesh left over from level
    // 8 would still be there when level 9 places its walkers.
    for (int level : {8, 9}) {
        SCOPED_TRACE(level);
        gm.CurrentLevel = level;
        E().scenes().LoadImmediately(4);
        RunFor(0.5);
        ASSERT_TRUE(NavigationWorld::Of(E()).built());
    }
    // The match is on the warning's wording, so this text has to follow any change to the engine's
    // message.
    for (const std::string& w : log().Texts(LogLevel::Warning))
        EXPECT_EQ(w.find("too far from the navigation mesh"), std::string::npos) << w;
}

// The waves level bakes its mesh over the ground where its enemies and the player are, with room
// around them, not over all of the scene's ground.
TEST_F(ShippedFlowTest, TheWavesLevelsMeshCoversTheLevelNotTheWholeScene) {
    auto& gm = GameManager::Instance();
    gm.gameMode = GameManager::GameModes::Survival;
    gm.CurrentLevel = 3;
    gm.SessionStatus = 1;
    E().scenes().LoadImmediately(4);
    RunFor(0.5);
    ASSERT_TRUE(NavigationWorld::Of(E()).built());
    GameObject* level = E().Find("Level_03");
    ASSERT_NE(level, nullptr);
    NavMeshHit hit;
    size_t places = 0;
    // An explicit stack walks the level object and all its descendants, whatever their depth.
    std::vector<Transform*> stack{&level->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
        // Height is dropped because the search radius is only 1: an object at (12, 5, 40) is
        // tested at (42, 0, 40) and (-18, 0, 40).
        const Vector3 p(t->position().x, 0, t->position().z);
        // Sideways: the level's far wall stands 30 m behind some of them.
        for (const Vector3& side : {Vector3(30, 0, 0), Vector3(-30, 0, 0)})
            EXPECT_TRUE(Navigation::SamplePosition(p + side, hit, 1)) << t->gameObject().name();
        ++places;
    }
    // Without this, a level with hardly any objects would pass the loop having tested almost
    // nothing.
    EXPECT_GT(places, 10u);
    EXPECT_FALSE(Navigation::SamplePosition({150, 0, 150}, hit, 1)) << "the scene's ground reaches here";
}

}  // namespace
