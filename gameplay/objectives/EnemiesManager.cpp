/*
 * Tracks enemy tasks and tells the level when they are all done. EnemiesManager::Awake sorts the
 * GroupManagers below it into two lists and hands each its position and a pointer back, which
 * GroupManager::Start and OnEnemyDie need. Starting groups add their spawn points to the shared
 * TotalEnemies. A reported death then hides its task, shows the next one of the same list and
 * raises tasksCompleted, until that equals taskToComplete.
 */
#include "gameplay/objectives/EnemiesManager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "gameplay/enemies/Spawners.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"

// ---------------------------------------------------------------- GroupManager

void GroupManager::Awake() {
    std::vector<item_enemy*> below = gameObject().GetComponentsInChildren<item_enemy>(true);
    if (below.size() > 1) {
        engine::Log::Debug("Hello 1");
        item_Enemies = below;
    } else if (below.size() == 1) {
        engine::Log::Debug("Hello 2");
        item_Enemies = below;
    } else {
        item_Enemies.clear();
    }
    // Fixed at wake-up: spawn points added below the group later are not in the total.
    totalEnemies = static_cast<int32_t>(item_Enemies.size());
    killedEnemies = 0;
}

void GroupManager::Start() {
    if (!enemiesManager) {
        engine::Log::Warning("GroupManager '" + name() + "' is not below an EnemiesManager");
        return;
    }
    // The level's total grows as each group starts. The call with 0 publishes the new total
    // without reporting a kill.
    enemiesManager->TotalEnemies += totalEnemies;
    enemiesManager->UpdateKilledUI(0);
}

void GroupManager::OnEnemyDie(engine::GameObject* Enemy) {
    killedEnemies += 1;
    if (!enemiesManager) {
        engine::Log::Warning("GroupManager '" + name() + "' is not below an EnemiesManager");
        return;
    }
    enemiesManager->UpdateKilledUI(1);
    enemiesManager->GroupObjectiveCompelete(groupType, positionInArray, Enemy);
}

// ---------------------------------------------------------------- EnemiesManager

void EnemiesManager::Awake() {
    Individuals.clear();
    Groups.clear();
    for (GroupManager* g : gameObject().GetComponentsInChildren<GroupManager>(true)) {
        // The two lists are numbered separately: an individual, a group and another individual get
        // positions 0, 0 and 1. The position is taken before the push, so it is the index the task
        // is about to have.
        auto& list = g->groupType == GroupType::Individual ? Individuals : Groups;
        g->enemiesManager = this;
        g->positionInArray = static_cast<int32_t>(list.size());
        list.push_back(g);
    }
    taskToComplete = static_cast<int32_t>(Individuals.size() + Groups.size());
}

void EnemiesManager::UpdateKilledUI(int32_t val) {
    LevelManager* m = LevelManager::Instance();
    if (!m) return;
    // The maximum is written before the kill count is passed on, so the controller's update can
    // already read it.
    m->currentLevelMaxEnemies = TotalEnemies;
    if (m->currentLevel) m->currentLevel->UpdateKillCount(val);
}

void EnemiesManager::GroupObjectiveCompelete(GroupType groupType, int32_t groupNumber,
                                             engine::GameObject* Enemy) {
    auto& list = groupType == GroupType::Individual ? Individuals : Groups;
    const auto n = static_cast<size_t>(groupNumber);
    // Both indexes are checked on their own: for the last task of a list, it is hidden and nothing
    // follows. Individuals never reveal a group, nor the reverse.
    if (groupNumber >= 0 && n < list.size() && list[n]) list[n]->gameObject().SetActive(false);
    if (groupNumber >= 0 && n + 1 < list.size() && list[n + 1]) list[n + 1]->gameObject().SetActive(true);
    tasksCompleted += 1;
    // Equality makes this fire once. With 2 individuals and 1 group, the third report completes
    // the objective and a fourth, making 4 of 3, returns here.
    if (tasksCompleted != taskToComplete) return;
    if (!levelController) {
        engine::Log::Warning("EnemiesManager '" + name() + "' finished its tasks but belongs to no level");
        return;
    }
    levelController->ObjectiveCompleted(ObjectiveTypes::EnemiesManager, Enemy);
}

GroupManager* EnemiesManager::FirstIndividualOfCurrentLevel() {
    LevelManager* m = LevelManager::Instance();
    LevelController* level = m ? m->currentLevel : nullptr;
    // The manager is searched for below the current level at each call, so a change of level needs
    // no update here.
    EnemiesManager* tasks =
        level ? level->gameObject().GetComponentInChildren<EnemiesManager>(true) : nullptr;
    if (!tasks) {
        engine::Log::Warning(
            "A soldier died in a level without an EnemiesManager; the kill is not reported to a task");
        return nullptr;
    }
    if (tasks->Individuals.empty() || !tasks->Individuals.front()) {
        engine::Log::Warning("EnemiesManager '" + tasks->name() +
                             "' has no individual task; the kill is not reported to a task");
        return nullptr;
    }
    return tasks->Individuals.front();
}

// ---------------------------------------------------------------- scene data

IRONVALE_ENUM(GroupType) {
    type.Value("Individual", GroupType::Individual).Value("group", GroupType::group);
}

IRONVALE_COMPONENT(GroupManager) {
    type.Field("groupType", &GroupManager::groupType)
        .Field("KillAllEnemies", &GroupManager::KillAllEnemies)
        .Field("KillMaxEnemies", &GroupManager::KillMaxEnemies);
}

// Nothing to load from scene data: Awake rebuilds the lists and the task count from the children.
IRONVALE_COMPONENT(EnemiesManager) {}
