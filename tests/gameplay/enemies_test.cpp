/*
 * Tests the enemy side of the game by building small levels in code, running simulated time and
 * reading back hits, coins, logs and objective counts. The factories at the top supply enemies for
 * the spawners, while the fixtures below put gunmen, soldiers or a timed spawner into a level.
 * Most scenes follow one order: describe the level and its templates, call Play, then advance with
 * Step, RunFor or RunUntil before checking. Templates have to be in place before the code that
 * spawns from them runs. Objects expected to vanish are watched through an engine::Ref taken while
 * they are still alive, because the raw pointers kept by the fixtures cannot tell that their
 * target is gone.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/physics/physics.h"
#include "engine/renderer.h"
#include "engine/template.h"
#include "gameplay/enemies/EnemyAi.h"
#include "gameplay/enemies/EnemyHealth.h"
#include "gameplay/enemies/Spawners.h"
#include "gameplay/objectives/EnemiesManager.h"
#include "gameplay/objectives/LevelsScript.h"
#include "gameplay/tactical_ai/SoldierHealth.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace gameplay_test {
namespace {

using engine::FunctionTemplate;

// The object carries the template's own name, so a placement test can tell from the spawned object
// which template was picked. The lambda copies the name because it runs later, when a spawner
// instantiates the template.
std::shared_ptr<engine::Template> Named(const std::string& name) {
    return std::make_shared<FunctionTemplate>(
        [name](engine::Engine& e, GameObject* parent) {
            GameObject* go = e.CreateGameObject(name, parent);
            go->tag("Enemy");
            go->AddComponent<engine::CapsuleCollider>(0.5f, 2.0f, Vector3(0, 1, 0));
            go->AddComponent<engine::Rigidbody>()->isKinematic(true);
            return go;
        },
        name);
}

// A tactical soldier: body with a hit box, health with its bar, an agent and a pick-up to drop.
std::shared_ptr<engine::Template> SoldierTemplate(float health = 100) {
    return std::make_shared<FunctionTemplate>(
        [health](engine::Engine& e, GameObject* parent) {
            GameObject* go = e.CreateGameObject("Soldier", parent);
            go->tag("Enemy");
            go->AddComponent<engine::Rigidbody>()->isKinematic(true);
            // Tests strike this child with "ApplyDamage" and expect the health on the root to
            // fall. Its tag differs from the root's, so a search for "Enemy" finds one object per
            // soldier and head counts stay right.
            auto* box = e.CreateGameObject("HitBox", go);
            box->transform().localPosition({0, 1, 0});
            box->tag("PatrolAi");
            box->AddComponent<engine::BoxCollider>(Vector3(0.8f, 1.8f, 0.8f));
            box->AddComponent<HitBox>();
            e.CreateGameObject("Body", go)->AddComponent<engine::Animator>();
            auto* canvas = e.CreateGameObject("HealthCanvas", go);
            canvas->AddComponent<EnemyHealthCanves>();
            auto* fill = e.CreateGameObject("Fill", canvas)->AddComponent<engine::Image>();
            go->AddComponent<engine::NavMeshAgent>();
            go->AddComponent<SoldierHealth>()->health = health;
            auto* bar = go->AddComponent<EnemyHealthFiller>();
            // The canvas and the fill image must exist by now, since the bar is handed plain
            // pointers to both.
            bar->healthFillHUD = fill;
            bar->HealthCanves = canvas;
            go->AddComponent<SoldierAgent>();
            auto* drops = go->AddComponent<PickupSpawner>();
            // A list of one leaves nothing to chance: whichever entry is picked, the drop is an
            // object tagged "Pickup" that a test can count.
            drops->pickups = {std::make_shared<FunctionTemplate>(
                [](engine::Engine& en, GameObject* p) {
                    GameObject* pick = en.CreateGameObject("AmmoPickup", p);
                    pick->tag("Pickup");
                    return pick;
                },
                "pickup")};
            return go;
        },
        "soldier");
}

// ---------------------------------------------------------------- gunmen

class Gunmen : public GameplayFixture {
  protected:
    // Gunmen at the given points, all in one wave that ends the level; the player starts at `start`.
    void PlayWave(std::vector<Vector3> at, Vector3 start) {
        Level level;
        level.objective = 1;
        level.spawn = start;
        level.build = [this, at](GameObject* lv) {
            auto* wave = Make("Wave", lv);
            // Switched off before the gunmen are added, so they are put together inside an
            // inactive parent. The group entry handed to LevelsScript below is what brings the
            // wave into play.
            wave->SetActive(false);
            for (size_t i = 0; i < at.size(); ++i) {
                auto* go = Make("Gunman" + std::to_string(i), wave, at[i]);
                go->tag("Enemy");
                go->AddComponent<engine::AudioSource>();
                Body(go);
                // Made ahead of the muzzle flash because the damage test reaches this collider as
                // the gunman's first child, through GetChild(0).
                auto* body = Make("Body", go, at[i]);
                body->AddComponent<engine::CapsuleCollider>(0.5f, 2.0f, Vector3(0, 1, 0));
                body->AddComponent<engine::Animator>();
                auto* flash = Make("MuzzleFlash", go, at[i] + Vector3(0, 1.4f, 0.6f))
                                  ->AddComponent<engine::MeshRenderer>();
                flash->enabled(false);
                auto* ai = go->AddComponent<EnemyAi>();
                ai->muzzleFlash = flash;
                ai->die = engine::AudioClip::Create("death", 1.5f);
                // Filled in the order of `at`, so gunmen[i] stands at at[i]. The pointers go stale
                // once a dead gunman is removed.
                gunmen.push_back(ai);
            }
            // The count given with the wave equals the number of gunmen in it, so the wave is
            // finished when the last of them has died.
            Make("Waves", lv)->AddComponent<LevelsScript>()->enemiesGroups = {
                {wave, static_cast<int>(at.size())}};
        };
        Play(GameModes::Survival, 1, {level});
        Step();
    }
    std::vector<EnemyAi*> gunmen;
};

TEST_F(Gunmen, AWaveSpotsThePlayerWhoComesCloseShootsAndFallsToDamage) {
    PlayWave({{-3, 0, 0}, {3, 0, 0}}, {0, 0, -80});
    RunFor(5);
    EXPECT_TRUE(hurt->hits.empty());  // 80 units: out of range
    // PlayWave sets neither of these fields, so a non-null value shows that EnemyAi made its own
    // bar. The canvas sits at 2.4, which is 0.4 above the top of the 2-unit body capsule.
    EXPECT_NE(gunmen[0]->healthFillHUD, nullptr);
    EXPECT_NE(gunmen[0]->HealthCanves, nullptr);
    EXPECT_NEAR(gunmen[0]->HealthCanves->transform().localPosition().y, 2.4f, 1e-4f);

    PlaceTo(player, {0, 0, -30});
    // From (0, 0, -30) each gunman is about 30.1 units away. Two hits within 6 seconds can come
    // one from each, so the 4-second gap between one gunman's shots does not get in the way.
    ASSERT_TRUE(RunUntil([&] { return hurt->hits.size() >= 2; }, 6));
    EXPECT_EQ(hurt->hits.front(), 20.0f);
    EXPECT_TRUE(log().ContainsSubstring("Player hited by enemy Side Player"));
    // Both vectors have unit length, so 0.9 allows about 25 degrees of error. Facing the player
    // exactly from (-3, 0, 0) would give about 0.995.
    EXPECT_GT(glm::dot(gunmen[0]->transform().forward(), Vector3(0, 0, -1)), 0.9f);  // turned to the player

    // "Damage" sent up from the collider that was hit, as a blast sends it (the player's guns against
    // the shipped templates are in combat_test.cpp).
    gunmen[0]->transform().GetChild(0)->gameObject().SendMessageUpwards("Damage", 40.0f);
    // 40 off a full 100 leaves 60, shown as a fill of 0.6.
    EXPECT_FLOAT_EQ(gunmen[0]->healthFillHUD->fillAmount(), 0.6f);
    // Taken before the killing blow: after removal the pointer in `gunmen` can no longer be
    // followed, while the Ref turns false.
    const engine::Ref<GameObject> first(&gunmen[0]->gameObject());
    // The first gunman has 60 health left and the second still has 100, so one blow of 100
    // finishes both.
    for (EnemyAi* g : gunmen) g->gameObject().SendMessageUpwards("Damage", 100.0f);
    EXPECT_TRUE(gunmen[0]->isDie);
    EXPECT_FALSE(gunmen[0]->HealthCanves->activeSelf());
    EXPECT_TRUE(gunmen[0]->GetComponentInChildren<engine::Animator>()->GetBool("Die"));
    EXPECT_FALSE(M()->outcomeDecided());  // deaths report 2 s later
    RunFor(2.1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(Won());
    EXPECT_EQ(Coins(), 300);
}

TEST_F(Gunmen, ShotsOfOneGunmanAreAtLeastFourSecondsApart) {
    PlayWave({{0, 0, 0}}, {0, 0, -20});
    RunFor(20);
    // Guards the loop below, which would pass without checking anything if there were fewer than
    // two hits. Even at 4 seconds apart, 20 seconds leave ample room for three shots.
    ASSERT_GE(hurt->hitTimes.size(), 3u);
    for (size_t i = 1; i < hurt->hitTimes.size(); ++i)
        EXPECT_GE(hurt->hitTimes[i] - hurt->hitTimes[i - 1], 4.0f - 1e-3f);
}

struct RangeCase {
    float distance;
    bool engages;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.distance << " units";
}

class GunmanRange : public Gunmen, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(GunmanRange, EngagesWithinSeventyUnits) {
    // With the gunman at the origin, the player's z alone sets the distance. The two cases put the
    // limit between 70.0, which still counts as in range, and 70.1, which does not.
    PlayWave({{0, 0, 0}}, {0, 0, -GetParam().distance});
    RunFor(5);
    EXPECT_EQ(!hurt->hits.empty(), GetParam().engages);
}

INSTANTIATE_TEST_SUITE_P(Edge, GunmanRange,
                         ::testing::Values(RangeCase{70.0f, true}, RangeCase{70.1f, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // decimal point becomes an underscore: 70.1 gives 701 tenths and then
                             // "At70_1". Rounding matters because 70.1f is stored slightly below
                             // 70.1 and plain truncation could lose a tenth.
                             const int tenths = static_cast<int>(std::lround(info.param.distance * 10));
                             return "At" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10);
                         });

// ---------------------------------------------------------------- walkers

TEST_F(GameplayFixture, AWalkerClosesInStopsInRangeAndIsRemovedAfterDying) {
    EnemyAgentAIScript* walker = nullptr;
    Level level;
    // Capturing by reference works because the level is built inside Play, while these locals are
    // alive; `walker` is null until then.
    level.build = [&](GameObject* lv) {
        Make("NavMesh", lv)->AddComponent<NavMeshBaker>();
        auto* go = Make("Walker", lv, {0, 0, 60});
        go->AddComponent<engine::NavMeshAgent>();
        Make("Body", go)->AddComponent<engine::Animator>();
        walker = go->AddComponent<EnemyAgentAIScript>();
    };
    Play(GameModes::Survival, 1, {level});
    // The wait that follows also demands a distance above 0, since a distance not yet measured
    // would otherwise pass as being in range.
    walker->Target = &player->transform();
    ASSERT_TRUE(
        RunUntil([&] { return walker->distance > 0 && walker->distance <= walker->StopingDistance; }, 20));
    EXPECT_TRUE(log().Contains(" agent Stop "));
    auto* anim = walker->GetComponentInChildren<engine::Animator>();
    RunFor(2);
    // Half a unit of slack allows for the walker settling after it has been told to stop.
    EXPECT_LE(walker->distance, walker->StopingDistance + 0.5f);
    EXPECT_TRUE(anim->GetBool("Stop"));
    EXPECT_FALSE(anim->GetBool("Walk"));

    const engine::Ref<GameObject> ref(&walker->gameObject());
    walker->Die();
    Step();
    EXPECT_TRUE(log().Contains("Value of Is Die : True"));
    // The two waits bracket the removal: the body is still there 14.5 seconds after the death and
    // gone a second later.
    RunFor(14.5);
    EXPECT_TRUE(ref);
    RunFor(1);
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- tactical soldiers

class Soldiers : public GameplayFixture {
  protected:
    // A level with one individual task holding one spawn point for a soldier.
    void PlaySoldierLevel(int objective = 0) {
        Level level;
        level.objective = objective;
        level.build = [this](GameObject* lv) {
            Make("NavMesh", lv)->AddComponent<NavMeshBaker>();
            auto* tasks = Make("Tasks", lv);
            manager = tasks->AddComponent<EnemiesManager>();
            // The group type is left at its default, which makes this an individual task; the kill
            // test finds it as Individuals[0].
            auto* task = Make("I0", tasks);
            task->AddComponent<GroupManager>();
            Make("Point", task, {0, 0, 20})->AddComponent<item_enemy>();
        };
        // Set before Play because the spawn point draws from this list. With a single template,
        // whatever it draws is a soldier.
        prefabs = {SoldierTemplate()};
        Play(GameModes::Survival, 1, {level});
        // The soldier is spawned during Play, so the search has to come after it. It yields null
        // if the point produced nothing.
        soldier = E().FindObjectOfType<SoldierHealth>();
    }
    GameObject* HitBoxOf(SoldierHealth* s) { return &s->transform().Find("HitBox")->gameObject(); }

    EnemiesManager* manager = nullptr;
    SoldierHealth* soldier = nullptr;
};

TEST_F(Soldiers, AKillReportsToItsTaskTheLevelAndTheCoinsOnce) {
    int killedEvents = 0;
    PlaySoldierLevel();
    EventManager::StartListening("EnemyKilled", [&] { killedEvents += 1; });
    ASSERT_NE(soldier, nullptr);
    // The level asks for 0 objectives, and the individual task adds one of its own.
    EXPECT_EQ(M()->Objectives, 1);
    auto* bar = soldier->GetComponent<EnemyHealthFiller>();

    HitBoxOf(soldier)->SendMessage("ApplyDamage", 60);
    EXPECT_FLOAT_EQ(bar->healthFillHUD->fillAmount(), 0.4f);
    EXPECT_FALSE(M()->outcomeDecided());

    const engine::Ref<GameObject> body(&soldier->gameObject());
    // The first hit left 40 health, so this one kills. The two that follow strike a dead soldier
    // and must change nothing: every count below stays at a single kill.
    HitBoxOf(soldier)->SendMessage("ApplyDamage", 60);
    HitBoxOf(soldier)->SendMessage("ApplyDamage", 60);  // a shot into the falling body
    soldier->gameObject().SendMessageUpwards("Damage", 50.0f);
    EXPECT_EQ(manager->Individuals[0]->killedEnemies, 1);
    EXPECT_EQ(M()->Objectives, -1);  // cleared to 0 by the finished task, then lowered by the death
    EXPECT_EQ(Controller()->ObjectivesCompleted, 1);
    EXPECT_EQ(Coins(), 150);
    EXPECT_EQ(killText->text, "1/1");
    EXPECT_EQ(killedEvents, 1);
    EXPECT_FALSE(voice->history().empty());
    EXPECT_FALSE(bar->HealthCanves->activeSelf());
    EXPECT_FALSE(soldier->enabled());
    EXPECT_TRUE(soldier->GetComponent<engine::NavMeshAgent>()->isStopped());
    // Still one pick-up, although the body was hit twice more after the death.
    EXPECT_EQ(E().FindGameObjectsWithTag("Pickup").size(), 1u);

    // The task's objective cleared the level and the lowered count ran its own win check: one outcome.
    EXPECT_TRUE(Won());
    // Enough time for a second win to show itself, so the counts of exactly one below would catch
    // a level completed twice.
    RunFor(2.1);
    EXPECT_EQ(log().Count("GamePlay_LevelComplete_Survival"), 1u);
    const auto& plays = fx->history();
    EXPECT_EQ(
        std::count_if(plays.begin(), plays.end(), [](const auto& p) { return p.clip == "level_complete"; }),
        1);
    EXPECT_TRUE(reward->activeSelf());
    RunFor(3);
    EXPECT_FALSE(body);  // removed after the package's delay
}

TEST_F(Soldiers, ADeathLowersTheCountByOneAndWinsOnlyAtZero) {
    PlaySoldierLevel(1);
    // One objective from the level and one from the task. A single death therefore leaves the
    // count at 1 and the outcome open.
    EXPECT_EQ(M()->Objectives, 2);
    soldier->Damage(200);
    EXPECT_EQ(M()->Objectives, 1);
    EXPECT_FALSE(M()->outcomeDecided());
}

TEST_F(Soldiers, AnInvincibleSoldierTakesNoDamage) {
    PlaySoldierLevel();
    soldier->invincible = true;
    HitBoxOf(soldier)->SendMessage("ApplyDamage", 500);
    EXPECT_EQ(soldier->health, 100);
}

TEST_F(Soldiers, ASoldierSeesThePlayerAndFiresButNotThroughAWall) {
    PlaySoldierLevel(1);
    auto* agent = soldier->GetComponent<SoldierAgent>();
    soldier->GetComponent<engine::NavMeshAgent>()->speed(0);  // it keeps its place
    // The soldier stands at z = 20 and now looks down the z axis, so the player at z = 5 is 15
    // units straight ahead.
    soldier->transform().LookAt(Vector3(0, 0, 0));
    PlaceTo(player, {0, 0, 5});
    ASSERT_TRUE(RunUntil([&] { return !hurt->hits.empty(); }, 5));
    EXPECT_EQ(agent->state(), SoldierAgent::State::Engage);

    // No step runs between clearing the hits and putting up the wall, so no shot can slip in and
    // spoil the empty check.
    hurt->hits.clear();
    // The wall spans z from 9.75 to 10.25 and y from 0 to 3, right between the soldier at 20 and
    // the player at 5.
    Box("Wall", nullptr, {0, 1.5f, 10}, {10, 3, 0.5f});
    EXPECT_FALSE(agent->CanSeePlayer());
    RunFor(4);
    EXPECT_TRUE(hurt->hits.empty());
}

TEST_F(Soldiers, AHitSoldierRunsForNearbyCover) {
    PlaySoldierLevel(1);
    auto* cover = Make("Cover", nullptr, {8, 0, 20});
    cover->AddComponent<CoverPoint>();
    // A light hit that leaves 90 health: the soldier must live to run. The state is checked with
    // no step in between, so the switch to cover has to happen inside Damage itself.
    soldier->Damage(10);
    EXPECT_EQ(soldier->GetComponent<SoldierAgent>()->state(), SoldierAgent::State::TakeCover);
    ASSERT_TRUE(RunUntil(
        [&] {
            return engine::Distance(soldier->transform().position(), cover->transform().position()) < 1.0f;
        },
        10));
}

struct MissingTaskCase {
    const char* name;
    bool withManager;  // a manager with a group task only
    const char* warning;
};

void PrintTo(const MissingTaskCase& c, std::ostream* os) {
    *os << c.name;
}

class SoldierWithoutTask : public GameplayFixture, public ::testing::WithParamInterface<MissingTaskCase> {};

TEST_P(SoldierWithoutTask, TheDeathStillCountsForTheLevelAndTheTaskIsSkippedWithAWarning) {
    const MissingTaskCase& c = GetParam();
    Level level;
    level.objective = 2;
    level.build = [&](GameObject* lv) {
        // Leaves the level empty, which gives the case where no manager exists at all.
        if (!c.withManager) return;
        auto* tasks = Make("Tasks", lv);
        tasks->AddComponent<EnemiesManager>();
        Make("G0", tasks)->AddComponent<GroupManager>()->groupType = GroupType::group;
    };
    Play(GameModes::Survival, 1, {level});
    // Read after Play instead of assumed, so the check measures only what the death changes,
    // whatever the tasks did to the count.
    const int before = M()->Objectives;
    // Instantiated directly and not through a spawn point, so nothing has tied this soldier to a
    // task. The death lowers the level's count but pays no coins, unlike the 150 for a kill that
    // belongs to a task.
    GameObject* go = E().Instantiate(*SoldierTemplate());
    go->GetComponent<SoldierHealth>()->Damage(1000);
    EXPECT_EQ(M()->Objectives, before - 1);
    EXPECT_TRUE(log().ContainsSubstring(c.warning));
    EXPECT_EQ(Coins(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, SoldierWithoutTask,
                         ::testing::Values(MissingTaskCase{"no_manager", false, "without an EnemiesManager"},
                                           MissingTaskCase{"groups_only", true, "has no individual task"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- spawn points

struct PlacementCase {
    const char* name;
    GameModes mode;
    bool fromLevel;  // the level's own templates, with the point's rotation
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public GameplayFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, SniperLevelsUseTheirOwnTemplatesTurnedLikeThePoint) {
    const PlacementCase& c = GetParam();
    std::vector<item_enemy*> points;
    Level level;
    level.build = [&](GameObject* lv) {
        lv->GetComponent<LevelController>()->EnemiesPrefebs = {Named("Sniper")};
        // Forty points make it very unlikely that a usable template is never drawn. With four
        // picked evenly at random, the chance of missing one is about 4 × 0.75^40, or 0.00004.
        for (int i = 0; i < 40; ++i) {
            auto* go = Make("Point" + std::to_string(i), lv, {float(i), 0, 5});
            go->transform().eulerAngles({0, 90, 0});
            // Kept off during the build so that spawning waits until the points are switched on
            // after Play, with the mode, templates and rotation settled.
            go->SetActive(false);
            points.push_back(go->AddComponent<item_enemy>());
        }
    };
    prefabs = {Named("A"), Named("B"), Named("C"), Named("D"), Named("E")};
    Play(c.mode, 1, {level});
    for (auto* p : points) p->gameObject().SetActive(true);
    Step();
    std::set<std::string> names;
    for (auto* p : points) {
        ASSERT_NE(p->refEnemy, nullptr);
        EXPECT_EQ(p->hitPoints, 400);
        EXPECT_TRUE(p->refEnemy->activeSelf());
        EXPECT_LT(engine::Distance(p->refEnemy->transform().position(), p->transform().position()), 1e-4f);
        const float yaw = p->refEnemy->transform().eulerAngles().y;
        // Each point is turned by 90 degrees. Only enemies from the level's own templates take
        // that over; the others keep a yaw of 0.
        EXPECT_NEAR(yaw, c.fromLevel ? 90.0f : 0.0f, 0.01f);
        names.insert(p->refEnemy->name());
    }
    EXPECT_EQ(M()->Enemies.size(), points.size());
    if (c.fromLevel)
        EXPECT_EQ(names, std::set<std::string>{"Sniper"});
    else
        EXPECT_EQ(names, (std::set<std::string>{"A", "B", "C", "D"}));  // only the first four
}

INSTANTIATE_TEST_SUITE_P(Modes, Placement,
                         ::testing::Values(PlacementCase{"sniper", GameModes::Sniper, true},
                                           PlacementCase{"survival", GameModes::Survival, false},
                                           PlacementCase{"team", GameModes::Team, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GroupCase {
    const char* name;
    // The spawner reads the number of enemies from this name.
    const char* objectName;
    // How many entries `prefabs` gets, one of the limits on the number spawned.
    size_t templates;
    std::vector<Vector3> expected;  // world positions, in order
    bool warned;
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupSpawn : public GameplayFixture, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupSpawn, TheNameCountsTheEnemiesClampedToThePlacesAndTemplates) {
    const GroupCase& c = GetParam();
    for (size_t i = 0; i < c.templates; ++i) {
        std::string name = "E";  // appended: g++ 12 misreads `"E" + std::string` at -O3 (-Wrestrict)
        name += std::to_string(i);
        prefabs.push_back(Named(name));
    }
    Play(GameModes::Survival, 1, {});
    // The group floats at y = 3, yet the expected places have y = 0, so the enemies take x and z
    // from the group but not its height.
    auto* group = Make(c.objectName, nullptr, {20, 3, 20});
    group->AddComponent<SetEnemyGroup>();
    Step();
    // The number spawned is the smallest of the name, the five places and the templates: "9" with
    // 4 templates gives 4, "7" with 7 gives 5, and "Squad" gives none. It must match before the
    // loop indexes the children.
    ASSERT_EQ(static_cast<size_t>(group->transform().childCount()), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const Vector3 p = group->transform().GetChild(static_cast<int>(i))->position();
        EXPECT_LT(engine::Distance(p, c.expected[i]), 1e-3f) << i << ": " << p.x << "," << p.y << "," << p.z;
    }
    // A warning is expected exactly when the name could not be honoured, and a clean run must log
    // none.
    EXPECT_EQ(log().Texts(engine::LogLevel::Warning).empty(), !c.warned);
}

INSTANTIATE_TEST_SUITE_P(
    Names, GroupSpawn,
    ::testing::Values(
        GroupCase{"three", "3", 5, {{25, 0, 25}, {30, 0, 20}, {30, 0, 30}}, false},
        GroupCase{"not_a_number", "Squad", 5, {}, true},
        GroupCase{"more_than_templates", "9", 4, {{25, 0, 25}, {30, 0, 20}, {30, 0, 30}, {20, 0, 20}}, true},
        GroupCase{"more_than_places",
                  "7",
                  7,
                  {{25, 0, 25}, {30, 0, 20}, {30, 0, 30}, {20, 0, 20}, {20, 0, 30}},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- timed spawner

class Spawner : public GameplayFixture {
  protected:
    // The settings are written before the first step, so the spawner's timing starts with them in
    // place.
    EnemySpawner* Add(float scaleMult, bool randomScale) {
        Play(GameModes::Survival, 1, {});
        auto* go = Make("Spawner", nullptr, {10, 1, 10});
        go->AddComponent<engine::MeshRenderer>();
        auto* s = go->AddComponent<EnemySpawner>();
        s->ObjectSpawn = SoldierTemplate();
        s->ObjectCount = 3;
        s->TimeSpawn = 2;
        s->Delay = 1;
        s->Radiun = 4;
        s->ScaleMult = scaleMult;
        s->RandomScale = randomScale;
        return s;
    }
    size_t Enemies() { return E().FindGameObjectsWithTag("Enemy").size(); }
};

TEST_F(Spawner, KeepsUpToItsCountOneEveryIntervalAfterTheDelay) {
    EnemySpawner* s = Add(1, true);
    Step();
    EXPECT_FALSE(s->GetComponent<engine::MeshRenderer>()->enabled());
    // The first enemy is due after the delay of 1 plus an interval of 2, at about 3 seconds: none
    // at 2.8, one at 3.1. The next come near 5 and 7, which makes three by 7.1, and the cap then
    // holds.
    RunFor(2.8);
    EXPECT_EQ(Enemies(), 0u);
    RunFor(0.3);
    EXPECT_EQ(Enemies(), 1u);
    RunFor(4.0);
    EXPECT_EQ(Enemies(), 3u);
    RunFor(10);
    EXPECT_EQ(Enemies(), 3u);
    EXPECT_EQ(s->numberOfSpawned, 3);

    std::vector<SoldierHealth*> spawned = E().FindObjectsOfType<SoldierHealth>();
    ASSERT_EQ(spawned.size(), 3u);
    // Each new soldier gets the template's 100 plus 1.7 for each one spawned before it, rounded
    // down, so this list has to be in spawning order.
    EXPECT_EQ(spawned[0]->health, 100);
    EXPECT_EQ(spawned[1]->health, 101);  // ⌊1 × 1.7⌋
    EXPECT_EQ(spawned[2]->health, 103);  // ⌊2 × 1.7⌋
    for (auto* h : spawned) {
        const Vector3 p = h->transform().position();
        // One unit above the spawner, which stands at y = 1. Sideways, a radius of 4 around 10
        // gives whole numbers from 6 up to but not including 14.
        EXPECT_EQ(p.y, 2);
        EXPECT_TRUE(p.x >= 6 && p.x < 14 && p.z >= 6 && p.z < 14);
        EXPECT_EQ(p.x, std::floor(p.x));
        const float scale = h->transform().localScale().x;
        EXPECT_GE(scale, EnemySpawner::kMinScale);
        EXPECT_LE(scale, 0.99f);
    }

    // Making room under the cap lets the spawner act again. One second is less than its interval
    // of 2, so a new enemy by then shows that time spent at the cap counts. numberOfSpawned
    // reaches 4 because it does not fall when an enemy is removed.
    E().Destroy(&spawned[0]->gameObject());
    RunFor(1.0);
    EXPECT_EQ(Enemies(), 3u);  // the interval had passed already
    EXPECT_EQ(s->numberOfSpawned, 4);
}

TEST_F(Spawner, AScaleOfZeroIsKeptVisible) {
    Add(0, true);
    // Just past the first spawn at about 3 seconds. A multiplier of 0 would shrink the soldier to
    // nothing, so the spawner's minimum scale has to take over.
    RunFor(3.2);
    ASSERT_EQ(Enemies(), 1u);
    EXPECT_EQ(E().FindObjectOfType<SoldierHealth>()->transform().localScale().x, EnemySpawner::kMinScale);
}

// ---------------------------------------------------------------- health bar text, cloak

TEST(FillBARLabel, ShowsTheFillOutOfAHundred) {
    EXPECT_EQ(FillBAR::Label(0.5f), "50 / 100");
    EXPECT_EQ(FillBAR::Label(1.0f), "100 / 100");
    // One eighth is exact in binary, so the label shows 12.5 with no rounding noise; whole results
    // carry no decimals.
    EXPECT_EQ(FillBAR::Label(0.125f), "12.5 / 100");
    EXPECT_EQ(FillBAR::Label(0.0f), "0 / 100");
}

TEST_F(GameplayFixture, TheCloakShowsInvincibilityAndBlinksTheBodyOutBeforeRemoval) {
    Play(GameModes::Survival, 1, {});
    auto normal = std::make_shared<engine::Material>(engine::Material{"normal"});
    auto shield = std::make_shared<engine::Material>(engine::Material{"shield"});
    auto* root = Make("Soldier");
    // Inactive until the references and the invincible flag are set, so the cloak first sees a
    // finished object when the root is switched on.
    root->SetActive(false);
    auto* health = root->AddComponent<SoldierHealth>();
    health->invincible = true;
    health->timeUntilBodyIsDestroyedAfterDeath = 3;
    // The renderer sits on a child so that blinking can switch that object off while the root
    // stays active.
    auto* mesh = Make("Mesh", root)->AddComponent<engine::MeshRenderer>();
    // The unused first slot makes sure that the cloak honours materialIndex and does not simply
    // write to slot 0.
    mesh->materials = {nullptr, normal};
    auto* cloak = root->AddComponent<InvincibilityCloak>();
    cloak->targetRenderer = mesh;
    cloak->materialIndex = 1;
    cloak->normalMaterial = normal;
    cloak->invincibilityMaterial = shield;
    root->SetActive(true);
    EXPECT_EQ(mesh->GetMaterial(1), shield);

    health->invincible = false;
    // Switching the cloak off and on makes it look at the flag again, without waiting for a step.
    cloak->enabled(false);
    cloak->enabled(true);
    EXPECT_EQ(mesh->GetMaterial(1), normal);

    int toggles = 0;
    bool last = true;
    const float diedAt = E().time().realtimeSinceStartup();
    health->Damage(500);
    // 175 steps, about 2.92 seconds at 60 a second: just short of the 3-second removal, because
    // `mesh` must not be touched once the body is gone.
    for (int i = 0; i < 60 * 3 - 5; ++i) {
        Step();
        // Comparing with the last seen state counts each change once, whether the mesh went off or
        // came back. No change may come before 1.84 seconds after the death, so the 20 changes fit
        // into roughly the last second.
        if (mesh->gameObject().activeSelf() != last) {
            last = !last;
            toggles += 1;
            EXPECT_GE(E().time().realtimeSinceStartup() - diedAt, 1.84f);
        }
    }
    EXPECT_EQ(toggles, 20);
}

}  // namespace
}  // namespace gameplay_test
