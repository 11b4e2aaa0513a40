#pragma once
// Enemy spawn points: one enemy per point, a small group named by its count, and a timed spawner.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/GameManager.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/navigation.h"

namespace engine {
class Template;
}

// One enemy spawn point; spawns its enemy when it starts and gives a soldier without a patrol of
// its own a route: the Waypoints below the point (ManualWayPoint), else `waypointsCount` points
// between min_PointOffset and max_PointOffset around it.
class item_enemy : public engine::Component {
  public:
    engine::GameObject* ActiveArrow = nullptr;
    int32_t hitPoints = 0;
    float damage = 0;
    int32_t enemyStatus = 0;
    float min_PointOffset = 3;
    float max_PointOffset = 6;
    int32_t waypointsCount = 4;
    bool ManualWayPoint = false;
    engine::GameObject* refEnemy = nullptr;
    bool setOnGround = false;
    int32_t enemyType = 0;
    GameManager::GameModes gameType = GameManager::GameModes::Survival;

  protected:
    void Start() override;

  private:
    std::vector<engine::Transform*> PatrolRoute();
};

// Spawns as many enemies as its object's name says, at fixed offsets, dropped onto the ground.
class SetEnemyGroup : public engine::Component {
  public:
    int32_t EnemyCount = 0;
    std::vector<std::shared_ptr<const engine::Template>> EnemyPrefabs;
    std::vector<engine::Vector2> pos{{5, 5}, {10, 0}, {10, 10}, {0, 0}, {0, 10}};

  protected:
    void Start() override;
};

// Keeps up to ObjectCount enemies alive, one more every TimeSpawn seconds.
class EnemySpawner : public engine::Component {
  public:
    std::shared_ptr<const engine::Template> ObjectSpawn;
    float ScaleMult = 1;
    bool RandomScale = true;
    float timeSpawnTemp = 0;
    float TimeSpawn = 20;
    float ObjectCount = 0;
    int32_t Radiun = 0;
    float Delay = 3;
    int32_t numberOfSpawned = 0;

    // The smallest uniform scale a spawned enemy gets: a scale of 0 would hide an enemy that still counts.
    static constexpr float kMinScale = 0.1f;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Spawn();
};

// A path marker; hidden in play.
class Waypoint : public engine::Component {
  protected:
    void Start() override;
};

// Builds the navigation mesh from the level's geometry once the level has woken, over the area the
// level uses: the places of the objects below the baker's parent (the level), `margin` metres around
// them, and a timed spawner's radius around it. Without a parent: all of the scene.
class NavMeshBaker : public engine::Component {
  public:
    float margin = 40;

    engine::NavMeshBuildSettings Settings() const;

  protected:
    void Start() override;
};
