// The sky-dive of the shipped Freefall level, the last-bullet shot of the shipped Last Stand, and the
// slow-motion aid next to pause.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/sequences/LastBullet.h"
#include "gameplay/sequences/SkyDiver.h"
#include "gameplay/sequences/SlowMotion.h"
#include "tests/gameplay/shipped_level.h"

namespace {

using engine::Vector3;
using GM = GameManager::GameModes;

// ---------------------------------------------------------------- sky-dive

class SkyDiveTest : public shipped_level::ShippedLevel {
  protected:
    // Freefall, up to the jump: the player's feet leave the plane and the diver takes over.
    SkyDiver& Jump() {
        // The hand-over from player to diver takes a few frames after the level loads. The two
        // checks confirm it before a test begins to use the diver.
        Enter(GM::Survival, 7);
        Step(3);
        EXPECT_FALSE(M().MainPlayer->activeSelf());
        EXPECT_TRUE(Obj("DiveRoot")->activeSelf());
        return *Obj("Diver")->GetComponent<SkyDiver>();
    }
    float Height(const SkyDiver& d) { return d.transform().position().y; }
};

TEST_F(SkyDiveTest, WithoutSteeringTheChuteOpensBy50UnitsAndTheLandingOutsideTheZoneLoses) {
    SkyDiver& diver = Jump();
    // Gives the camera rig time to reach its Dive state and make the dive camera the main one.
    RunFor(1.1);
    auto* rig = CameraManager::Instance();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->activeStateID, "Dive");
    EXPECT_TRUE(rig->isController);
    EXPECT_FALSE(rig->isSmoothFollow);
    EXPECT_EQ(engine::Camera::main(), Obj("DiveCam")->GetComponent<engine::Camera>());
    // The stick released: no forward push, the fall force stays at 900 down.
    EXPECT_EQ(diver.constForce->relativeForce(), Vector3(0, -300, 0));
    EXPECT_EQ(diver.constForce->force(), Vector3(0, -900, 0));

    // The condition is polled as the simulation advances, so the height is read close to the
    // moment of opening. The lower bound of 48 allows for the distance fallen within that frame.
    ASSERT_TRUE(RunUntil([&] { return diver.curSate == SkyDiver::DiveState::parachute; }, 30));
    EXPECT_LE(Height(diver), 50.0f);
    EXPECT_GT(Height(diver), 48.0f) << "the frame the ground came within 50 units";
    EXPECT_TRUE(Obj("DiverChute1")->activeSelf());
    // The weaker push is applied on the frame after the state changes: the relative force goes
    // from -300 to -80.
    Step();
    EXPECT_EQ(diver.constForce->relativeForce(), Vector3(0, -80, 0)) << "under the chute";

    ASSERT_TRUE(RunUntil([&] { return diver.landed(); }, 30));
    EXPECT_TRUE(diver.rb->isKinematic());
    EXPECT_TRUE(GameManager::Instance().isLevelWinOrLose);
    EXPECT_TRUE(log().Contains("Sky-dive: landed outside the landing zone"));
    // The outcome is already decided on landing, but the log entry and the failure panel come
    // later, so the test waits just over two seconds.
    RunFor(2.1);
    EXPECT_EQ(log().Count("GamePlay_LevelFail_Survival"), 1u) << "a loss, not a level without an end";
    EXPECT_TRUE(M().Game_Elements.LevelFailed->activeSelf());
    EXPECT_FALSE(log().Contains("Diver Landed"));
}

