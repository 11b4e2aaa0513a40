#pragma once
// Enemy tasks: single enemies and groups revealed one after another; finishing every task completes
// one objective of the level.
#include <cstdint>
#include <vector>

#include "engine/component.h"

class EnemiesManager;
class LevelController;
class item_enemy;

enum class GroupType : int32_t { Individual = 0, group = 1 };

// One task: the enemy spawn points below it.
class GroupManager : public engine::Component {
  public:
    GroupType groupType = GroupType::Individual;
    bool KillAllEnemies = false;  // not applied: every reported death completes a task
    int32_t KillMaxEnemies = 0;   // not applied
    int32_t totalEnemies = 0;
    int32_t killedEnemies = 0;
    std::vector<item_enemy*> item_Enemies;
    EnemiesManager* enemiesManager = nullptr;
    int32_t positionInArray = 0;

    void OnEnemyDie(engine::GameObject* Enemy);

  protected:
    void Awake() override;
    void Start() override;
};

class EnemiesManager : public engine::Component {
  public:
    int32_t taskToComplete = 0;
    int32_t tasksCompleted = 0;
    std::vector<GroupManager*> Individuals;
    std::vector<GroupManager*> Groups;
    LevelController* levelController = nullptr;
    int32_t TotalEnemies = 0;

    void GroupObjectiveCompelete(GroupType groupType, int32_t groupNumber, engine::GameObject* Enemy);
    void UpdateKilledUI(int32_t val);

    // The first individual task of the current level's manager, where soldier deaths report; null
    // (with a warning) when the level has no manager or the manager no individual task.
    static GroupManager* FirstIndividualOfCurrentLevel();

  protected:
    void Awake() override;
};
