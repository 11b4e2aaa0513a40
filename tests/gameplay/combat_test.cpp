// Combat through the shipped parts: the player rig of the gameplay scene with its guns and shot
// templates against the shipped enemy templates, driven by input as a player drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/glue/Glue.h"
#include "frontend/session/Session.h"
#include "gameplay/enemies/EnemyAi.h"
#include "gameplay/enemies/Pickups.h"
#include "gameplay/enemies/Spawners.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/tactical_ai/SoldierHealth.h"
#include "gameplay/weapons/AutoAim.h"
#include "gameplay/weapons/SetCrossHair.h"
#include "gameplay/weapons/weaponselector.h"
#include "gameplay/weapons_package/WeaponLauncher.h"
#include "tests/gameplay/gameplay_world.h"
#include "tests/harness/harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using gameplay_world::MessageLog;

// What an enemy has taken and whether it is dead, whatever kind of health it has.
struct EnemyHealth {
    // A running total since the enemy was at full health; callers subtract two readings to get the
    // damage of one attack.
    std::function<float()> taken;
    std::function<bool()> dead;
};

// Tries the known health components in turn and wraps the first match in two closures. They hold
// raw component pointers, so they may be called only while the enemy exists. Call this before the
// first hit, because a soldier's full health is read at that moment.
EnemyHealth HealthOf(GameObject& enemy) {
    if (auto* g = enemy.GetComponent<EnemyAi>())
        return {[g] { return g->starting_HP - g->hitPoints; }, [g] { return g->isDie; }};
    if (auto* s = enemy.GetComponent<SoldierHealth>()) {
        const float full = s->health;
        return {[s, full] { return full - s->health; }, [s] { return s->isDead(); }};
    }
    // This kind splits the job: the relay adds up the damage, the agent script knows about the
    // death, and both must be present.
    auto* relay = enemy.GetComponent<DamageRelay>();
    auto* walker = enemy.GetComponent<EnemyAgentAIScript>();
    if (relay && walker)
        return {[relay] { return relay->damageTaken(); }, [walker] { return walker->IsDie; }};
    ADD_FAILURE() << enemy.name() << " has no health";
    return {[] { return 0.0f; }, [] { return false; }};
}

class ShippedCombat : public testing_harness::EngineFixture {
  protected:
    // Swaps the file of Survival level 3 for the empty arena before a scene is loaded. Levels 1
    // and 2 keep their shipped content, which the pause panel tests rely on.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
        engine::ContentLibrary::Of(E())->Substitute("levels/survival/s03.json", "levels/test/arena_s03.json");
    }

    // The Survival scene on `level` (3 is an empty arena), holding gun `gun` (1-based, as the gun screen
    // leaves it), on a navigation mesh of the scene's ground.
    void Enter(int gun, int level = 3) {
        // Mode, level and gun go into the GameManager before the scene loads, so that they are in
        // place when its objects start.
        auto& gm = GameManager::Instance();
        gm.gameMode = GameManager::GameModes::Survival;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
        gm.CurrentGun = gun;
        E().scenes().LoadImmediately(4);
        Step();
        // Built after the first frame, once the scene's ground exists. The ASSERT macros need a
        // function that returns void, which is why the player is handed over through a field.
        ASSERT_TRUE(engine::Navigation::Build(E()));
        player = E().FindObjectOfType<playercontroller>();
        ASSERT_NE(player, nullptr);
        RunFor(1.0);  // the gun in hand is ready
    }

    // The default heading of 180 turns the enemy back towards a player who looks along +z; 0 turns
    // it away. The engine owns the object that is returned.
    GameObject* Spawn(const std::string& templateName, Vector3 at, float heading = 180) {
        auto tpl = engine::ContentLibrary::Of(E())->GetTemplate(templateName);
        GameObject* enemy = E().Instantiate(*tpl, at, engine::Euler(0, heading, 0));
        enemy->SetActive(true);
        return enemy;
    }

    // Listens on every hit box of the enemy for the shots that hit it.
    static std::vector<MessageLog*> HitBoxes(GameObject& enemy) {
        // Only colliders tagged "PatrolAi" count as hit boxes. The listeners sit on the enemy's
        // own objects and die with it, so the pointers must not outlive the enemy.
        std::vector<MessageLog*> logs;
        for (auto* c : enemy.GetComponentsInChildren<engine::Collider>())
            if (c->gameObject().CompareTag("PatrolAi"))
                logs.push_back(c->gameObject().AddComponent<MessageLog>()->Listen({"ApplyDamage"}));
        return logs;
    }

    // Shots of the gun in hand, from all its muzzles.
    static int ShotsFired() {
        // Sums the launchers below the selected weapon, so a gun with two muzzles counts whichever
        // of them fired. It is a running total per weapon: compare two readings without a weapon
        // switch in between.
        const weaponselector* sel = weaponselector::instance();
        int n = 0;
        for (auto* l : sel->Weapons[static_cast<size_t>(sel->currentweapon)]
                           ->gameObject()
                           .GetComponentsInChildren<WeaponLauncher>())
            n += l->shotsFired();
        return n;
    }

    // One trigger pull: "Fire1" held until the gun in hand has fired once.
    void PullTrigger() {
        // Releasing the button as soon as the count rises keeps an automatic gun to one shot.
        // After three seconds without a shot the button is released all the same.
        const int before = ShotsFired();
        E().input().SetButton("Fire1", true);
        RunUntil([&] { return ShotsFired() > before; }, 3);
        E().input().SetButton("Fire1", false);
    }

    // Set by Enter(); null until then.
    playercontroller* player = nullptr;
};

