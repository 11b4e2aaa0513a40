/*
 * Puts enemies into a level and prepares what they walk on. Single points and named groups spawn
 * once in their Start, while the timed spawner polls in Update and makes each new enemy a little
 * stronger. Templates come from the LevelManager or its current level, so its Awake must have run
 * before these Start methods. The spawn code tolerates missing templates, mostly by logging a
 * warning and going on without the enemy. The mesh baker walks the level's object tree to size the
 * navigation area, and widens it around timed spawners.
 */
#include "gameplay/enemies/Spawners.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/navigation.h"
#include "engine/physics/physics.h"
#include "engine/renderer.h"
#include "engine/scenedata/registry.h"
#include "gameplay/enemies/EnemyAi.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/tactical_ai/SoldierHealth.h"

namespace {
// Switches off only the renderer. The object stays active, so its position and its other
// components go on working.
void HideRenderer(engine::Component& c) {
    if (auto* r = c.GetComponent<engine::MeshRenderer>()) r->enabled(false);
}

// Lifts the object to height 200 and drops it onto whatever lies below, ignoring its own colliders.
void DropToGround(engine::GameObject& go) {
    // The ray starts at height 200 and is 1000 long, so it reaches down to -800. If it meets
    // nothing but the object itself, the object stays at height 200.
    engine::Vector3 p = go.transform().position();
    p.y = 200;
    go.transform().position(p);
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(p, {0, -1, 0}, 1000, engine::Physics::DefaultRaycastLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
        // Without this skip the object could land on its own collider instead of on the ground.
        if (hit.gameObject() && hit.gameObject()->transform().IsChildOf(go.transform())) continue;
        go.transform().position({p.x, hit.point.y, p.z});
        return;
    }
}

// The leading whole number of a name, 0 (with a warning) when it has none.
int32_t CountFromName(const std::string& name) {
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The number has to fill the whole name: "3" gives 3, while "3a", an empty name or a value too
    // large for 32 bits gives 0. "-2" does parse, and the caller clamps it.
    if (ec != std::errc() || end != name.data() + name.size()) {
        engine::Log::Warning("SetEnemyGroup '" + name +
                             "': the object name is not a number; no enemies spawned");
        return 0;
    }
    return n;
}
}  // namespace

// ---------------------------------------------------------------- item_enemy

void item_enemy::Start() {
    hitPoints = 400;
    LevelManager* m = LevelManager::Instance();
    // The list receives the spawn point itself, not the soldier it creates, and does so even when
    // no template is found below.
    if (m) m->Enemies.push_back(&gameObject());
    gameType = GameManager::Instance().gameMode;
    auto& random = engine().random();
    std::shared_ptr<const engine::Template> pick;
    // Sniper levels bring their own templates and use the spawn point's rotation; the other modes
    // draw from the manager's list and spawn unrotated.
    if (gameType == GameManager::GameModes::Sniper) {
        const auto* level = m ? m->currentLevel : nullptr;
        if (level && !level->EnemiesPrefebs.empty())
            pick = level->EnemiesPrefebs[static_cast<size_t>(
                random.Range(0, static_cast<int>(level->EnemiesPrefebs.size())))];
        if (!pick) {
            engine::Log::Warning("item_enemy '" + name() + "': the level has no enemy templates");
            return;
        }
        refEnemy = engine().Instantiate(*pick, transform().position(), transform().rotation());
    } else {
        // Only the first four templates take part: a list of six still yields an index from 0 to
        // 3. An empty list gives 0 and skips the draw, which leaves pick null for the warning
        // below.
        const int count = m ? static_cast<int>(std::min<size_t>(4, m->EnemiesPrefab.size())) : 0;
        if (count > 0) pick = m->EnemiesPrefab[static_cast<size_t>(random.Range(0, count))];
        if (!pick) {
            engine::Log::Warning("item_enemy '" + name() + "': the scene has no enemy templates");
            return;
        }
        refEnemy = engine().Instantiate(*pick, transform().position(), engine::QuaternionIdentity());
    }
    if (!refEnemy) return;
    // A route already present on the soldier is kept. The new one is assigned before SetActive, so
    // whatever that call wakes already finds its patrol points.
    if (auto* soldier = refEnemy->GetComponent<SoldierAgent>(); soldier && soldier->patrolPoints.empty())
        soldier->patrolPoints = PatrolRoute();
    refEnemy->SetActive(true);
}