TEST_F(SkyDiveTest, TheButtonOpensTheChuteHighUpAndItGrowsAndSlowsTheFall) {
    SkyDiver& diver = Jump();
    RunFor(2.0);
    const float high = Height(diver);
    // Far above the 50 units at which the chute opens by itself, so what follows can only come
    // from the button.
    ASSERT_GT(high, 300.0f);
    ASSERT_TRUE(Click("ParaOpenBtn"));
    EXPECT_EQ(diver.curSate, SkyDiver::DiveState::parachute);
    EXPECT_FALSE(Obj("ParaOpenBtn")->activeSelf());
    engine::GameObject* chute = Obj("DiverChute1");
    EXPECT_TRUE(chute->activeSelf());
    // The chute appears at 0.3 of its size and has grown to 1 three seconds later.
    EXPECT_FLOAT_EQ(chute->transform().localScale().x, 0.3f);
    EXPECT_TRUE(Obj("Harness1")->activeSelf());
    EXPECT_TRUE(Obj("Harness2")->activeSelf());
    EXPECT_TRUE(Obj("Clouds")->GetComponent<engine::ParticleSystem>()->isStopped());
    EXPECT_TRUE(diver.anim->GetTrigger("Para"));
    RunFor(3.0);
    EXPECT_FLOAT_EQ(chute->transform().localScale().x, 1.0f);
    // Falling is negative y, so a value above -6 means the diver sinks at less than 6 units a
    // second.
    EXPECT_GT(diver.rb->velocity().y, -6.0f) << "the cloth holds the diver back";
    // A second opening that started over would put the scale back to 0.3.
    diver.ParaOpenBtnPressed();  // opening it again changes nothing
    EXPECT_FLOAT_EQ(chute->transform().localScale().x, 1.0f);
    // Goes below 50 units to prove that the automatic opening stays silent once the chute is out.
    // The limit is long because the descent is slow: 255 units at 6 a second already take over 42
    // seconds.
    ASSERT_TRUE(RunUntil([&] { return Height(diver) < 45; }, 120));
    EXPECT_FALSE(log().Contains("Sky-dive: Diver's parachute opens by itself")) << "nor at 50 units";
}

TEST_F(SkyDiveTest, TheChosenCharactersDiverAndChuteAreShown) {
    // Has to be set before Jump(), which loads the level where the model is chosen.
    GameManager::Instance().selectedChractor = 3;
    SkyDiver& diver = Jump();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(Obj("DiverModel" + std::to_string(i))->activeSelf(), i == 3) << i;
    EXPECT_EQ(diver.diver, Obj("DiverModel3"));
    diver.ParaOpenBtnPressed();
    EXPECT_TRUE(Obj("DiverChute3")->activeSelf());
    EXPECT_FALSE(Obj("DiverChute1")->activeSelf());
}

TEST_F(SkyDiveTest, SteeredIntoTheZoneTheDiverLandsAndThePlayerTakesOver) {
    SkyDiver& diver = Jump();
    // Holds the stick forward for the whole descent, which carries the diver into the zone.
    // Without this push the diver lands outside it and the level is lost.
    E().input().SetAxis("Joystick Move Y", 1);
    ASSERT_TRUE(RunUntil([&] { return log().Contains("Diver Landed"); }, 30));
    E().input().SetAxis("Joystick Move Y", 0);
    EXPECT_FALSE(diver.gameObject().activeSelf());
    EXPECT_TRUE(M().MainPlayer->activeSelf());
    EXPECT_TRUE(Obj("Controls")->activeSelf());
    EXPECT_TRUE(Obj("Crosshair")->activeSelf());
    EXPECT_EQ(engine::Camera::main(), Obj("FPSCamera")->GetComponent<engine::Camera>());
    EXPECT_EQ(M().minimap->target, M().PlayerMain);
    // The enemy divers come down on their own chutes; their landings count for nothing.
    RunFor(20.0);
    // All three enemy divers must have landed by now. Exactly one completion and no failure in the
    // log then shows that only the player's landing was counted.
    int landed = 0;
    for (EnemySkyDiver* enemy : E().FindObjectsOfType<EnemySkyDiver>()) {
        EXPECT_EQ(enemy->curSate, SkyDiver::DiveState::parachute);
        landed += enemy->landed() ? 1 : 0;
    }
    EXPECT_EQ(landed, 3);
    EXPECT_EQ(log().Count("GamePlay_LevelComplete_Survival"), 1u);
    EXPECT_EQ(log().Count("GamePlay_LevelFail_Survival"), 0u);
}

TEST_F(SkyDiveTest, ACrashLosesTheLevelOnce) {
    SkyDiver& diver = Jump();
    diver.Die();
    // The second call must not report another loss; the log is read once the delayed result has
    // had time to appear.
    diver.Die();
    RunFor(2.1);
    EXPECT_EQ(log().Count("GamePlay_LevelFail_Survival"), 1u);
}

// ---------------------------------------------------------------- last bullet

