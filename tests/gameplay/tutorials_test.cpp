// The training scene, the first-play attack tutorial and the in-level messages, played through the
// shipped content with input as a player gives it.
#include "gameplay/tutorials/Tutorials.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/scenedata/loader.h"
#include "engine/ui.h"
#include "frontend/session/Session.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/tutorials/GameTutorial.h"
#include "gameplay/tutorials/TutorialManager.h"
#include "gameplay/weapons/weaponselector.h"
#include "gameplay/weapons_package/WeaponLauncher.h"
#include "tests/frontend/shipped_game.h"
#include "tests/gameplay/gameplay_world.h"
#include "tests/harness/harness.h"

namespace {

const std::string kContent = IRONVALE_CONTENT_DIR;

InputScript Input(const std::string& file) {
    return InputScript::FromFile(kContent + "/input/" + file);
}

// Frames with the script's entries applied at their times, counted from now.
template <class Step, class Each>
void Play(engine::Engine& e, InputScript& script, double seconds, Step step, Each each) {
    const double start = e.time().realtimeAsDouble();
    while (e.time().realtimeAsDouble() - start < seconds) {
        script.Apply(e, e.time().realtimeAsDouble() - start);
        step();
        each();
    }
}

// ---------------------------------------------------------------- training

class Training : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), kContent);
    }

    // The shipped training with each step's order replaced (step object id -> order), in a file of
    // its own read in the shipped one's place.
    void UseOrders(const std::string& label, const std::map<std::string, int>& orders) {
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(kContent + "/scenes/8_training.json"));
        for (auto& root : doc["objects"])
            if (root["id"] == "Steps")
                for (auto& step : root["children"]) step["c"][0]["order"] = orders.at(step["id"]);
        const std::string file = ::testing::TempDir() + "training_orders_" + label + ".json";
        std::ofstream(file) << doc.dump();
        engine::ContentLibrary::Of(E())->Substitute("scenes/8_training.json", file);
    }

    struct Walk {
        std::vector<std::string> shown;  // each explanation, in the order the player saw them
        double leftAt = -1;              // when the character selection replaced the training
    };

    // Plays the training with the shipped input until it leaves (or 40 s pass).
    Walk WalkThrough() {
        Walk w;
        E().scenes().LoadImmediately(8);
        TutorialManager* manager = TutorialManager::Instance();
        EXPECT_NE(manager, nullptr);
        if (!manager) return w;
        engine::Text* text = manager->expText;
        InputScript script = Input("training.json");
        Play(
            E(), script, 40, [&] { Step(); },
            [&] {
                if (w.leftAt >= 0) return;
                if (E().scenes().GetActiveScene().buildIndex != 8) {
                    w.leftAt = E().time().realtimeAsDouble();
                    return;
                }
                if (w.shown.empty() || w.shown.back() != text->text) w.shown.push_back(text->text);
            });
        return w;
    }

    static const std::vector<std::string>& ShippedSteps() {
        static const std::vector<std::string> steps = {
            "Use the left stick to move",    "Jump and crouch",
            "Aim, fire and reload",          "Pick up the ammo box",
            "Throw a grenade and use melee", "You Have Completed The \n\n Training"};
        return steps;
    }
};

struct OrderCase {
    const char* name;
    std::map<std::string, int> orders;
};

class TrainingOrders : public Training, public ::testing::WithParamInterface<OrderCase> {};

