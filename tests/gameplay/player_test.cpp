/*
 * Drives the player through simulated input, messages and direct calls, then checks movement,
 * look, health and character set-up. Standing() gives the rig that the movement tests start from:
 * ground, player, and ten frames for the first fall to end. A test then sets axes or buttons,
 * advances the engine with Step (frames) or RunFor (seconds), and reads the result from the
 * character controller, the player controller, the camera, the level or the audio history. Input
 * stays set until it is changed, so phases of one test build on each other. Health tests also
 * collect OnHit values and camera messages.
 */
#include <cmath>

#include "core/GameManager.h"
#include "engine/device.h"
#include "gameplay/player/LadderZone.h"
#include "gameplay/player/PlayerCollision.h"
#include "gameplay/player/SetHandIk.h"
#include "gameplay/player/SetPlayer.h"
#include "tests/gameplay/gameplay_world.h"

namespace {

using gameplay_world::MessageLog;
using GameModes = GameManager::GameModes;

class PlayerTest : public gameplay_world::World {
  protected:
    // The player standing on the ground, settled after its first fall onto it.
    Rig Standing() {
        Ground();
        Rig r = Player();
        Step(10);
        EXPECT_TRUE(r.cc->isGrounded());
        return r;
    }
    // Turns the camera's x angle into degrees above the horizon. Angles over 180 are upward tilts
    // that wrapped round, so 355 gives 5, while 10 gives -10 because a positive x angle looks
    // down.
    static float PitchUp(const Rig& r) {
        const float x = r.cam->transform().localEulerAngles().x;
        return x > 180 ? 360 - x : -x;
    }
    // Leaves out the vertical part of the velocity, so that gravity or a jump does not count as
    // walking speed.
    float PlanarSpeed(const Rig& r) const {
        const engine::Vector3 v = r.cc->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
};

// ---------------------------------------------------------------- movement through the input layer

struct Gait {
    const char* name;
    float h, v;
    bool fire2;
    // The expected speed in units per second. It is compared twice: loosely with the body's
    // measured motion and exactly with the speed the controller chose.
    float speed;
    bool running;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const Gait& g, std::ostream* os) {
    *os << g.name;
}

class GaitTable : public PlayerTest, public ::testing::WithParamInterface<Gait> {};

TEST_P(GaitTable, RunningNeedsForwardMotion) {
    const Gait g = GetParam();
    Rig r = Standing();
    E().input().SetAxis("Horizontal", g.h);
    E().input().SetAxis("Vertical", g.v);
    E().input().SetButton("Fire2", g.fire2);
    RunFor(1.0);
    EXPECT_NEAR(PlanarSpeed(r), g.speed, 0.05f);
    EXPECT_EQ(r.pc->running, g.running);
    EXPECT_FLOAT_EQ(r.pc->speed, g.speed);
}

// Holding Fire2 doubles the speed from 4 to 8 only in the forward case. Backwards (v = -1) and
// sideways (h = 1, v = 0) stay at 4 with running false, although the button is down.
INSTANTIATE_TEST_SUITE_P(Cases, GaitTable,
                         ::testing::Values(Gait{"Walk", 0, 1, false, 4, false},
                                           Gait{"Run", 0, 1, true, 8, true},
                                           Gait{"RunBackwards", 0, -1, true, 4, false},
                                           Gait{"RunSideways", 1, 0, true, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, WalksAlongTheCameraHeadingAndStopsWithTheStick) {
    Rig r = Standing();
    r.go->transform().rotation(engine::Euler(0, 90, 0));
    // Gives the look component the same base heading as the turned body, so that the two agree
    // before the walk starts.
    r.look->originalRotation = r.go->transform().rotation();
    E().input().SetAxis("Vertical", 1);
    RunFor(1.0);
    const engine::Vector3 p = r.go->transform().position();
    // One second at walking speed 4 covers about 4 units. A yaw of 90 degrees turns forward from
    // +z to +x, which is why z must stay near 0.
    EXPECT_NEAR(p.x, 4, 0.2f) << "forward is the camera's heading, turned to +x";
    EXPECT_NEAR(p.z, 0, 0.05f);
    EXPECT_TRUE(r.steps->isPlaying());
    EXPECT_EQ(r.steps->clip->name, "walk_loop");
    E().input().SetAxis("Vertical", 0);
    Step(3);
    EXPECT_LT(PlanarSpeed(r), 0.01f);
    EXPECT_FALSE(r.steps->isPlaying()) << "footsteps pause when the body stands still";
}

TEST_F(PlayerTest, NoHorizontalMotionWhenNotRespondingToInput) {
    Rig r = Standing();
    r.pc->respondstoInput = false;
    E().input().SetAxis("Vertical", 1);
    RunFor(0.5);
    EXPECT_NEAR(r.go->transform().position().z, 0, 1e-3f);
}

TEST_F(PlayerTest, JumpWaitsForItsIntervalLeavesTheGroundAndLands) {
    Rig r = Standing();
    // The fall inside Standing() can already have played a landing sound, so the later check
    // counts from this number and not from zero.
    const size_t landings = Plays(r.voice, "land");
    E().input().TapButton("Jump");
    Step(3);
    EXPECT_TRUE(r.cc->isGrounded()) << "no jump before the first allowed time";
    RunFor(1.5);
    E().input().TapButton("Jump");
    // The jump unfolds over two frames: the first sets the animator flag and plays the clip on the
    // footstep source, and the second lifts the body and plays the clip on the voice source.
    // Checking both after a single frame would fail.
    Step(1);
    EXPECT_TRUE(r.cam->GetComponent<engine::Animator>()->GetBool("jump"));
    EXPECT_EQ(Plays(r.steps, "jump"), 1u);
    Step(1);
    EXPECT_FALSE(r.cc->isGrounded());
    EXPECT_GT(r.go->transform().position().y, 0.01f);
    EXPECT_EQ(Plays(r.voice, "jump"), 1u) << "leaving the ground";
    ASSERT_TRUE(RunUntil([&] { return r.cc->isGrounded(); }, 2));
    // The loop above ends on the frame that reports ground contact. One more frame lets the
    // landing sound play and the animator flag clear.
    Step();
    EXPECT_EQ(Plays(r.voice, "land"), landings + 1);
    EXPECT_FALSE(r.cam->GetComponent<engine::Animator>()->GetBool("jump"));
    // Airborne frames pushed the next jump 1.5 s past the landing.
    E().input().TapButton("Jump");
    Step(2);
    EXPECT_TRUE(r.cc->isGrounded());
}

TEST_F(PlayerTest, CrouchSlowsLowersTheCameraAndAJumpStandsUp) {
    Rig r = Standing();
    // Together with the two crouched seconds below, this wait takes the test well past the time
    // before which a jump is refused, so the later tap does lift the body.
    RunFor(1.0);
    E().input().TapButton("Crouch");
    E().input().SetAxis("Vertical", 1);
    E().input().SetButton("Fire2", true);
    RunFor(2.0);
    EXPECT_TRUE(r.pc->crouching);
    EXPECT_FLOAT_EQ(r.cc->height(), 1);
    // The centre is half the crouched height of 1, which keeps the bottom of the capsule at the
    // feet: 0.5 - 0.5 = 0.
    EXPECT_FLOAT_EQ(r.cc->center().y, 0.5f);
    EXPECT_NEAR(PlanarSpeed(r), 1, 0.05f) << "crouched, holding run does not run";
    EXPECT_NEAR(r.cam->transform().localPosition().y, 0.9f, 0.01f);
    EXPECT_EQ(r.steps->clip->name, "crouch_loop");
    E().input().TapButton("Jump");
    Step(2);
    EXPECT_FALSE(r.pc->crouching);
    EXPECT_FALSE(r.cc->isGrounded());
}

TEST_F(PlayerTest, ALowCeilingKeepsACrouchedPlayerDown) {
    Rig r = Standing();
    E().input().TapButton("Crouch");
    Step(3);
    ASSERT_TRUE(r.pc->crouching);
    // The ceiling appears only once the player is down, so the body is already low beneath it. The
    // second Crouch tap is then a request to stand up, and it must be refused.
    Box("Ceiling", {0, 1.8f, 0}, {4, 0.2f, 4});
    E().input().TapButton("Crouch");
    Step(3);
    EXPECT_TRUE(r.pc->crouching);
    // Lets the jump interval pass. Otherwise the tap would be ignored and the test would say
    // nothing about standing up during a jump.
    RunFor(1.5);
    E().input().TapButton("Jump");
    Step(2);
    EXPECT_FALSE(r.cc->isGrounded());
    EXPECT_TRUE(r.pc->crouching) << "a jump under the ceiling cannot stand up either";
}

TEST_F(PlayerTest, ClimbsALadderWhileInItsZone) {
    Rig r = Standing();
    auto* ladder = Box("Ladder", {0, 3, 1}, {2, 6, 2});
    // As a trigger the box reports the body inside it without blocking it, so the player can rise
    // through the ladder's volume.
    ladder->GetComponent<engine::BoxCollider>()->isTrigger(true);
    ladder->AddComponent<LadderZone>();
    // The player starts at heading 0, so the final angle check passes only if climbing really
    // turned the body by 180 degrees.
    ladder->transform().rotation(engine::Euler(0, 180, 0));
    // Leaving the ground puts the body on the ladder (on the ground it walks).
    RunFor(1.5);
    E().input().TapButton("Jump");
    E().input().SetAxis("Vertical", 1);
    RunFor(1.0);
    EXPECT_TRUE(r.pc->climbladder);
    EXPECT_GT(r.go->transform().position().y, 1.0f);
    EXPECT_TRUE(r.look->climbing);
    EXPECT_NEAR(engine::Angle(r.go->transform().rotation(), engine::Euler(0, 180, 0)), 0, 2)
        << "the body faces along the ladder";
}

// ---------------------------------------------------------------- look

TEST_F(PlayerTest, LookInputTurnsTheBodyExceptWhilePaused) {
    Rig r = Standing();
    // Holds the mouse axis for 30 frames at time scale 0. If paused input were stored up, it would
    // show as extra degrees in the 30-degree check after resuming.
    E().time().timeScale(0);
    E().input().SetAxis("Mouse X", 1);
    Step(30);
    EXPECT_NEAR(engine::Angle(r.go->transform().rotation(), engine::QuaternionIdentity()), 0, 1e-3f);
    E().time().timeScale(1);
    // Five frames with axis 1 at sensitivity 6 give 5 * 6 = 30 degrees. The axis then goes back to
    // 0, and a second passes so that the turn can finish before it is measured.
    Step(5);
    E().input().SetAxis("Mouse X", 0);
    RunFor(1.0);
    EXPECT_NEAR(r.go->transform().eulerAngles().y, 30, 0.5f) << "5 frames at sensitivity 6";
    E().input().SetButton("Aim", true);
    E().input().SetAxis("Mouse X", 1);
    // Ten frames at the aiming factor of 0.1 add 10 * 0.1 = 1 degree to the 30 already turned,
    // hence 31.
    Step(10);
    E().input().SetAxis("Mouse X", 0);
    RunFor(1.0);
    EXPECT_NEAR(r.go->transform().eulerAngles().y, 31, 0.5f) << "aiming slows the look to 0.1";
}

TEST_F(PlayerTest, EscapeShowsTheCursorWithoutEverLockingIt) {
    Standing();
    E().input().TapKey("Escape");
    Step(2);
    EXPECT_TRUE(E().device().cursorVisible());
    EXPECT_EQ(E().device().cursorLock(), engine::CursorLockMode::None);
    E().input().TapKey("Escape");
    Step(2);
    EXPECT_FALSE(E().device().cursorVisible());
}

// ---------------------------------------------------------------- health

struct Hit {
    float damage;
    // Health left from a start of 900. It is not clamped at zero: a hit of 1000 leaves -100.
    float health;
    // Fill of the health bar as a fraction of 900, which stops at 0 even when health is negative.
    float bar;
};

void PrintTo(const Hit& h, std::ostream* os) {
    *os << "damage " << h.damage;
}

class DamageTable : public PlayerTest, public ::testing::WithParamInterface<Hit> {};

TEST_P(DamageTable, LowersHealthByTheHitAndRedrawsTheBar) {
    LevelManager* level = Level();
    Rig r = Standing();
    // The recorder has to sit on the camera before the hit, because it is the camera that receives
    // the recoil message.
    auto* recoil = r.cam->AddComponent<MessageLog>()->Listen({"dorecoil"});
    std::vector<float> heard;
    playercontroller::OnHit.AddListener([&](float v) { heard.push_back(v); });
    r.go->SendMessage("Damage", GetParam().damage);
    EXPECT_FLOAT_EQ(r.pc->hitpoints, GetParam().health);
    EXPECT_FLOAT_EQ(level->Game_Elements.healthBar->fillAmount(), GetParam().bar);
    ASSERT_EQ(heard.size(), 1u);
    // OnHit carries health divided by 100, not a fraction of the maximum: a hit of 10 leaves 890
    // and reports 8.9. The recoil sent to the camera is a third of the damage, here about 3.33.
    EXPECT_FLOAT_EQ(heard[0], GetParam().health / 100);
    ASSERT_EQ(recoil->Count("dorecoil"), 1u);
    EXPECT_FLOAT_EQ(engine::MessageFloat(recoil->Last("dorecoil")->arg), GetParam().damage / 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamageTable,
                         ::testing::Values(Hit{10, 890, 890.0f / 900}, Hit{100, 800, 800.0f / 900},
                                           Hit{900, 0, 0}, Hit{1000, -100, 0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique. The cast drops the decimals, so
                             // two hits that differ only after the point would clash.
                             return "Damage" + std::to_string(static_cast<int>(info.param.damage));
                         });

TEST_F(PlayerTest, HurtSoundsNeverRepeatBackToBack) {
    Rig r = Standing();
    std::string last;
    // Twelve hits of 1 leave 888 health, so the player stays alive and each hit plays one hurt
    // clip.
    for (int i = 0; i < 12; ++i) {
        const size_t before = r.voice->history().size();
        r.pc->Damage(1);
        ASSERT_EQ(r.voice->history().size(), before + 1);
        const std::string clip = r.voice->history().back().clip;
        EXPECT_NE(clip, last);
        EXPECT_GE(r.voice->pitch, 0.9f);
        EXPECT_LE(r.voice->pitch, 1.0f);
        last = clip;
    }
}

TEST_F(PlayerTest, AddHealthRaisesOnHitButLeavesTheBar) {
    LevelManager* level = Level();
    Rig r = Standing();
    r.pc->Damage(300);
    std::vector<float> heard;
    playercontroller::OnHit.AddListener([&](float v) { heard.push_back(v); });
    // 900 - 300 + 100 = 700, so listeners hear 7, while the bar keeps the 600 / 900 drawn by the
    // earlier hit.
    r.pc->AddHealth(100);
    EXPECT_FLOAT_EQ(r.pc->hitpoints, 700);
    EXPECT_EQ(heard, std::vector<float>{7});
    EXPECT_FLOAT_EQ(level->Game_Elements.healthBar->fillAmount(), 600.0f / 900);
}

TEST_F(PlayerTest, DyingLosesTheLevelOnce) {
    LevelManager* level = Level(3);
    Rig r = Standing();
    auto* limb = Make("Arm", r.go);
    // Damage sent to a child object has to climb to the controller on the parent. The first 600
    // leaves 300 and the player alive; the next 300 reaches exactly 0, which counts as dead.
    limb->SendMessageUpwards("Damage", 600.0f);
    Step();
    EXPECT_FALSE(r.pc->dead());
    limb->SendMessageUpwards("Damage", 300.0f);
    Step();
    EXPECT_TRUE(r.pc->dead());
    EXPECT_TRUE(GameManager::Instance().IsLost());
    // Hits the dead body again and pushes the stick. The sound and event counts below must stay at
    // 1, and the position must not change.
    r.pc->Damage(50);
    E().input().SetAxis("Vertical", 1);
    RunFor(3);
    EXPECT_EQ(Plays(r.voice, "death"), 1u);
    EXPECT_TRUE(level->Game_Elements.LevelFailed->activeSelf());
    EXPECT_FALSE(level->Game_Elements.LevelComplete->activeSelf());
    EXPECT_EQ(EventCount("Level_Fail_Survival_Level_1"), 1u);
    EXPECT_EQ(EventCount("LevelFailed"), 1u);
    EXPECT_EQ(Plays(level->SFX_Elements.FXAudioSource, "level_failed"), 1u);
    EXPECT_NEAR(r.go->transform().position().z, 0, 1e-3f) << "a dead body does not walk";
}

TEST_F(PlayerTest, TestingRegeneratesUpToTheMaximum) {
    Rig r = Standing();
    r.pc->testing = true;
    r.pc->Damage(150);
    // 900 - 150 = 750, and regeneration adds about 100 a second, giving 850 after one second. The
    // next second would reach 950 but stops at the maximum of 900.
    RunFor(1.0);
    EXPECT_NEAR(r.pc->hitpoints, 850, 2);
    RunFor(1.0);
    EXPECT_FLOAT_EQ(r.pc->hitpoints, 900);
}

TEST_F(PlayerTest, CameraRotatorKicksOnRecoilAndRecovers) {
    Rig r = Standing();
    r.pc->Damage(15);
    EXPECT_FLOAT_EQ(r.camRotator->recoilOffset, 5);
    Step();
    // The kick starts at 15 / 3 = 5 degrees and may already be fading after one frame, so the
    // check asks only for more than 4.
    EXPECT_GT(PitchUp(r), 4.0f);
    RunFor(1.0);
    EXPECT_FLOAT_EQ(r.camRotator->recoilOffset, 0);
}

// ---------------------------------------------------------------- character set-up

struct Pick {
    GameModes mode;
    // Counts from 1, so character 3 is at index 2 of the model list.
    int character;
    int companion;  // -1: none chosen
};

void PrintTo(const Pick& p, std::ostream* os) {
    *os << GameModeName(p.mode) << " character " << p.character;
}

class CharacterTable : public PlayerTest, public ::testing::WithParamInterface<Pick> {};

TEST_P(CharacterTable, ShowsTheChosenModelAndPicksTheCompanion) {
    auto& gm = GameManager::Instance();
    gm.gameMode = GetParam().mode;
    gm.selectedChractor = GetParam().character;
    // The mode and character are chosen before the batch, and both lists are filled before it
    // closes. SetPlayer's choices are checked right after EndBatch with no frame in between, so
    // everything it reads has to be in place by then.
    E().BeginBatch();
    LevelManager* level = Level();
    std::vector<engine::GameObject*> models, companions;
    for (int i = 0; i < 6; ++i) models.push_back(Make("Model" + std::to_string(i + 1)));
    for (int i = 0; i < 2; ++i) companions.push_back(Make("Companion" + std::to_string(i)));
    auto* set = level->gameObject().AddComponent<SetPlayer>();
    set->Players = models;
    set->Companion = companions;
    E().EndBatch();
    EXPECT_EQ(SetPlayer::instance(), set);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(models[i]->activeSelf(), i + 1 == GetParam().character) << i;
    EXPECT_EQ(set->PresentCharacter, models[static_cast<size_t>(GetParam().character - 1)]);
    EXPECT_TRUE(log().Contains("character: " + std::to_string(GetParam().character)));
    EXPECT_EQ(level->playerCompanion,
              GetParam().companion < 0 ? nullptr : companions[static_cast<size_t>(GetParam().companion)]);
}

// Survival gives no companion. In Team mode characters 3 and 1 get companion 1, while character 4
// gets companion 0.
INSTANTIATE_TEST_SUITE_P(Cases, CharacterTable,
                         ::testing::Values(Pick{GameModes::Survival, 3, -1}, Pick{GameModes::Team, 3, 1},
                                           Pick{GameModes::Team, 4, 0}, Pick{GameModes::Team, 1, 1}),
                         [](const auto& info) {
                             return GameModeName(info.param.mode) + std::string("Character") +
                                    std::to_string(info.param.character);
                         });

TEST_F(PlayerTest, HandIkPinsTheLeftHandOnlyWhileActive) {
    auto* body = Make("Body");
    body->AddComponent<engine::Animator>();
    auto* grip = Make("Grip");
    grip->transform().position({0.2f, 1.3f, 0.5f});
    auto* ik = body->AddComponent<SetHandIk>();
    ik->leftHandObj = &grip->transform();
    Step();
    EXPECT_FLOAT_EQ(ik->leftHand().positionWeight, 0);
    // The first frame ran with the switch off and left the weight at 0. Now both weights must rise
    // to 1 and the hand target must match the grip's position.
    ik->ikActive = true;
    Step();
    EXPECT_FLOAT_EQ(ik->leftHand().positionWeight, 1);
    EXPECT_FLOAT_EQ(ik->leftHand().rotationWeight, 1);
    EXPECT_EQ(ik->leftHand().position, grip->transform().position());
}

TEST_F(PlayerTest, GateOpensOnceWhenThePlayerComesNear) {
    auto* player = Make("P");
    player->transform().position({0, 0, -10});
    auto* gate = Make("Gate");
    auto* anim = gate->AddComponent<engine::Animator>();
    anim->enabled(false);
    auto* trigger = Make("GateTrigger")->AddComponent<PlayerCollision>();
    trigger->player = &player->transform();
    trigger->gate = gate;
    Step();
    EXPECT_FALSE(anim->enabled());
    // The gate stays shut at 10 units and opens at 6, so the test fixes the trigger distance only
    // to somewhere between the two. Opening shows as the gate's animator being enabled.
    player->transform().position({0, 0, -6});
    Step();
    EXPECT_TRUE(anim->enabled());
    // Switches the animator off by hand while the player is still near. A trigger that fired on
    // each frame would switch it on again.
    anim->enabled(false);
    Step();
    EXPECT_FALSE(anim->enabled()) << "it opens once";
}

}  // namespace