class LastBulletTest : public shipped_level::ShippedLevel {
  protected:
    // Last Stand with the player `distance` units in front of the commander.
    engine::GameObject* Commander(float distance = 0) {
        Enter(GM::Survival, 12);
        Step();
        engine::GameObject* boss = Obj("Commander");
        // A distance of 0 keeps the level's own placement, which is at least 8 units away.
        // Otherwise the player goes to that distance on the commander's -z side.
        if (distance > 0) {
            const Vector3 at = boss->transform().position() - Vector3(0, 0, distance);
            M().FPS_player->transform().position(at);
            Player().transform().position(at);
            // Passes the new positions to physics at once, so the kill that follows does not work
            // with the old ones.
            engine::Physics::SyncTransforms();
        }
        return boss;
    }
    // As a shot reaches it: on its hit box.
    void Kill() { Obj("CommanderHitBox")->SendMessage("ApplyDamage", 1000); }
    size_t VoicePlays() {
        return Obj("EnemyDeathVoice")->GetComponent<engine::AudioSource>()->history().size();
    }
};

TEST_F(LastBulletTest, FromAfarTheBulletFliesSevenSecondsThenEndsTheLevelOnce) {
    engine::GameObject* boss = Commander();
    // Read before the kill, so the expected flight path does not depend on what happens to the
    // body afterwards.
    const Vector3 target = boss->transform().position();
    EXPECT_GE(engine::Distance(target, Player().transform().position()), 8.0f);
    Kill();
    EXPECT_TRUE(log().Contains("Last bullet: Commander"));
    EXPECT_FALSE(Player().activeSelf());
    EXPECT_FALSE(Obj("FPSCamera")->activeInHierarchy());
    EXPECT_FALSE(Obj("ControlsRoot")->activeSelf());
    EXPECT_FALSE(Obj("Crosshair")->GetComponent<engine::Image>()->enabled());
    EXPECT_TRUE(M().LastBulletEffect->activeSelf());
    // The level stays undecided while the bullet flies. A win declared here would end the level
    // before the shot lands.
    EXPECT_FALSE(M().outcomeDecided());
    Step();
    EXPECT_EQ(engine::Camera::main(), Obj("BulletCamera")->GetComponent<engine::Camera>());
    // The kill itself may already have played a voice clip, so the line at impact is counted from
    // here.
    const size_t voiceAtDeath = VoicePlays();

    engine::GameObject* bullet = Obj("Bullet");
    const Vector3 from = bullet->transform().position();
    // The bullet aims 2 units above the commander's position, not at its origin.
    const Vector3 hit = target + Vector3(0, 2, 0);
    // Half of the 7-second flight. Being near the midpoint of start and target shows that the
    // bullet moves at an even speed in a straight line.
    RunFor(3.5);
    EXPECT_NEAR(engine::Distance(bullet->transform().position(), (from + hit) * 0.5f), 0, 0.5f) << "halfway";
    EXPECT_FALSE(M().outcomeDecided());
    // Brings the total to 3.5 + 3.55 = 7.05 seconds, just past the impact.
    RunFor(3.55);
    EXPECT_TRUE(log().Contains("Last bullet: hit"));
    EXPECT_NEAR(engine::Distance(bullet->transform().position(), hit), 0, 1e-3);
    EXPECT_FALSE(Obj("BulletModel")->activeSelf());
    EXPECT_GE(Obj("BloodSplash")->GetComponent<engine::ParticleSystem>()->playCount(), 1);
    EXPECT_TRUE(M().levelWon());
    EXPECT_EQ(VoicePlays(), voiceAtDeath + 1) << "the death line 7 s after the shot";
    RunFor(2.1);
    EXPECT_EQ(log().Count("GamePlay_LevelComplete_Survival"), 1u);
    EXPECT_TRUE(M().Game_Elements.FinalComplete->activeSelf()) << "the last level of the mode";
    EXPECT_EQ(GameManager::Instance().IsLost(), false);
}

struct CloseKill {
    float distance;
    // True when the kill starts the bullet sequence, false when the level is won on the spot.
    bool flight;
};

class LastBulletDistance : public LastBulletTest, public ::testing::WithParamInterface<CloseKill> {};

TEST_P(LastBulletDistance, EndsTheLevelOnceAtOnceOrAfterTheFlight) {
    engine::GameObject* boss = Commander(GetParam().distance);
    // The two cases are only 0.1 units apart, so the placement is confirmed first. A small shift
    // could move a case across the limit.
    EXPECT_NEAR(engine::Distance(boss->transform().position(), Player().transform().position()),
                GetParam().distance, 1e-3);
    Kill();
    EXPECT_EQ(log().Contains("Last bullet: close kill"), !GetParam().flight);
    EXPECT_EQ(M().LastBulletEffect->activeSelf(), GetParam().flight);
    EXPECT_EQ(M().outcomeDecided(), !GetParam().flight) << "a close kill clears the level at once";
    EXPECT_EQ(Player().activeSelf(), !GetParam().flight);
    // Long enough for both cases: 7 seconds of flight plus about 2 seconds until the completion is
    // logged. The short case uses the same wait to show that no second completion follows.
    RunFor(9.5);
    EXPECT_EQ(log().Count("GamePlay_LevelComplete_Survival"), 1u);
    EXPECT_TRUE(M().levelWon());
}