// Every kind of step, done by the player's own moves in the order the scene gives; gaps in the orders
// (and a first step that is not 0, or a last one past the number of steps) change nothing.
TEST_P(TrainingOrders, IsWalkedStepByStepToTheCharacterSelection) {
    if (!GetParam().orders.empty()) UseOrders(GetParam().name, GetParam().orders);
    const Walk w = WalkThrough();
    EXPECT_EQ(w.shown, ShippedSteps());
    ASSERT_GT(w.leftAt, 0) << "the training ended in the selection scene";
    EXPECT_EQ(E().scenes().GetActiveScene().name, "VehicleSelection");
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 0);
    EXPECT_EQ(log().Count("Ammo Picked"), 1u);
    EXPECT_EQ(log().Texts(engine::LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(log().Texts(engine::LogLevel::Error), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, TrainingOrders,
    ::testing::Values(
        OrderCase{"as_shipped", {}},
        OrderCase{"gaps", {{"Step0", 0}, {"Step1", 1}, {"Step2", 3}, {"Step3", 4}, {"Step4", 6}}},
        OrderCase{"from_two", {{"Step0", 2}, {"Step1", 3}, {"Step2", 4}, {"Step3", 7}, {"Step4", 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Training, EndsFiveSecondsAfterTheLastStep) {
    std::vector<double> at;
    E().scenes().LoadImmediately(8);
    TutorialManager* manager = TutorialManager::Instance();
    InputScript script = Input("training.json");
    double done = -1;
    Play(
        E(), script, 40, [&] { Step(); },
        [&] {
            if (done < 0 && manager->finished()) done = E().time().timeAsDouble();
            if (done >= 0 && at.empty() && E().scenes().GetActiveScene().buildIndex == 5)
                at.push_back(E().time().timeAsDouble());
        });
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0] - done, TutorialManager::kLeaveDelay, 0.05);
}

// Only the stick pushed right or forward counts toward a movement step, and only while held.
TEST_F(Training, TheMovementStepCountsOnlyRightAndForward) {
    E().scenes().LoadImmediately(8);
    auto* step = dynamic_cast<MovementTutorial*>(TutorialManager::Instance()->tutorials.at(0));
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->movementTime, 3);
    auto& in = E().input();
    in.SetAxis("Joystick Move X", -1);
    in.SetAxis("Joystick Move Y", -1);
    RunFor(5);
    EXPECT_EQ(TutorialManager::Instance()->currentTutorial, step) << "left and back do not count";
    in.SetAxis("Joystick Move X", 1);
    RunFor(2);
    in.SetAxis("Joystick Move X", 0);
    in.SetAxis("Joystick Move Y", 0);
    RunFor(2);
    EXPECT_EQ(TutorialManager::Instance()->currentTutorial, step) << "2 s of the 3 so far";
    in.SetAxis("Joystick Move Y", 0.5f);
    RunFor(1.05);
    EXPECT_NE(TutorialManager::Instance()->currentTutorial, step);
}

// A key step wants each listed button pressed once, in any order; holding one down does not count again.
TEST_F(Training, AKeyStepWantsEveryButtonPressedOnce) {
    E().scenes().LoadImmediately(8);
    Step();
    TutorialManager* manager = TutorialManager::Instance();
    manager->CompleteTutorial();
    manager->CompleteTutorial();
    auto* step = dynamic_cast<KeyTutorial*>(manager->currentTutorial);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->keys, (std::vector<std::string>{"Aim", "Fire1", "Reload"}));
    E().input().TapButton("Reload");
    Step(2);
    E().input().SetButton("Aim", true);
    RunFor(1);
    EXPECT_EQ(step->keys, std::vector<std::string>{"Fire1"});
    EXPECT_EQ(manager->currentTutorial, step);
    E().input().TapButton("Fire1");
    Step(2);
    EXPECT_EQ(manager->currentTutorial->explanation, "Pick up the ammo box");
}

// Steps in a scene without a manager say so and stay out of any list.
TEST_F(Training, StepsWithoutAManagerReportIt) {
    E().BeginBatch();
    auto* step = Make("Step")->AddComponent<KeyTutorial>();
    step->keys = {"Jump"};
    E().EndBatch();
    Step();
    EXPECT_TRUE(log().Contains("No Tutorial Manager Instance In The Scene"));
    E().input().TapButton("Jump");
    Step(2);  // no manager to complete: nothing else happens
    EXPECT_EQ(log().Texts(engine::LogLevel::Warning), std::vector<std::string>{});
}

// ---------------------------------------------------------------- attack tutorial

// Survival 3 on a store that may keep the attack tutorial as done between processes.
class AttackTutorial : public frontend_test::ShippedGame {
  protected:
    void EnterBootCamp() {
        auto& gm = GameManager::Instance();
        gm.gameMode = GameManager::GameModes::Survival;
        gm.CurrentLevel = 3;
        gm.SessionStatus = 1;
        E().scenes().LoadImmediately(4);
        Step();
        tutorial = E().FindObjectOfType<Tutorials>();
        ASSERT_NE(tutorial, nullptr);
    }
    // Trigger pulls of the gun in hand.
    int Shots() {
        const weaponselector* sel = weaponselector::instance();
        return sel->Weapons[static_cast<size_t>(sel->currentweapon)]
            ->gameObject()
            .GetComponentInChildren<WeaponLauncher>()
            ->shotsFired();
    }
    bool Shown(const char* id) {
        engine::GameObject* go = Find(id);
        return go && go->activeInHierarchy();
    }
    // The HUD parts the tutorial hides, as the scene and the level name them.
    static constexpr const char* kHidden[] = {"FireBtn",      "GrenadeBtn", "MeleeBtn",     "JumpBtn",
                                              "CrouchBtn",    "RunBtn",     "InventoryBtn", "SwitchGunBtn",
                                              "AutoShootBtn", "Minimap"};
    Tutorials* tutorial = nullptr;
};

TEST_F(AttackTutorial, IsShownOnTheFirstPlayOnlyAcrossRuns) {
    UseStoreOnDisk();
    EnterBootCamp();
    EXPECT_TRUE(tutorial->isTutorialPlay);
    for (const char* id : kHidden) EXPECT_FALSE(Shown(id)) << id;
    // The player presses each highlighted button as it comes up.
    for (const char* button : {"TutorialFireBtn", "TutorialGrenadeBtn", "TutorialMeleeBtn"}) {
        ASSERT_TRUE(session->RunUntil([&] { return Shown(button); }, 5)) << button;
        RunFor(0.5);
        ASSERT_TRUE(Click(button)) << button;
    }
    ASSERT_TRUE(session->RunUntil([&] { return E().store().GetInt("tutorial") == 1; }, 5));
    for (const char* id : kHidden) EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(E().Find("TutorialHighlight")->GetComponent<engine::Image>()->enabled());

    NewProcess();
    EnterBootCamp();
    EXPECT_FALSE(tutorial->isTutorialPlay);
    EXPECT_EQ(Tutorials::instance(), nullptr);
    RunFor(8);
    for (const char* id : kHidden) EXPECT_TRUE(Shown(id)) << id;
    for (const char* id : {"TutorialFireBtn", "TutorialGrenadeBtn", "TutorialMeleeBtn"})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_FALSE(E().Find("TutorialHighlight")->GetComponent<engine::Image>()->enabled());
}

// Waiting on a button performs its attack 3 s after it came up, once, and the tutorial waits on it;
// pressing it first performs only the press's own attack.
TEST_F(AttackTutorial, PerformsTheAttackItselfOnlyWhenThePlayerWaits) {
    EnterBootCamp();
    ASSERT_TRUE(session->RunUntil([&] { return Shown("TutorialFireBtn"); }, 2));
    const double shown = E().time().timeAsDouble();
    EXPECT_NEAR(shown, Tutorials::kFirstDelay, 0.05);
    const int before = Shots();
    ASSERT_TRUE(session->RunUntil([&] { return Shots() > before; }, 5));
    EXPECT_NEAR(E().time().timeAsDouble() - shown, Tutorials::kAutoAttackDelay, 0.05);
    RunFor(4);
    EXPECT_EQ(Shots(), before + 1);
    EXPECT_TRUE(Shown("TutorialFireBtn")) << "still waiting for the press";
    ASSERT_TRUE(Click("TutorialFireBtn"));
    EXPECT_FALSE(Shown("TutorialFireBtn"));

    // The grenade button: pressed at once, so its own press throws the only grenade.
    ASSERT_TRUE(session->RunUntil([&] { return Shown("TutorialGrenadeBtn"); }, 4));
    const int32_t grenades = weaponselector::instance()->grenade;
    ASSERT_TRUE(Click("TutorialGrenadeBtn"));
    RunFor(Tutorials::kAutoAttackDelay + 1);
    EXPECT_EQ(weaponselector::instance()->grenade, grenades - 1);
    EXPECT_EQ(tutorial->tutorialCount, 2);
}

// ---------------------------------------------------------------- in-level messages

class Messages : public gameplay_world::World {
  protected:
    void Build(int objectives) {
        level = Level(objectives);
        level->gameObject().tag("GameController");
        E().BeginBatch();
        auto* go = Make("Messages");
        messages = go->AddComponent<GameTutorial>();
        messages->MsgPanel = Make("MsgPanel");
        messages->MsgPanel->SetActive(false);
        for (int i = 0; i < 3; ++i) {
            messages->Instruction.push_back(Make("Message" + std::to_string(i), messages->MsgPanel));
            messages->Instruction.back()->SetActive(false);
        }
        E().EndBatch();
        Step();
    }
    // Which messages show, as 0/1 per message, with the panel.
    std::string Showing() const {
        std::string s = messages->MsgPanel->activeSelf() ? "panel:" : "-:";
        for (auto* m : messages->Instruction) s += m->activeSelf() ? '1' : '0';
        return s;
    }
    LevelManager* level = nullptr;
    GameTutorial* messages = nullptr;
};

TEST_F(Messages, AdvanceByNumberOnlyInTurn) {
    Build(1);
    EXPECT_EQ(Showing(), "panel:100");
    messages->ShowInstruction(2);
    EXPECT_EQ(Showing(), "panel:100") << "out of turn";
    E().time().timeScale(0.25f);
    messages->ShowInstruction(1);
    EXPECT_EQ(E().time().timeScale(), 1);
    EXPECT_EQ(Showing(), "-:000");
    messages->ShowInstruction(2);  // while the next one is not up yet
    RunFor(GameTutorial::kNextMessageDelay - 0.1);
    EXPECT_EQ(Showing(), "-:000");
    RunFor(0.2);
    EXPECT_EQ(Showing(), "panel:010");
    messages->ShowInstruction(1);
    EXPECT_EQ(Showing(), "panel:010") << "already past";
}

struct LastMessageCase {
    const char* name;
    int objectives;
    const char* outcome;  // the line of the end of the level
};

class LastMessage : public Messages, public ::testing::WithParamInterface<LastMessageCase> {};

// The last message takes one objective off and checks the level: a win when it was the only one.
TEST_P(LastMessage, CompletesOneObjectiveAndChecksTheLevel) {
    Build(GetParam().objectives);
    for (int n = 1; n <= 3; ++n) {
        messages->ShowInstruction(n);
        RunFor(GameTutorial::kNextMessageDelay + 0.05);
    }
    EXPECT_EQ(level->Objectives, GetParam().objectives - 1);
    RunFor(2.1);
    EXPECT_EQ(log().Count(GetParam().outcome), 1u);
}

INSTANTIATE_TEST_SUITE_P(Fixture, LastMessage,
                         ::testing::Values(LastMessageCase{"only_objective", 1,
                                                           "GamePlay_LevelComplete_Survival"},
                                           LastMessageCase{"one_of_two", 2, "GamePlay_LevelFail_Survival"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
