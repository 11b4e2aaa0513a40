// Combat through the shipped parts: the player rig of the gameplay scene with its guns and shot
// templates against the shipped enemy templates, driven by input as a player drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/scenedata/loader.h"
#include "frontend/glue/Glue.h"
#include "gameplay/enemies/EnemyAi.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/tactical_ai/SoldierHealth.h"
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
    std::function<float()> taken;
    std::function<bool()> dead;
};

EnemyHealth HealthOf(GameObject& enemy) {
    if (auto* g = enemy.GetComponent<EnemyAi>())
        return {[g] { return g->starting_HP - g->hitPoints; }, [g] { return g->isDie; }};
    if (auto* s = enemy.GetComponent<SoldierHealth>()) {
        const float full = s->health;
        return {[s, full] { return full - s->health; }, [s] { return s->isDead(); }};
    }
    auto* relay = enemy.GetComponent<DamageRelay>();
    auto* walker = enemy.GetComponent<EnemyAgentAIScript>();
    if (relay && walker)
        return {[relay] { return relay->damageTaken(); }, [walker] { return walker->IsDie; }};
    ADD_FAILURE() << enemy.name() << " has no health";
    return {[] { return 0.0f; }, [] { return false; }};
}

class ShippedCombat : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }

    // The gameplay scene on a level with nothing in it, holding gun `gun` (1-based, as the gun screen
    // leaves it), on a navigation mesh of the scene's ground.
    void Enter(int gun, GameManager::GameModes mode = GameManager::GameModes::Survival, int buildIndex = 4,
               int level = 3) {
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
        gm.CurrentGun = gun;
        E().scenes().LoadImmediately(buildIndex);
        Step();
        ASSERT_TRUE(engine::Navigation::Build(E()));
        player = E().FindObjectOfType<playercontroller>();
        ASSERT_NE(player, nullptr);
        RunFor(1.0);  // the gun in hand is ready
    }

    GameObject* Spawn(const std::string& templateName, Vector3 at, float heading = 180) {
        auto tpl = engine::ContentLibrary::Of(E())->GetTemplate(templateName);
        GameObject* enemy = E().Instantiate(*tpl, at, engine::Euler(0, heading, 0));
        enemy->SetActive(true);
        return enemy;
    }

    // Listens on every hit box of the enemy for the shots that hit it.
    static std::vector<MessageLog*> HitBoxes(GameObject& enemy) {
        std::vector<MessageLog*> logs;
        for (auto* c : enemy.GetComponentsInChildren<engine::Collider>())
            if (c->gameObject().CompareTag("PatrolAi"))
                logs.push_back(c->gameObject().AddComponent<MessageLog>()->Listen({"ApplyDamage"}));
        return logs;
    }

    int ShotsFired() {
        int n = 0;
        for (auto* l : weaponselector::instance()
                           ->Weapons[static_cast<size_t>(weaponselector::instance()->currentweapon)]
                           ->gameObject()
                           .GetComponentsInChildren<WeaponLauncher>())
            n += l->shotsFired();
        return n;
    }

    // One trigger pull: "Fire1" held until the gun in hand has fired once.
    void PullTrigger() {
        const int before = ShotsFired();
        E().input().SetButton("Fire1", true);
        RunUntil([&] { return ShotsFired() > before; }, 3);
        E().input().SetButton("Fire1", false);
    }

    playercontroller* player = nullptr;
};

// ---------------------------------------------------------------- every weapon hurts every enemy

enum class Attack { Trigger, Melee, Grenade };

struct WeaponCase {
    const char* name;
    int gun;  // 1-based, as the gun screen stores it
    Attack attack;
    float distance;  // from the player to the enemy
    float perHit;    // damage of one projectile, strike or blast
    bool blast;      // the damage comes from an explosion, not through a hit box
    int pellets;     // projectiles of one trigger pull
};

struct EnemyCase {
    const char* name;
    const char* templateName;
    float health;
};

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
        const size_t landed = weapon.blast ? (dealt > 0 ? 1u : 0u) : heard() - heardBefore;
        hits += landed;
        EXPECT_LE(landed, static_cast<size_t>(weapon.pellets)) << "attack " << attacks;
        if (!health.dead()) {
            EXPECT_FLOAT_EQ(dealt, static_cast<float>(landed) * weapon.perHit)
                << "attack " << attacks << ": each of its " << landed << " hits counts once";
        } else {
            // Pellets that arrive after the killing one find a body that takes no more.
            EXPECT_GE(dealt, weapon.perHit) << "the killing attack";
            EXPECT_LE(dealt, static_cast<float>(landed) * weapon.perHit) << "the killing attack";
        }
    }
    EXPECT_TRUE(health.dead());
    const auto needed = static_cast<size_t>(std::ceil(kind.health / weapon.perHit));
    if (weapon.pellets == 1)
        EXPECT_EQ(hits, needed);
    else
        EXPECT_GE(hits, needed);
    EXPECT_EQ(log().Texts(engine::LogLevel::Error), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shipped, WeaponTable,
                         ::testing::Combine(::testing::ValuesIn(kWeapons), ::testing::ValuesIn(kEnemies)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