std::vector<engine::Transform*> item_enemy::PatrolRoute() {
    std::vector<engine::Transform*> route;
    // Hand-placed waypoints replace the generated ones completely. Inactive children count too,
    // and if there are none the route stays empty.
    if (ManualWayPoint) {
        for (Waypoint* w : gameObject().GetComponentsInChildren<Waypoint>(true))
            route.push_back(&w->transform());
        return route;
    }
    // Points all round the spawn point, one in each sector, so that a patrolling soldier looks every
    // way in turn and finds a player who keeps still.
    auto& random = engine().random();
    // A negative count becomes 0, which skips the loop and so also the division by count.
    const int count = std::max(waypointsCount, 0);
    const engine::Vector3 here = transform().position();
    for (int i = 0; i < count; ++i) {
        // Sector i covers 360 / count degrees and the random part picks a spot inside it. With
        // four points, i = 1 and a draw of 0.5, the angle is 1.5 × 360 / 4 = 135 degrees, measured
        // from the z axis towards x.
        const float angle = glm::radians((static_cast<float>(i) + random.Range(0.0f, 1.0f)) * 360.0f /
                                         static_cast<float>(count));
        // The lower bound is capped at the upper one, so a minimum of 8 with a maximum of 6 gives
        // a distance of 6 instead of a reversed range.
        const float d = random.Range(std::min(min_PointOffset, max_PointOffset), max_PointOffset);
        // The points are children of the spawn point, and the route holds plain pointers to them,
        // so they have to live as long as a soldier patrols.
        engine::GameObject* point =
            engine().CreateGameObject("Waypoint" + std::to_string(i + 1), &gameObject());
        point->transform().position(here + engine::Vector3(std::sin(angle) * d, 0, std::cos(angle) * d));
        route.push_back(&point->transform());
    }
    return route;
}

// ---------------------------------------------------------------- SetEnemyGroup

void SetEnemyGroup::Start() {
    EnemyCount = CountFromName(name());
    LevelManager* m = LevelManager::Instance();
    EnemyPrefabs = m ? m->EnemiesPrefab : decltype(EnemyPrefabs){};
    // Each enemy needs both an offset and a template with the same index, so the shorter list sets
    // the limit. With five offsets and three templates, an object named "4" logs a warning and
    // spawns three.
    const auto limit = static_cast<int32_t>(std::min(pos.size(), EnemyPrefabs.size()));
    if (EnemyCount > limit || EnemyCount < 0) {
        engine::Log::Warning("SetEnemyGroup '" + name() + "' names " + std::to_string(EnemyCount) +
                             " enemies; " + std::to_string(limit) + " can be placed");
        EnemyCount = std::clamp(EnemyCount, 0, limit);
    }
    for (int32_t i = 0; i < EnemyCount; ++i) {
        const auto& tpl = EnemyPrefabs[static_cast<size_t>(i)];
        // An empty template slot is passed over without moving the others up, so its offset simply
        // stays free.
        if (!tpl) continue;
        engine::GameObject* enemy = engine().Instantiate(*tpl, &gameObject());
        if (!enemy) continue;
        const engine::Vector2 offset = pos[static_cast<size_t>(i)];
        // The offset's second number goes to the local z axis. The height kept here is temporary,
        // since DropToGround replaces it before the enemy is activated.
        enemy->transform().localPosition({offset.x, enemy->transform().localPosition().y, offset.y});
        DropToGround(*enemy);
        enemy->SetActive(true);
    }
}

// ---------------------------------------------------------------- EnemySpawner

void EnemySpawner::Start() {
    HideRenderer(*this);
    // Delay comes on top of the normal interval that Update adds. With the defaults of 3 and 20,
    // the first enemy appears no sooner than 23 seconds after Start.
    timeSpawnTemp = engine().time().time() + Delay;
}

void EnemySpawner::Update() {
    if (!ObjectSpawn) return;
    // Counts every object tagged Enemy that the search finds, whoever spawned it. The default
    // ObjectCount of 0 therefore stops this spawner entirely.
    if (static_cast<float>(engine().FindGameObjectsWithTag("Enemy").size()) >= ObjectCount) return;
    // The clock runs on while the limit is reached, so once an enemy is gone its replacement can
    // come at once if the interval has already passed.
    if (engine().time().time() < timeSpawnTemp + TimeSpawn) return;
    Spawn();
}