// The limit belongs to the flight: exactly 8 units starts it, 7.9 does not.
INSTANTIATE_TEST_SUITE_P(Distances, LastBulletDistance,
                         ::testing::Values(CloseKill{7.9f, false}, CloseKill{8.0f, true}),
                         [](const auto& info) { return info.param.flight ? "AtEightUnits" : "Below8Units"; });

TEST_F(LastBulletTest, OnFpsBringsBackThePlayersView) {
    Commander();
    M().OnFps(nullptr);
    EXPECT_TRUE(Player().activeSelf());
    EXPECT_TRUE(Obj("ControlsRoot")->activeSelf());
    EXPECT_TRUE(Obj("Crosshair")->GetComponent<engine::Image>()->enabled());
}

// ---------------------------------------------------------------- slow motion

struct SlowCase {
    const char* name;
    bool enabled;
    bool pauseFirst;      // pause before the key goes down
    bool pauseWhileHeld;  // pause while the key is held
    float whileHeld;      // time scale with the key down
    float afterRelease;   // time scale once it is released
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowMotionTest : public shipped_level::ShippedLevel, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(SlowMotionTest, TouchesTheTimeScaleOnlyWhileItsKeyIsHeldAndPauseHolds) {
    const SlowCase& c = GetParam();
    Enter(GM::Survival, 3);
    auto* slow = Make("SlowMotion")->AddComponent<SlowMotion>();
    slow->enableSloMo = c.enabled;
    RunFor(0.5);
    auto& clock = E().time();
    EXPECT_FLOAT_EQ(clock.timeScale(), 1);
    // Taken before the key is touched, so the release can be checked against the scene's own value
    // and not a fixed number.
    const float step = clock.fixedDeltaTime();  // as the scene's quality settings left it
    if (c.pauseFirst) M().PauseGame();
    E().input().SetKey("Q", true);
    Step(5);
    if (c.pauseWhileHeld) M().PauseGame();
    Step(5);
    EXPECT_FLOAT_EQ(clock.timeScale(), c.whileHeld);
    if (c.whileHeld == SlowMotion::kSlowScale) {
        // Physics steps shrink along with time: 0.005 game seconds at quarter speed last 0.02 real
        // seconds, so slowed motion stays smooth.
        EXPECT_FLOAT_EQ(clock.fixedDeltaTime(), 0.005f);
    }
    // Releasing the key puts the time scale back to 1 only if the game is running. During a pause
    // it has to stay 0, or letting go of the key would resume the game.
    E().input().SetKey("Q", false);
    Step(5);
    EXPECT_FLOAT_EQ(clock.timeScale(), c.afterRelease);
    EXPECT_FLOAT_EQ(clock.fixedDeltaTime(), step);
    if (c.pauseFirst || c.pauseWhileHeld) {
        // Thirty frames must leave game time unchanged, which proves the pause by its effect and
        // not just by the scale. Resuming then has to give full speed, not the quarter speed from
        // before the pause.
        const float timer = clock.time();
        Step(30);
        EXPECT_FLOAT_EQ(clock.time(), timer) << "still paused";
        M().ResumeGame();
        Step(5);
        EXPECT_FLOAT_EQ(clock.timeScale(), 1);
    }
}

// In held_while_paused the key goes down at scale 0 and must not raise it to 0.25. In
// paused_while_held the slow scale is already active when the pause sets it to 0, and the release
// leaves it there.
INSTANTIATE_TEST_SUITE_P(Cases, SlowMotionTest,
                         ::testing::Values(SlowCase{"off_by_default", false, false, false, 1, 1},
                                           SlowCase{"held_quarter_speed", true, false, false, 0.25f, 1},
                                           SlowCase{"off_while_paused", false, true, false, 0, 0},
                                           SlowCase{"held_while_paused", true, true, false, 0, 0},
                                           SlowCase{"paused_while_held", true, false, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
