/*
 * Checks small scene helpers: timed destroyers, a mover, a fan, start-up switches and a log call.
 * Each test attaches a component, advances the engine and compares the result with the time
 * passed. An engine::Ref turns false once its object is destroyed, which is how the lifetime tests
 * see the end.
 */
#include "engine/audio.h"
#include "engine/device.h"
#include "gameplay/level/SceneUtilities.h"
#include "tests/harness/harness.h"

namespace {

class SceneUtilities : public testing_harness::EngineFixture {};

TEST_F(SceneUtilities, AutoDestroyCountsRealTimeEvenWhilePaused) {
    auto* go = Make("flash");
    // Inactive until the pause is set, so the whole countdown runs at time scale 0.
    go->SetActive(false);
    go->AddComponent<AutoDestroy>()->DestructiveTime = 1.0f;
    engine::Ref<engine::GameObject> ref(go);
    E().time().timeScale(0);
    go->SetActive(true);
    RunFor(0.9);
    EXPECT_TRUE(ref);
    RunFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneUtilities, TimedObjectDestroyerUsesGameTimeFromStart) {
    engine::Ref<engine::GameObject> ref(Make("corpse"));
    ref->AddComponent<TimedObjectDestroyer>();
    RunFor(9.9);
    EXPECT_TRUE(ref);
    RunFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneUtilities, AutoMoveStepsInItsOwnAxesEveryTwentiethOfASecond) {
    auto* go = Make("train");
    go->transform().rotation(engine::Euler(0, 90, 0));
    go->AddComponent<AutoMove>()->MoveOffset = {0, 0, 1};
    // Twenty steps of 1 unit fit into the second, and the 90-degree yaw points local z along world
    // x.
    RunFor(1.0, 0.01);
    EXPECT_NEAR(go->transform().position().x, 20, 1e-3);
    EXPECT_NEAR(go->transform().position().z, 0, 1e-3);
}

TEST_F(SceneUtilities, FanTurnsAtItsSpeedInGameTime) {
    auto* fan = Make("fan")->AddComponent<FanRotation>();
    Step(1);  // start
    RunFor(2.0);
    // 10 degrees a second for 2 seconds.
    EXPECT_NEAR(fan->transform().eulerAngles().y, 20, 0.2);
}

TEST_F(SceneUtilities, StartSwitchesAndAnimationEventHelpers) {
    auto* env = Make("env");
    auto* warehouse = Make("warehouse");
    warehouse->SetActive(false);
    auto* opt = Make("opt")->AddComponent<ForOptimization>();
    opt->environment = env;
    opt->WareHouse = warehouse;
    auto* d = Make("door")->AddComponent<DisableGameObject>();
    Step();
    EXPECT_FALSE(env->activeSelf());
    EXPECT_TRUE(warehouse->activeSelf());
    d->DisableGameObjectt();
    EXPECT_FALSE(d->gameObject().activeSelf());
    Make("dbg")->AddComponent<Debuglog>()->DebugLoggError("boom");
    EXPECT_TRUE(log().Contains("boom"));
}

}  // namespace