// ---------------------------------------------------------------- every weapon hurts every enemy

enum class Attack { Trigger, Melee, Grenade };

struct WeaponCase {
    const char* name;
    int gun;  // 1-based, as the gun screen stores it
    Attack attack;
    float distance;  // from the player to the enemy
    // For the shotgun this is the damage of one pellet, not of the whole pull.
    float perHit;    // damage of one projectile, strike or blast
    bool blast;      // the damage comes from an explosion, not through a hit box
    int pellets;     // projectiles of one trigger pull
};

struct EnemyCase {
    const char* name;
    const char* templateName;
    // Must agree with the template's own health, because the expected number of hits is computed
    // from it.
    float health;
};

// Against 100 health these values ask for 4 rifle hits, 6 pistol, 5 machine gun, 7 minigun, 2
// melee and 1 rocket or grenade. The shotgun needs 9 pellets of 12, more than the 8 of one pull,
// so it takes at least two.
const WeaponCase kWeapons[] = {
    {"rifle", 1, Attack::Trigger, 6, 25, false, 1},
    {"shotgun", 2, Attack::Trigger, 4, 12, false, 8},
    {"dual_pistols", 3, Attack::Trigger, 6, 18, false, 1},
    {"machine_gun", 4, Attack::Trigger, 6, 22, false, 1},
    {"minigun", 5, Attack::Trigger, 6, 15, false, 1},
    {"rocket", 6, Attack::Trigger, 9, 150, true, 1},
    {"melee", 1, Attack::Melee, 1.6f, 50, false, 1},
    {"grenade", 1, Attack::Grenade, 22, 150, true, 1},  // where a throw comes to rest
};

const EnemyCase kEnemies[] = {
    {"gunman", "gunman", 100},
    {"walker", "walker", 100},
    {"soldier", "soldier_rifle", 100},
};

class WeaponTable : public ShippedCombat,
                    public ::testing::WithParamInterface<std::tuple<WeaponCase, EnemyCase>> {};

