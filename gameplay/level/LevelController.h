#pragma once
// One level of a gameplay scene: its spawn point, timer, opening cutscene and objective count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class Template;
}

// Kinds of objectives that report to a level (informational: the count ignores it).
enum class ObjectiveTypes : int32_t { EnemiesManager = 0, Diver = 1, Quest = 2, Tower = 3 };

class LevelController : public engine::Component {
  public:
    engine::Transform* SpawnPoint = nullptr;
    bool isTimeBased = false;
    float LevelTime = 0;
    std::string Instruction;
    engine::GameObject* Rescue = nullptr;
    int32_t Objective = 0;
    bool StartCutscene = false;
    float StartCutsceneTime = 0;
    engine::GameObject* StartCutSceneObject = nullptr;
    std::vector<std::shared_ptr<const engine::Template>> EnemiesPrefebs;
    bool EndCutscene = false;
    float EndCutsceneTime = 0;
    engine::GameObject* EndCutsceneObject = nullptr;

    int32_t ObjectivesCompleted = 0;
    int32_t totalEnemiesKilled = 0;

    void ObjectiveCompleted(ObjectiveTypes objectiveTypes, engine::GameObject* Enemy = nullptr);
    void AddObjective(ObjectiveTypes objectiveTypes);
    void UpdateKillCount(int32_t killed);
    void CheckRescue();

  protected:
    // Counts the enemy tasks and the single-trigger objective below the level (inactive ones too).
    void Awake() override;
};
