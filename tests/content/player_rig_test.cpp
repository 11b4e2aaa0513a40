// The player rig of the shipped gameplay scenes, driven by the shipped input file the way
// `ironvale run --scene 4 --input` drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "engine/layers.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/scenedata/loader.h"
#include "engine/ui.h"
#include "frontend/session/Session.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/weapons/weaponselector.h"
#include "gameplay/weapons_package/WeaponLauncher.h"
#include "tests/harness/harness.h"

namespace {

class PlayerRigTest : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }
    // The game record is filled before the load, so objects that read the mode, level or session
    // status while waking find them set.
    void Enter(GameManager::GameModes mode, int buildIndex) {
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = 1;
        gm.SessionStatus = 1;
        E().scenes().LoadImmediately(buildIndex);
    }
    // Runs the scripted input until `t` seconds after the scene was entered.
    void PlayUntil(InputScript& script, double t) {
        // The time t is absolute, so successive calls continue from where the last one stopped,
        // and a t already reached runs nothing. The clock is a sum of 1/60 steps, and the 1e-9
        // slack stops a rounding error just below t from adding a frame.
        while (clock_ < t - 1e-9) {
            // Input is applied before the step, so the frame sees the script's state for the time
            // at which it begins.
            script.Apply(E(), clock_);
            Step();
            clock_ += 1.0 / 60.0;
        }
    }
    // Advanced only by PlayUntil. Frames run through RunFor do not count, so mixing the two would
    // shift the script against the scene.
    double clock_ = 0;
};

TEST_F(PlayerRigTest, ShippedInputWalksRunsJumpsTurnsAndShoots) {
    Enter(GameManager::GameModes::Survival, 4);
    InputScript script =
        InputScript::FromFile(std::string(IRONVALE_CONTENT_DIR) + "/input/walk_jump_shoot.json");
    auto* pc = E().FindObjectOfType<playercontroller>();
    auto* sel = weaponselector::instance();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(sel, nullptr);
    engine::Transform& body = pc->transform();

    PlayUntil(script, 6.0);
    EXPECT_TRUE(pc->controller->isGrounded()) << "the player stands on the scene's ground";
    // Still at the starting z after six seconds: the script has not walked the player forward yet,
    // so the distance checked below comes from the run.
    EXPECT_NEAR(body.position().z, 0, 1e-3f);
    EXPECT_EQ(sel->ammotext->text, "30 / 120") << "the rifle is in hand";

    PlayUntil(script, 7.5);
    EXPECT_TRUE(pc->running);
    PlayUntil(script, 8.5);
    EXPECT_GT(body.position().z, 8.0f);

    float peak = 0;
    // The height is sampled every 0.05 s, which is three frames, because the top of the jump falls
    // at no fixed time. The first pass adds no frame, as the clock already stands at 8.5.
    for (double t = 8.5; t < 9.4; t += 0.05) {
        PlayUntil(script, t);
        peak = std::max(peak, body.position().y);
    }
    EXPECT_GT(peak, 0.05f) << "the jump left the ground";

    PlayUntil(script, 10.0);
    EXPECT_NEAR(body.eulerAngles().y, 90, 3) << "a quarter second of look input at full sensitivity";

    // The launcher is looked up below the first gun, the one whose rounds the ammo text shows.
    auto* muzzle = sel->Weapons[0]->gameObject().GetComponentInChildren<WeaponLauncher>();
    PlayUntil(script, 11.2);
    EXPECT_GE(muzzle->shotsFired(), 8);
    // The exact number of shots is left open, so the texts are derived from it. With 8 shots the
    // magazine reads "22 / 120", and after the reload "30 / 112".
    const int fired = muzzle->shotsFired();
    EXPECT_EQ(sel->ammotext->text, std::to_string(30 - fired) + " / 120");
    PlayUntil(script, 14.0);
    EXPECT_EQ(sel->ammotext->text, "30 / " + std::to_string(120 - fired)) << "reloaded from the reserve";

    PlayUntil(script, 14.5);
    EXPECT_EQ(sel->grenadetext->text, "2");
    PlayUntil(script, 15.5);
    EXPECT_TRUE(pc->crouching);
    PlayUntil(script, 18.0);
    EXPECT_FALSE(pc->crouching);
    EXPECT_EQ(sel->currentweapon, 0) << "no other gun is owned";

    // The log is checked at the end, so a warning or error from any part of the scripted run fails
    // the test.
    EXPECT_TRUE(log().Texts(engine::LogLevel::Warning).empty());
    EXPECT_TRUE(log().Texts(engine::LogLevel::Error).empty());
}

struct RigScene {
    GameManager::GameModes mode;
    int buildIndex;
    // The expected size of the weapon list, which differs between scenes: 6, 6 and 2.
    int guns;
};

void PrintTo(const RigScene& c, std::ostream* os) {
    *os << "scene " << c.buildIndex;
}

// Takes the content registration and Enter from the rig fixture and adds only the scene as a
// parameter.
class RigSceneTest : public PlayerRigTest, public ::testing::WithParamInterface<RigScene> {};

TEST_P(RigSceneTest, EveryGameplaySceneArmsThePlayer) {
    Enter(GetParam().mode, GetParam().buildIndex);
    // One second lets the rig start and the body settle, which the grounded check below depends
    // on.
    RunFor(1.0);
    auto* sel = weaponselector::instance();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(static_cast<int>(sel->Weapons.size()), GetParam().guns);
    EXPECT_TRUE(sel->Weapons[0]->gameObject().activeSelf());
    auto* pc = E().FindObjectOfType<playercontroller>();
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->controller->isGrounded());
    // The player is on its own layer: enemies' sight and shots see it, its own crouch check and the
    // interactive-object look of the untie step do not.
    EXPECT_EQ(pc->gameObject().layer(), engine::Layers::Player);
    EXPECT_TRUE(engine::LayerMask::Contains(engine::Physics::DefaultRaycastLayers, engine::Layers::Player));
    EXPECT_FALSE(engine::LayerMask::Contains(pc->mask, engine::Layers::Player));
    EXPECT_FALSE(
        engine::LayerMask::Contains(engine::LayerMask::GetMask("Interactive Objs"), engine::Layers::Player));
    // The message climbs from the tagged object through its parents, so the receiver may sit
    // higher in the rig. The bar must then read one half, so 450 has to be exactly half of what it
    // counts as full.
    E().FindGameObjectWithTag("Player")->SendMessageUpwards("Damage", 450.0f);
    EXPECT_FLOAT_EQ(LevelManager::Instance()->Game_Elements.healthBar->fillAmount(), 0.5f);
    EXPECT_TRUE(log().Texts(engine::LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, RigSceneTest,
                         ::testing::Values(RigScene{GameManager::GameModes::Survival, 4, 6},
                                           RigScene{GameManager::GameModes::Team, 6, 6},
                                           RigScene{GameManager::GameModes::Sniper, 7, 2}));

}  // namespace
