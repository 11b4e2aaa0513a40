/*
 * Plays small levels built in code and checks how waves, enemy tasks, quests, a landing zone and a
 * walking hostage lead to a win or a loss. A fixture fills a Level with a builder, hands it to
 * Play and keeps pointers to the built parts in its own fields, which stay null until then, so a
 * test starts with that call. The tests then drive the parts by hand with kill calls, events,
 * pick-ups and moved objects, and step the engine where a result needs a frame or more. Results
 * are read from the objective counts, the HUD texts, the coins and the captured log.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/physics/physics.h"
#include "engine/scenedata/registry.h"
#include "gameplay/enemies/Spawners.h"
#include "gameplay/objectives/Collectables.h"
#include "gameplay/objectives/EnemiesManager.h"
#include "gameplay/objectives/LevelObjective.h"
#include "gameplay/objectives/LevelsScript.h"
#include "gameplay/objectives/Quest.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace gameplay_test {
namespace {

// ---------------------------------------------------------------- waves

class Waves : public GameplayFixture {
  protected:
    // Waves of the given sizes, each an empty group object.
    void PlayWaves(GameModes mode, int number, std::vector<int> sizes, int objective = 1) {
        // The built level has to sit in slot number, so the slots before it are filled with
        // default levels: for number 3 the vector holds two plain levels and then the one set up
        // here.
        std::vector<Level> levels(static_cast<size_t>(number));
        levels.back().objective = objective;
        levels.back().build = [this, sizes](GameObject* lv) {
            auto* script = Make("Waves", lv)->AddComponent<LevelsScript>();
            for (size_t i = 0; i < sizes.size(); ++i) {
                auto* group = Make("Wave" + std::to_string(i), lv);
                // Hidden from the start, so a group seen active later was opened by the script and
                // not by this setup.
                group->SetActive(false);
                // The size is the number of deaths that ends the wave. The groups hold no enemies,
                // so the tests report deaths themselves through OnEnemyDie.
                script->enemiesGroups.push_back({group, sizes[i]});
                groups.push_back(group);
            }
            rescue = Make("Hostage", lv);
            rescue->SetActive(false);
            script->Rescue = rescue;
        };
        Play(mode, number, levels);
        // Fetched only after Play, because the script does not exist until the builder has run.
        waves = LevelsScript::Instance();
    }

    LevelsScript* waves = nullptr;
    std::vector<GameObject*> groups;
    GameObject* rescue = nullptr;
};

// Sizes 2 and 1 make three kills in all, hence "0/3" at the start. The first death leaves wave 0
// one short, the second ends it, and the third ends the last wave and with it the level's single
// objective.
TEST_F(Waves, EachWaveOpensTheNextAndTheLastDeathWinsTheLevel) {
    PlayWaves(GameModes::Survival, 1, {2, 1});
    ASSERT_TRUE(waves);
    EXPECT_TRUE(groups[0]->activeSelf());
    EXPECT_FALSE(groups[1]->activeSelf());
    EXPECT_EQ(killText->text, "0/3");

    waves->OnEnemyDie();
    EXPECT_FALSE(groups[1]->activeSelf());
    waves->OnEnemyDie();
    EXPECT_TRUE(groups[1]->activeSelf());
    // The per-wave count starts again at 0 with the new group, while the kill text goes on
    // counting over all waves.
    EXPECT_EQ(waves->currentEnemyGroup, 1);
    EXPECT_EQ(waves->currentGroupEnemiesDiedCount, 0);
    // The whole error list is compared, so any further error logged up to here fails the test too.
    EXPECT_EQ(log().Texts(engine::LogLevel::Error), std::vector<std::string>{"0"});  // the finished wave
    EXPECT_FALSE(M()->outcomeDecided());

    waves->OnEnemyDie();
    EXPECT_EQ(M()->Objectives, 0);
    EXPECT_TRUE(Won());
    EXPECT_EQ(killText->text, "3/3");
    // Three kills at 150 coins each. The next-level reward is not part of this sum yet.
    EXPECT_EQ(Coins(), 450);
    EXPECT_EQ(log().Count("here on enemy die"), 3u);

    // Deaths come in up to 2 s late: one after the last wave is ignored instead of reading past the end.
    waves->OnEnemyDie();
    // The late death must neither pay a fourth 150 nor move the text to 4/3.
    EXPECT_EQ(Coins(), 450);
    EXPECT_EQ(killText->text, "3/3");
    // The completion line is written by the delayed end of the level, so the run has to outlast
    // its two seconds.
    RunFor(2.1);
    EXPECT_TRUE(log().Contains("GamePlay_LevelComplete_Survival"));
    EXPECT_FALSE(failed->activeSelf());
}

// A wave of size 0 does not end by itself, since the size is weighed when a death is reported.
// That death makes the count 1 against a size of 0, and the next group must still open.
TEST_F(Waves, AWaveOfZeroEndsAtItsFirstDeath) {
    PlayWaves(GameModes::Survival, 1, {0, 2});
    waves->OnEnemyDie();
    EXPECT_EQ(waves->currentEnemyGroup, 1);
    EXPECT_TRUE(groups[1]->activeSelf());
}

struct RescueCase {
    const char* name;
    GameModes mode;
    int level;
    // Whether the hostage is expected to be visible after the fourth kill.
    bool revealed;
};

// GoogleTest picks this up by its name and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const RescueCase& c, std::ostream* os) {
    *os << c.name;
}

// Waves already brings in the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class WaveRescue : public Waves, public ::testing::WithParamInterface<RescueCase> {};

TEST_P(WaveRescue, TheHostageShowsAfterTheFourthKillOfTeamLevelThreeOnly) {
    const RescueCase& c = GetParam();
    // With six enemies in the wave, the fourth kill falls in the middle of it, so neither a wave
    // change nor a win can be what shows the hostage.
    PlayWaves(c.mode, c.level, {6});
    for (int i = 0; i < 3; ++i) waves->OnEnemyDie();
    EXPECT_FALSE(rescue->activeSelf());
    waves->OnEnemyDie();
    EXPECT_EQ(rescue->activeSelf(), c.revealed);
    // The log line must be present for Team level 3 and absent for the other cases, which shows
    // that the check is not even entered there.
    EXPECT_EQ(log().ContainsSubstring("here in check: "), c.mode == GameModes::Team && c.level == 3);
}

// The two negative cases each change one condition, the level number or the mode, so both are
// shown to matter.
INSTANTIATE_TEST_SUITE_P(Modes, WaveRescue,
                         ::testing::Values(RescueCase{"team_3", GameModes::Team, 3, true},
                                           RescueCase{"team_2", GameModes::Team, 2, false},
                                           RescueCase{"survival_3", GameModes::Survival, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- enemy tasks

// A stand-in enemy: tagged, with an agent and an animator the level halts on its last kill.
std::shared_ptr<engine::Template> StandInEnemy() {
    return std::make_shared<engine::FunctionTemplate>(
        [](engine::Engine& e, GameObject* parent) {
            GameObject* go = e.CreateGameObject("Enemy", parent);
            go->tag("Enemy");
            go->AddComponent<engine::NavMeshAgent>();
            go->AddComponent<engine::Animator>();
            return go;
        },
        "enemy");
}

// Levels driven by an EnemiesManager, whose child groups are the tasks and whose item_enemy
// grandchildren are the spawn points.
class Tasks : public GameplayFixture {
  protected:
    // Individuals I0 (2 spawn points) and I1 (1, hidden), and group G0 (1 spawn point).
    void PlayTasks(int objective = 0, GameModes mode = GameModes::Survival, int number = 1,
                   bool rescueAfterFour = false) {
        // As with the waves, only the last slot gets content. An objective of 0 leaves the count
        // to whatever the manager adds.
        std::vector<Level> levels(static_cast<size_t>(number));
        levels.back().objective = objective;
        levels.back().build = [this, rescueAfterFour](GameObject* lv) {
            // For task levels the hostage hangs on the LevelController, whereas the wave script
            // holds its own.
            if (rescueAfterFour) {
                hostage = Make("Hostage", lv);
                hostage->SetActive(false);
                lv->GetComponent<LevelController>()->Rescue = hostage;
            }
            auto* tasks = Make("Tasks", lv);
            tasks->SetActive(false);  // counted even while hidden
            manager = tasks->AddComponent<EnemiesManager>();
            auto task = [&](const std::string& name, GroupType type, int points, bool active) {
                auto* g = Make(name, tasks);
                g->AddComponent<GroupManager>()->groupType = type;
                for (int i = 0; i < points; ++i)
                    Make("Point" + std::to_string(i), g)->AddComponent<item_enemy>();
                g->SetActive(active);
                return g;
            };
            i0 = task("I0", GroupType::Individual, 2, true);
            i1 = task("I1", GroupType::Individual, 1, false);
            g0 = task("G0", GroupType::group, 1, true);
        };
        Play(mode, number, levels);
    }
    // Activates the hidden tasks and gives them a frame to start. EnemiesPrefab has to be set
    // before this call if enemies are to spawn.
    void ShowTasks() {
        manager->gameObject().SetActive(true);
        Step();
    }

    EnemiesManager* manager = nullptr;
    GameObject *i0 = nullptr, *i1 = nullptr, *g0 = nullptr, *hostage = nullptr;
    std::shared_ptr<engine::Template> enemy = StandInEnemy();
};

TEST_F(Tasks, AManagerAloneMakesOneObjectiveAndItsLastTaskClearsTheLevelAndHaltsTheEnemy) {
    PlayTasks();
    EXPECT_EQ(Controller()->Objective, 1);
    EXPECT_EQ(M()->Objectives, 1);
    EXPECT_EQ(manager->levelController, Controller());

    M()->EnemiesPrefab = {enemy};  // before the hidden tasks start spawning
    ShowTasks();
    // One for each of I0, I1 and G0, whether shown or not. TotalEnemies below counts only what has
    // been shown: 2 points of I0 plus 1 of G0.
    EXPECT_EQ(manager->taskToComplete, 3);
    ASSERT_EQ(manager->Individuals.size(), 2u);
    ASSERT_EQ(manager->Groups.size(), 1u);
    EXPECT_EQ(manager->Individuals[1]->positionInArray, 1);
    EXPECT_TRUE(log().Contains("Hello 1"));
    EXPECT_TRUE(log().Contains("Hello 2"));
    EXPECT_EQ(manager->TotalEnemies, 3);  // I1 is not shown yet
    EXPECT_EQ(killText->text, "0/3");
    EXPECT_EQ(E().FindGameObjectsWithTag("Enemy").size(), 3u);

    GroupManager* first = manager->Individuals[0];
    // One kill is enough to put I0 away although it has two spawn points. The null argument stands
    // for a death with no enemy object to halt.
    first->OnEnemyDie(nullptr);
    EXPECT_FALSE(i0->activeSelf());
    EXPECT_TRUE(i1->activeSelf());  // the next task is revealed
    Step();
    // Revealing I1 adds its single spawn point, 3 + 1 = 4, and the one kill so far gives "1/4" and
    // 150 coins. The step before lets I1 start.
    EXPECT_EQ(manager->TotalEnemies, 4);
    EXPECT_EQ(killText->text, "1/4");
    EXPECT_EQ(Coins(), 150);

    first->OnEnemyDie(nullptr);
    EXPECT_FALSE(M()->outcomeDecided());
    GameObject* last = E().FindGameObjectsWithTag("Enemy").back();
    // This is the third report against three tasks, so it finishes the level. It passes a real
    // enemy because its agent and animator are what the level has to stop.
    first->OnEnemyDie(last);
    EXPECT_TRUE(Won());
    EXPECT_TRUE(last->GetComponent<engine::NavMeshAgent>()->isStopped());
    EXPECT_FALSE(last->GetComponent<engine::Animator>()->enabled());
    // All three deaths were reported through this one group manager, so its own count is 3 as
    // well.
    EXPECT_EQ(first->killedEnemies, 3);
    RunFor(2.1);
    EXPECT_TRUE(reward->activeSelf());  // cleared by its objectives
}

TEST_F(Tasks, KillsThroughTasksRevealTheTeamLevelThreeHostage) {
    PlayTasks(3, GameModes::Team, 3, true);
    ShowTasks();
    for (int i = 0; i < 3; ++i) manager->Individuals[0]->OnEnemyDie(nullptr);
    EXPECT_FALSE(hostage->activeSelf());
    // Three kills came through the group manager and the fourth goes straight to UpdateKilledUI,
    // so both ways must feed the same count for the hostage to show.
    manager->UpdateKilledUI(1);
    EXPECT_TRUE(hostage->activeSelf());
}

// ---------------------------------------------------------------- quests

class Quests : public GameplayFixture {
  protected:
    // A quest on level 1 with a location, a timed, a collection and a kill step.
    void PlayQuest(int objective = 0) {
        Level level;
        level.objective = objective;
        level.build = [this](GameObject* lv) {
            auto* managerObject = Make("Quests", lv);
            auto* manager = managerObject->AddComponent<QuestManager>();
            auto* questObject = Make("Quest", managerObject);
            // The quest stays hidden here and is started by the manager during the first step,
            // which is why the tests call Step before they look at it.
            questObject->SetActive(false);
            quest = questObject->AddComponent<Quest>();
            quest->startQuest = true;
            manager->quest = {quest};

            auto* target = Make("Target", lv, {0, 0, 20});
            location = AddStep<LocationObjectives>("Reach", "Reach the gate");
            location->targetLocation = &target->transform();

            timed = AddStep<TimedObjective>("Untie", "Free the hostage");
            // Seconds of unbroken looking needed to free the hostage.
            timed->totalPragress = 2;
            // The hostage lies two levels below the step object, so it would vanish with the step
            // unless it is detached on completion.
            auto* holder = Make("HostageHolder", &timed->gameObject(), {0, 0, 21});
            hostage = Make("Hostage", holder, {0, 1.6f, 21});
            hostage->layer(engine::LayerMask::NameToLayer("Interactive Objs"));
            hostage->AddComponent<engine::SphereCollider>(0.3f);
            hostage->AddComponent<engine::Animator>();

            collect = AddStep<CollectionObjectives>("Collect", "Collect the supplies");
            // Matches the two items made below: one kind hides itself when picked up, the other is
            // destroyed.
            collect->collectionAmount = 2;
            apple = Make("Apple", &collect->gameObject())->AddComponent<Apple>();
            crate = Make("Crate", &collect->gameObject())->AddComponent<Killable>();

            kill = AddStep<KillEnemyObjective>("Kill", "Kill two guards");
            kill->killAmount = 2;
        };
        Play(GameModes::Survival, 1, {level});
    }
    // Adds a hidden step under the quest. Steps are played in the order of these calls, and quest
    // has to be set before the first one.
    template <class T>
    T* AddStep(const std::string& name, const std::string& description) {
        auto* go = Make(name, &quest->gameObject());
        go->SetActive(false);
        T* step = go->AddComponent<T>();
        step->description = description;
        quest->objectives.push_back(step);
        return step;
    }

    Quest* quest = nullptr;
    LocationObjectives* location = nullptr;
    TimedObjective* timed = nullptr;
    CollectionObjectives* collect = nullptr;
    KillEnemyObjective* kill = nullptr;
    GameObject* hostage = nullptr;
    Apple* apple = nullptr;
    Killable* crate = nullptr;
};

TEST_F(Quests, AQuestOnlyLevelCountsItsQuestSoAnEarlyCheckLoses) {
    PlayQuest();
    Step();  // the quest starts
    EXPECT_EQ(Controller()->Objective, 1);
    EXPECT_EQ(M()->Objectives, 1);  // raised although the level copied its count before
    // One objective is still open at this point, so the check has to end in a loss. Had the quest
    // not raised the count from 0, nothing would be left to fail on.
    M()->OnLevelCheck();            // the player's death, say
    EXPECT_TRUE(Lost());
}

TEST_F(Quests, EveryStepKindCompletesInTurnAndTheChainCompletesOneObjective) {
    PlayQuest();
    Step();
    ASSERT_TRUE(location->gameObject().activeSelf());
    EXPECT_EQ(location->quest, quest);

    // Location: the HUD shows whole units; done exactly within 5 units.
    PlaceTo(player, {0, 0, 7.1f});
    // The target is at z 20 and the player at z 7.1, so the distance is 12.9; the HUD cuts this to
    // 12 instead of rounding it to 13.
    Step();
    EXPECT_EQ(objectivesText->text, "Objective :\n Reach the gate\n\nDistance :12 M");
    EXPECT_FALSE(location->isComplete);
    // From z 15 to z 20 is exactly 5 units, which checks that the limit itself counts as reached.
    PlaceTo(player, {0, 0, 15});
    Step();
    EXPECT_TRUE(location->isComplete);
    EXPECT_FALSE(location->gameObject().activeSelf());
    EXPECT_TRUE(timed->gameObject().activeSelf());
    EXPECT_EQ(objectivesText->text, "Objective :\nFree the hostage");
    EXPECT_EQ(quest->currentObjective, 1);

    // Timed: looking at the hostage from within 1.5 units fills the bar; looking away resets it.
    PlaceTo(player, {0, 0, 20});
    // With no rotation the camera looks along +z, from the player at z 20 to the hostage at z 21.
    camera->transform().rotation(engine::QuaternionIdentity());
    RunFor(1.0);
    EXPECT_GT(timed->currentTime, 0.9f);
    EXPECT_TRUE(timeBar->gameObject().activeSelf());
    EXPECT_EQ(timed->objectiveObject, hostage);
    // A quarter turn takes the hostage out of view, and one frame of that is enough to lose the
    // whole second gathered so far.
    camera->transform().eulerAngles({0, 90, 0});
    Step();
    EXPECT_EQ(timed->currentTime, 0);
    EXPECT_FALSE(timeBar->gameObject().activeSelf());
    camera->transform().eulerAngles({0, 0, 0});
    // The time starts again from 0, so a full two seconds are needed; the second gathered earlier
    // must not help.
    RunFor(2.1);
    EXPECT_TRUE(timed->isComplete);
    EXPECT_TRUE(hostage->GetComponent<engine::Animator>()->GetBool("Rescued"));
    // Completing the step hides its object, so the hostage has to leave that parent to remain
    // active in the hierarchy.
    EXPECT_EQ(hostage->transform().parent(), nullptr);  // leaves with the player
    EXPECT_TRUE(hostage->activeInHierarchy());
    EXPECT_TRUE(collect->gameObject().activeSelf());

    // Kills before the kill step is current are not counted.
    EventManager::TriggerEvent("EnemyKilled");
    // Two kills would fill the kill step completely, so if early ones were counted it would be
    // finished on arrival; currentKill is checked to be 0 further down.
    EventManager::TriggerEvent("EnemyKilled");

    // Collection: each pick-up counts; the item is hidden or destroyed.
    apple->PickUp();
    EXPECT_EQ(collect->ToString(), "1/2");
    EXPECT_FALSE(apple->gameObject().activeSelf());
    // The pick-up destroys the crate, so the raw pointer must not be used afterwards. The Ref
    // turns empty once the object is gone, which takes the step below.
    const engine::Ref<Killable> crateRef(crate);
    crate->PickUp();
    Step();
    EXPECT_FALSE(crateRef);
    EXPECT_TRUE(collect->isComplete);
    ASSERT_TRUE(kill->gameObject().activeSelf());
    EXPECT_EQ(kill->currentKill, 0);

    // Kill: two kills finish the last step and the quest.
    Step();
    EXPECT_EQ(objectivesText->text, "Kill two guards");
    EventManager::TriggerEvent("EnemyKilled");
    Step();
    EXPECT_FALSE(M()->outcomeDecided());
    EventManager::TriggerEvent("EnemyKilled");
    Step();
    EXPECT_TRUE(quest->questInfo.questCompleted);
    EXPECT_TRUE(GameManager::Instance().gameover);
    EXPECT_EQ(objectivesText->text, "Succssess");
    EXPECT_EQ(Controller()->ObjectivesCompleted, 1);
    EXPECT_TRUE(Won());
    EXPECT_TRUE(log().Contains("QuestCompleted"));
    EXPECT_TRUE(log().Contains("Objectives"));
    // Extra frames after the end show that the quest does not complete a second time.
    Step(5);
    EXPECT_EQ(log().Count("QuestCompleted"), 1u);
}

// The kill step is shown by hand, out of its turn, to isolate its event listening: an event counts
// while the object is active and is ignored after it is hidden, leaving the count at 1.
TEST_F(Quests, AStepLeftBeforeCompletingStopsCountingKills) {
    PlayQuest();
    Step();
    kill->gameObject().SetActive(true);
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_EQ(kill->currentKill, 1);
    kill->gameObject().SetActive(false);
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_EQ(kill->currentKill, 1);
}

// One objective of the level's own plus one for the quest gives 2, in both the controller and the
// manager.
TEST_F(Quests, AQuestIsAddedToTheLevelsOwnObjectives) {
    PlayQuest(1);
    Step();
    EXPECT_EQ(Controller()->Objective, 2);
    EXPECT_EQ(M()->Objectives, 2);
}

// ---------------------------------------------------------------- landing zone and hostage

class Landing : public GameplayFixture {
  protected:
    void PlayLanding(int objective) {
        Level level;
        level.objective = objective;
        // Inside this builder, objective names the game object made on the next line and not the
        // count passed to PlayLanding.
        level.build = [this](GameObject* lv) {
            auto* objective = Make("LandingObjective", lv);
            single = objective->AddComponent<LevelObjective>();
            single->toPerform.AddListener([this] { performed += 1; });
            zone = Make("Zone", objective, {0, 0, 30});
            // The trigger reaches from z 25 to z 35 and five units to either side, so a diver made
            // at (0, 0, 30) starts inside it.
            zone->AddComponent<engine::BoxCollider>(Vector3(10, 2, 10))->isTrigger(true);
            finish = zone->AddComponent<FinishCollider>();
            mainPlayer = Make("MainPlayer", lv);
            controls = Make("Controls", lv);
            diveCam = Make("DiveCam", lv);
            diveCam->tag("MainCamera");
            // Both start hidden, because landing is what has to switch the game over to the player
            // on foot.
            for (auto* g : {mainPlayer, controls}) g->SetActive(false);
            finish->MainPlayer = mainPlayer;
            finish->FpsControlls = controls;
            finish->divercam = diveCam;
        };
        Play(GameModes::Survival, 1, {level});
    }
    // The tag and the collider are on the body, but the rig above it is returned, since the rig is
    // what gets hidden on landing.
    GameObject* Diver(const std::string& name, const std::string& tag, Vector3 at) {
        auto* rig = Make(name + "Rig", nullptr, at);
        auto* body = Make(name, rig, at);
        body->tag(tag);
        body->AddComponent<engine::SphereCollider>(0.5f);
        Body(body);
        return rig;
    }

    LevelObjective* single = nullptr;
    FinishCollider* finish = nullptr;
    GameObject *zone = nullptr, *mainPlayer = nullptr, *controls = nullptr, *diveCam = nullptr;
    int performed = 0;
};

// The level's own objective and the landing one make 2. The crate comes first to show that
// entering is noticed for any body, while only the Diver tag lands.
TEST_F(Landing, OnlyADiverLandsAndTheZoneCountsOnce) {
    PlayLanding(1);
    EXPECT_EQ(Controller()->Objective, 2);
    EXPECT_EQ(single->levelController, Controller());

    GameObject* crate = Diver("Crate", "Untagged", {0, 0, 30});
    Step(2);
    EXPECT_TRUE(log().Contains("enter"));
    EXPECT_FALSE(log().Contains("Diver Landed"));
    EXPECT_TRUE(crate->activeSelf());

    minimap->AddMarker(zone);
    const engine::Ref<GameObject> zoneRef(zone);
    GameObject* diver = Diver("Diver", "Diver", {0, 0, 30});
    // Two divers are inside the zone in the same steps, so the second entry could count again
    // before the zone is gone. The landing line, the completed count and the listener must all
    // stay at 1.
    GameObject* second = Diver("Diver2", "Diver", {0, 0, 30});
    Step(2);
    EXPECT_EQ(log().Count("Diver Landed"), 1u);
    EXPECT_EQ(Controller()->ObjectivesCompleted, 1);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(diveCam->tag(), "Untagged");
    // Either rig may be the one that triggers the landing, so the test asks only that exactly one
    // of them is hidden.
    EXPECT_NE(diver->activeSelf(), second->activeSelf());  // one rig was put away
    EXPECT_TRUE(mainPlayer->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(minimap->HasMarker(zone));
    EXPECT_EQ(minimap->target, player);
    EXPECT_FALSE(zoneRef);
    EXPECT_FALSE(M()->outcomeDecided());  // one more objective to go
}

// With no objective of its own the level has just the landing to complete, so a single diver wins
// it.
TEST_F(Landing, LandingClearsALevelWithNoOtherObjective) {
    PlayLanding(0);
    Diver("Diver", "Diver", {0, 0, 30});
    Step(2);
    EXPECT_TRUE(Won());
}

// A hostage who walks in two legs: from z 4 to Dest at z 10, then, after a guard has come, ten
// units sideways to Final, where the rescue trigger also stands.
class Hostage : public GameplayFixture {
  protected:
    void PlayHostage() {
        Level level;
        level.objective = 1;
        level.build = [this](GameObject* lv) {
            // The hostage moves by a NavMeshAgent, which needs a baked mesh to find its paths on.
            Make("NavMesh", lv)->AddComponent<NavMeshBaker>();
            auto* dest = Make("Dest", lv, {0, 0, 10});
            final = Make("Final", lv, {10, 0, 10});
            hostage = Make("Hostage", lv, {0, 0, 4});
            hostage->AddComponent<engine::CapsuleCollider>(0.5f, 2.0f, Vector3(0, 1, 0))->isTrigger(true);
            Body(hostage);
            anim = hostage->AddComponent<engine::Animator>();
            auto* agent = hostage->AddComponent<engine::NavMeshAgent>();
            auto* move = hostage->AddComponent<Move>();
            move->anim = anim;
            move->agent = agent;
            move->dest = &dest->transform();
            stop = hostage->AddComponent<Stop>();
            stop->Destination = final;
            auto* point = Make("RescuePoint", lv, {10, 0, 10});
            point->AddComponent<engine::BoxCollider>(Vector3(3, 3, 3))->isTrigger(true);
            point->AddComponent<rescued>();
        };
        Play(GameModes::Survival, 1, {level});
    }
    GameObject *hostage = nullptr, *final = nullptr;
    engine::Animator* anim = nullptr;
    Stop* stop = nullptr;
};

TEST_F(Hostage, WalksCrouchingWaitsForTheGuardThenWalksToTheRescuePoint) {
    PlayHostage();
    Step();
    EXPECT_TRUE(anim->GetBool("canCrouch"));
    ASSERT_TRUE(RunUntil(
        [&] {
            return engine::Distance(hostage->transform().position(), {0, 0, 10}) < 1.0f;
        },
        10));

    // Made well away from the hostage, so that contact begins only when the test moves the guard
    // onto it.
    auto* guard = Make("ProtectZone", nullptr, {0, 0, -20});
    guard->tag("Protect");
    guard->AddComponent<engine::SphereCollider>(1.0f)->isTrigger(true);
    Body(guard);
    PlaceTo(guard, hostage->transform().position());
    Step(2);
    EXPECT_FALSE(anim->GetBool("canCrouch"));
    EXPECT_TRUE(log().Contains("triggered: ProtectZone"));
    // The wait has to last longer than 5.5 seconds and be over by 6.5, and the hostage crouches
    // again when it sets off.
    RunFor(5.5);
    EXPECT_FALSE(stop->final);
    RunFor(1.0);
    EXPECT_TRUE(stop->final);
    EXPECT_TRUE(anim->GetBool("canCrouch"));
    ASSERT_TRUE(RunUntil(
        [&] {
            return engine::Distance(hostage->transform().position(), final->transform().position()) < 1.5f;
        },
        10));

    // The hostage itself does not end the level; the player reaching the point does.
    EXPECT_FALSE(M()->outcomeDecided());
    // This puts the player in the middle of the rescue trigger, which completes the level's one
    // objective.
    PlaceTo(player, {10, 0, 10});
    Step(2);
    EXPECT_TRUE(Won());
    EXPECT_EQ(M()->Objectives, 0);
}

// ---------------------------------------------------------------- small pieces

TEST_F(GameplayFixture, CheckpointsGiveWayToTheBikeAndTheNextOneOpens) {
    Play(GameModes::Survival, 1, {});
    auto* gate = Box("Checkpoint", nullptr, {0, 0, 0}, {4, 4, 1}, true);
    gate->AddComponent<checkpoint>();
    // The bike starts ten units in front of the gate and has a frame there, so the move below is a
    // real entry into the trigger.
    auto* biker = Make("Bike", nullptr, {0, 0, -10});
    biker->tag("Bike");
    biker->AddComponent<engine::SphereCollider>(0.5f);
    Body(biker);
    Step();
    PlaceTo(biker, {0, 1, 0});
    Step(2);
    EXPECT_FALSE(gate->activeSelf());

    auto* set = Make("Checkpoints")->AddComponent<CheckPointOnOff>();
    auto* a = Make("A", &set->gameObject());
    auto* b = Make("B", &set->gameObject());
    b->SetActive(false);
    // Called directly, without a bike: the hidden B opens, and A, which was already open, stays as
    // it is.
    set->ActiveNextCheckpoint();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
}

}  // namespace
}  // namespace gameplay_test