// Compares two independent readings after each attack: the damage the health component took, and
// the "ApplyDamage" messages heard on the hit boxes. A hit that counts twice, or is heard but
// deals nothing, makes them disagree.
TEST_P(WeaponTable, EachHitDealsItsDamageOnceUntilTheEnemyDies) {
    const auto& [weapon, kind] = GetParam();
    Enter(weapon.gun);
    GameObject* enemy = Spawn(kind.templateName, {0, 0, weapon.distance});
    const EnemyHealth health = HealthOf(*enemy);
    const std::vector<MessageLog*> boxes = HitBoxes(*enemy);
    auto heard = [&] {
        size_t n = 0;
        for (auto* b : boxes) n += b->Count("ApplyDamage");
        return n;
    };
    Step(2);

    int attacks = 0;
    size_t hits = 0;
    // The cap ends the loop for a weapon that never hits; the check for death after it then fails.
    // No single-projectile weapon in the table needs more than 7 hits.
    while (!health.dead() && attacks < 30) {
        const float before = health.taken();
        const size_t heardBefore = heard();
        switch (weapon.attack) {
            case Attack::Trigger:
                PullTrigger();
                break;
            case Attack::Melee:
                E().input().TapButton("Melee");
                break;
            case Attack::Grenade:
                E().input().TapButton("ThrowGrenade");
                break;
        }
        ++attacks;
        // Long enough for a rocket's flight, a grenade's fuse and the strike and switch intervals.
        RunFor(weapon.attack == Attack::Grenade ? 3.5 : 1.0);
        const float dealt = health.taken() - before;
        // A blast does not go through the hit boxes, so the listeners cannot count it. Any loss of
        // health counts as one hit, and the checks below still compare its size with perHit.
        const size_t landed = weapon.blast ? (dealt > 0 ? 1u : 0u) : heard() - heardBefore;
        hits += landed;
        // More hits than projectiles would mean that one of them struck twice or that the gun
        // fired again.
        EXPECT_LE(landed, static_cast<size_t>(weapon.pellets)) << "attack " << attacks;
        if (!health.dead()) {
            // If 6 of 8 pellets land, for example, the enemy must have lost exactly 6 * 12 = 72.
            EXPECT_FLOAT_EQ(dealt, static_cast<float>(landed) * weapon.perHit)
                << "attack " << attacks << ": each of its " << landed << " hits counts once";
        } else {
            // Pellets that arrive after the killing one find a body that takes no more.
            EXPECT_GE(dealt, weapon.perHit) << "the killing attack";
            // Say 72 is already taken and 7 more pellets land: the third one kills at 108, so 36
            // is dealt against an upper bound of 84. The lower bound needs the full damage of a
            // hit, so overkill must not be cut off at zero health: a rocket deals 150 to an enemy
            // with 100.
            EXPECT_LE(dealt, static_cast<float>(landed) * weapon.perHit) << "the killing attack";
        }
    }
    EXPECT_TRUE(health.dead());
    // Rounded up, since a part of a hit cannot kill: 100 / 18 = 5.6 makes 6 pistol hits.
    const auto needed = static_cast<size_t>(std::ceil(kind.health / weapon.perHit));
    // Pellets that strike the body after the killing one are still heard by the listeners, so with
    // several per pull the count may exceed the need.
    if (weapon.pellets == 1)
        EXPECT_EQ(hits, needed);
    else
        EXPECT_GE(hits, needed);
    // Comparing the list of texts, not its size, makes a failure print the errors themselves.
    EXPECT_EQ(log().Texts(engine::LogLevel::Error), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shipped, WeaponTable,
                         ::testing::Combine(::testing::ValuesIn(kWeapons), ::testing::ValuesIn(kEnemies)),
                         [](const auto& info) {
                             // Gives names such as rifle_walker, one for each of the 8 * 3 = 24
                             // pairs.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------- enemies find an idle player

struct IdleCase {
    const char* name;
    const char* templateName;  // null: a soldier from a spawn point, as the task levels place them
    bool closesIn;
};

class IdlePlayer : public ShippedCombat, public ::testing::WithParamInterface<IdleCase> {};

// The player gets no input at all, so any damage it takes comes from an enemy that noticed it and
// attacked by itself.
TEST_P(IdlePlayer, IsFoundAndAttacked) {
    const IdleCase& c = GetParam();
    Enter(1);
    // Ahead of the player and turned away from it.
    const Vector3 at{6, 0, 35};
    GameObject* enemy = nullptr;
    if (c.templateName) {
        enemy = Spawn(c.templateName, at, 0);
    } else {
        // The spawn point creates its soldier during the next step, so refEnemy is read only after
        // that; the assertion below catches a point that made none.
        GameObject* point = Make("SpawnPoint");
        point->transform().position(at);
        auto* spawn = point->AddComponent<item_enemy>();
        Step();
        enemy = spawn->refEnemy;
    }
    ASSERT_NE(enemy, nullptr);
    auto distance = [&] {
        return engine::Distance(enemy->transform().position(), player->transform().position());
    };
    // About 35.5 units if the player stands at the origin: the root of 6 * 6 + 35 * 35.
    const float before = distance();

    // Hit points below the maximum are the sign of an attack. The minute allows for turning round,
    // walking up and missing.
    ASSERT_TRUE(RunUntil([&] { return player->hitpoints < player->maxhitpoints; }, 60))
        << "a player who keeps still is never attacked";
    // The gunman may attack from where it stands, so coming closer is asked only of the others,
    // and by at least 5 units.
    if (c.closesIn) {
        EXPECT_LT(distance(), before - 5);
    }
    EXPECT_EQ(log().Texts(engine::LogLevel::Error), std::vector<std::string>{});
}

// The two soldier cases differ in origin: one comes from a spawn point, the other is instantiated
// directly from its template.
INSTANTIATE_TEST_SUITE_P(Shipped, IdlePlayer,
                         ::testing::Values(IdleCase{"gunman", "gunman", false},
                                           IdleCase{"walker", "walker", true},
                                           IdleCase{"soldier", nullptr, true},
                                           IdleCase{"soldier_without_route", "soldier_rifle", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what aiming reads off an enemy

class AimingAt : public ShippedCombat, public ::testing::WithParamInterface<const char*> {};

// The enemy appears and later vanishes, and three readers must follow both changes: the target and
// direction of AutoAim, the crosshair's colour and the auto-fire flag.
TEST_P(AimingAt, TheCrosshairAutoFireAndAutoAimAllSeeTheEnemy) {
    Enter(1);
    GameObject* enemy = Spawn(GetParam(), {0, 0, 12});
    // A still target: its shots would kick the player's view off it.
    for (engine::Component* brain : std::initializer_list<engine::Component*>{
             enemy->GetComponent<EnemyAi>(), enemy->GetComponent<EnemyAgentAIScript>(),
             enemy->GetComponent<SoldierAgent>()})
        if (brain) brain->enabled(false);
    auto* aim = E().FindObjectOfType<AutoAim>();
    auto* crosshair = SetCrossHair::Instance();
    ASSERT_NE(aim, nullptr);
    ASSERT_NE(crosshair, nullptr);
    // Taken before the first frame with the enemy in the scene, so it is the direction to which
    // the guns must return.
    const Vector3 rest = aim->transform().forward();
    Step(3);

    EXPECT_EQ(aim->ObjectEnemy.get(), enemy);
    // The aim point is one unit above the enemy's origin. Both vectors have length 1, so a dot
    // product near 1 means the same direction; the tolerance of 1e-3 allows about 2.6 degrees.
    const Vector3 toChest =
        glm::normalize(enemy->transform().position() + engine::kUp - aim->transform().position());
    EXPECT_NEAR(glm::dot(aim->transform().forward(), toChest), 1, 1e-3f) << "the guns turn to it";
    EXPECT_EQ(crosshair->Crosshair->color, crosshair->onEnemycolor);
    // The sight already lies on the enemy here, so the only thing that changes before the next
    // check of isFire is the setting.
    EXPECT_FALSE(GameManager::Instance().isFire) << "auto-fire is off";
    E().store().SetInt("IsAutoFire", 1);
    Step();
    EXPECT_TRUE(GameManager::Instance().isFire) << "the sight line lies on one of its hit boxes";
    // Switched off again so that the remaining frames run without auto-fire.
    E().store().SetInt("IsAutoFire", 0);

    // Deactivated, not destroyed: AutoAim has to let go of a target that still exists.
    enemy->SetActive(false);
    Step(2);
    EXPECT_EQ(aim->ObjectEnemy.get(), nullptr);
    EXPECT_NEAR(glm::dot(aim->transform().forward(), rest), 1, 1e-4f)
        << "the guns point where the player looks";
    EXPECT_NE(crosshair->Crosshair->color, crosshair->onEnemycolor);
}

INSTANTIATE_TEST_SUITE_P(Shipped, AimingAt,
                         ::testing::Values("gunman", "walker", "soldier_rifle", "soldier_smg",
                                           "soldier_shotgun", "soldier_heavy", "soldier_officer"));

// ---------------------------------------------------------------- pick-ups

struct PickupCase {
    const char* name;
    const char* templateName;
    float hurt;  // damage taken before walking over it
    // Expected change of the reserve ammunition; the gain in health below is likewise measured
    // from the reading taken after the hurt.
    int reserveGain;
    float healthGain;
    bool usedUp;
};

class Pickups : public ShippedCombat, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(Pickups, WalkingOverOneRefillsTheGunOrHeals) {
    const PickupCase& c = GetParam();
    Enter(1);
    // Comes before the readings below, so the damage is already part of the health that the gain
    // is added to.
    if (c.hurt > 0) player->gameObject().SendMessageUpwards("Damage", c.hurt);
    auto* sel = weaponselector::instance();
    const int reserve = *sel->CurrentReserve();
    const float health = player->hitpoints;
    GameObject* drop = Spawn(c.templateName, {0, 0, 4}, 0);
    // The reference turns false once the object is destroyed, while the raw pointer could not be
    // tested after that.
    engine::Ref<GameObject> alive(drop);

    // Two seconds of walking forward take the player over the drop, which lies four units ahead.
    E().input().SetAxis("Vertical", 1);
    RunFor(2.0);
    E().input().SetAxis("Vertical", 0);
    Step();

    EXPECT_EQ(*sel->CurrentReserve(), reserve + c.reserveGain);
    EXPECT_FLOAT_EQ(player->hitpoints, health + c.healthGain);
    EXPECT_EQ(!alive, c.usedUp);
}

// A health pick-up gives 250 at most and never goes beyond the maximum: after 400 damage it
// restores 250, after 100 only the missing 100. At full health it gives nothing and stays on the
// ground.
INSTANTIATE_TEST_SUITE_P(Shipped, Pickups,
                         ::testing::Values(PickupCase{"ammo", "pickup_ammo", 0, 60, 0, true},
                                           PickupCase{"health", "pickup_health", 400, 0, 250, true},
                                           PickupCase{"health_near_full", "pickup_health", 100, 0, 100, true},
                                           PickupCase{"health_when_full", "pickup_health", 0, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts both kinds of pick-up together, because either one is a valid drop. The arena holds no
// others, so the sum must be exactly one.
TEST_F(ShippedCombat, AKilledSoldierDropsOneOfItsPickUps) {
    Enter(1);
    GameObject* soldier = Spawn("soldier_rifle", {0, 0, 6});
    auto* health = soldier->GetComponent<SoldierHealth>();
    E().input().SetButton("Fire1", true);
    ASSERT_TRUE(RunUntil([&] { return health->isDead(); }, 5));
    E().input().SetButton("Fire1", false);
    Step();
    const size_t drops =
        E().FindObjectsOfType<AmmoPickup>().size() + E().FindObjectsOfType<HealthPickup>().size();
    EXPECT_EQ(drops, 1u);
}

// ---------------------------------------------------------------- the outcome stands

struct WinCase {
    const char* name;
    std::function<void(LevelManager&)> win;  // the way an objective reports the level done
};

// The case holds a std::function, which has no readable form, so the name stands for it in failure
// messages.
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class DeathAfterTheWin : public ShippedCombat, public ::testing::WithParamInterface<WinCase> {};

// Wins the level, then hits the player hard, and checks that the later death changes neither the
// panels nor the events, the progress or the coins.
TEST_P(DeathAfterTheWin, KeepsTheWinWithItsAnalyticsAndProgress) {
    std::vector<std::string> events;
    // Installed before the scene loads, so that all events of the run land in the vector, which is
    // declared first because the facade keeps writing to it.
    gameplay_world::InstallFacade(E(), events);
    auto count = [&](const std::string& name) { return std::count(events.begin(), events.end(), name); };
    // The saved progress equals the level being played, so the win has to raise it to 4.
    Preferences::Instance().Level(3);
    Enter(1);
    LevelManager* m = LevelManager::Instance();
    GetParam().win(*m);
    RunFor(0.5);
    // An enemy's shot: "Damage" sent up from the player's collider.
    player->gameObject().SendMessageUpwards("Damage", 2000.0f);
    // Leaves time for a failure panel to open, should the death be taken for a loss.
    RunFor(2.0);

    EXPECT_TRUE(m->levelWon());
    EXPECT_FALSE(GameManager::Instance().IsLost());
    EXPECT_TRUE(m->Game_Elements.LevelComplete->activeSelf());
    EXPECT_FALSE(m->Game_Elements.LevelFailed->activeSelf());
    // Names are compared exactly, and the complete event has two underscores before the number
    // where the fail event has one. A renamed fail event would still count 0, so change it here as
    // well.
    EXPECT_EQ(count("Level_Complete_Survival_Level__3"), 1);
    EXPECT_EQ(count("Level_Fail_Survival_Level_3"), 0);
    EXPECT_EQ(log().Count("GamePlay_LevelComplete_Survival"), 1u);
    EXPECT_EQ(log().Count("GamePlay_LevelFail_Survival"), 0u);
    EXPECT_EQ(Preferences::Instance().Level(), 4);
    // The exact amount also rules out a reward paid twice.
    EXPECT_EQ(Preferences::Instance().Coins(), 100);
}

INSTANTIATE_TEST_SUITE_P(Shipped, DeathAfterTheWin,
                         ::testing::Values(WinCase{"objectives_done",
                                                   [](LevelManager& m) {
                                                       m.currentLevel->ObjectiveCompleted(
                                                           ObjectiveTypes::EnemiesManager, nullptr);
                                                   }},
                                           WinCase{"last_wave",
                                                   [](LevelManager& m) {
                                                       // This way sets the remaining objectives to zero and
                                                       // calls OnLevelCheck(); the next one takes a single
                                                       // objective off and calls LevelCheck(), so both
                                                       // entry points are covered.
                                                       m.Objectives = 0;
                                                       m.OnLevelCheck();
                                                   }},
                                           WinCase{"last_soldier",
                                                   [](LevelManager& m) {
                                                       m.Objectives -= 1;
                                                       m.LevelCheck();
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- leaving from the pause panel

struct LeaveCase {
    const char* name;
    int level;
    const char* button;  // on the pause panel; null: the next level, as the complete panel asks for it
    int landsIn;         // build index
    // Checked only when the gameplay scene is loaded again; for the menu cases the test returns
    // before it.
    int levelAfter;
};

class LeaveWhilePaused : public ShippedCombat, public ::testing::WithParamInterface<LeaveCase> {};

// Pausing sets the time scale to 0. A scene loaded with that value would stand still, so each way
// out has to restore it.
TEST_P(LeaveWhilePaused, RestoresTheTimeScaleAndTheNextSceneRuns) {
    const LeaveCase& c = GetParam();
    Enter(1, c.level);
    ASSERT_TRUE(ClickWidget(E(), "PauseBtn"));
    Step();
    ASSERT_EQ(E().time().timeScale(), 0);
    // Frames go on while game time stands still, so the exit is tried from a pause that has lasted
    // a while.
    RunFor(1.0);

    // The first entry may already have logged an activation, so the reloaded level is measured
    // against this count.
    const size_t activated = log().Count("GamePlay_ActiveLevel_Survival");
    if (c.button)
        ASSERT_TRUE(ClickWidget(E(), c.button));
    else
        LevelManager::Instance()->NextLevel();
    EXPECT_EQ(E().time().timeScale(), 1) << "at once, however long the loading takes";
    RunFor(3.5);
    ASSERT_EQ(E().scenes().GetActiveScene().buildIndex, c.landsIn);
    EXPECT_EQ(E().time().timeScale(), 1);
    // Build index 4 is the gameplay scene; in the main menu there is no level to check.
    if (c.landsIn != 4) return;
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.levelAfter);
    // The reloaded level plays: level 1 through its opening cutscene, level 2 with its timer running.
    RunFor(6.0);
    // Exactly one more: the level was activated again, and not twice.
    EXPECT_EQ(log().Count("GamePlay_ActiveLevel_Survival"), activated + 1);
    // Holds for a retry of level 2 and for going on from level 1. By now the level has run for
    // several seconds, so its time must have dropped below 60.
    if (c.levelAfter == 2) {
        EXPECT_LT(LevelManager::Instance()->LevelTime, 60) << "the timer counts down";
    }
}

// Going on from level 2 leads to level 3, which is the empty arena put in by SetUp().
INSTANTIATE_TEST_SUITE_P(Shipped, LeaveWhilePaused,
                         ::testing::Values(LeaveCase{"retry_level_1", 1, "PauseRetryBtn", 4, 1},
                                           LeaveCase{"retry_level_2", 2, "PauseRetryBtn", 4, 2},
                                           LeaveCase{"next_from_level_1", 1, nullptr, 4, 2},
                                           LeaveCase{"next_from_level_2", 2, nullptr, 4, 3},
                                           LeaveCase{"menu_from_level_1", 1, "PauseMenuBtn", 1, 1},
                                           LeaveCase{"menu_from_level_2", 2, "PauseMenuBtn", 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