void EnemySpawner::Spawn() {
    auto& random = engine().random();
    const engine::Vector3 here = transform().position();
    const engine::Vector3 at(here.x + static_cast<float>(random.Range(-Radiun, Radiun)), here.y * 2,
                             here.z + static_cast<float>(random.Range(-Radiun, Radiun)));
    engine::GameObject* enemy = engine().Instantiate(*ObjectSpawn, at, engine::QuaternionIdentity());
    // A failed spawn leaves both the clock and the counter untouched, so Update tries again on its
    // next call.
    if (!enemy) return;
    // The bonus grows with the enemies already spawned and is rounded down: after 5 it is 8 health
    // and no money, after 20 it is 34 health and 2 money. The first enemy gets nothing extra.
    const int extraHp = static_cast<int>(std::floor(static_cast<float>(numberOfSpawned) * 1.7f));
    const int extraMoney = static_cast<int>(std::floor(static_cast<float>(numberOfSpawned) * 0.1f));
    if (auto* gunman = enemy->GetComponent<EnemyAi>()) gunman->hitPoints += static_cast<float>(extraHp);
    if (auto* health = enemy->GetComponent<SoldierHealth>()) {
        health->health += static_cast<float>(extraHp);
        health->rewardMoney += extraMoney;
    }
    // Without RandomScale only the x scale is read and then applied to all three axes. A random
    // factor of 0.05 with a ScaleMult of 1 is raised to kMinScale.
    const float factor = RandomScale ? random.Range(0.0f, 0.99f) : enemy->transform().localScale().x;
    const float scale = std::max(ScaleMult * factor, kMinScale);
    enemy->transform().localScale({scale, scale, scale});
    timeSpawnTemp = engine().time().time();
    numberOfSpawned += 1;
}

// ---------------------------------------------------------------- markers and navigation

void Waypoint::Start() {
    HideRenderer(*this);
}

engine::NavMeshBuildSettings NavMeshBaker::Settings() const {
    engine::NavMeshBuildSettings settings;
    engine::Transform* level = transform().parent();
    if (!level) return settings;
    // The bounds start inverted so that the first object visited sets both of them. The level
    // itself is always on the stack, so they never stay that way.
    engine::Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    std::vector<engine::Transform*> stack{level};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        float reach = margin;
        // A spawner places enemies up to Radiun away from itself, so the area has to cover that
        // too. At x = 100, with a margin of 40 and a Radiun of 10, the area reaches x = 150.
        if (auto* spawner = t->gameObject().GetComponent<EnemySpawner>())
            reach += static_cast<float>(std::max<int32_t>(spawner->Radiun, 0));
        lo = glm::min(lo, t->position() - engine::Vector3(reach));
        hi = glm::max(hi, t->position() + engine::Vector3(reach));
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
    settings.areaMin = lo;
    settings.areaMax = hi;
    return settings;
}

void NavMeshBaker::Start() {
    // A failed build is not fatal: the level carries on with only a warning in the log.
    if (!engine::Navigation::Build(engine(), Settings()))
        engine::Log::Warning("NavMeshBaker '" + name() + "': no navigation mesh; enemies will not move");
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(item_enemy) {
    type.Field("ActiveArrow", &item_enemy::ActiveArrow)
        .Field("damage", &item_enemy::damage)
        .Field("enemyStatus", &item_enemy::enemyStatus)
        .Field("min_PointOffset", &item_enemy::min_PointOffset)
        .Field("max_PointOffset", &item_enemy::max_PointOffset)
        .Field("waypointsCount", &item_enemy::waypointsCount)
        .Field("ManualWayPoint", &item_enemy::ManualWayPoint)
        .Field("setOnGround", &item_enemy::setOnGround)
        .Field("enemyType", &item_enemy::enemyType);
}

// Registers no fields: the offsets come from the class and the count from the object's name.
IRONVALE_COMPONENT(SetEnemyGroup) {}

// timeSpawnTemp and numberOfSpawned are left out because they are running state that starts afresh
// with each spawner.
IRONVALE_COMPONENT(EnemySpawner) {
    type.Field("ObjectSpawn", &EnemySpawner::ObjectSpawn)
        .Field("ScaleMult", &EnemySpawner::ScaleMult)
        .Field("RandomScale", &EnemySpawner::RandomScale)
        .Field("TimeSpawn", &EnemySpawner::TimeSpawn)
        .Field("ObjectCount", &EnemySpawner::ObjectCount)
        .Field("Radiun", &EnemySpawner::Radiun)
        .Field("Delay", &EnemySpawner::Delay);
}

IRONVALE_COMPONENT(Waypoint) {}
IRONVALE_COMPONENT(NavMeshBaker) {
    type.Field("margin", &NavMeshBaker::margin).Within(engine::kWorldLimit);
}
