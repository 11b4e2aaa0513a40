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

    // The objective count the level takes when it wakes: the scene's own, plus one for enemy tasks and
    // one for a single-trigger objective below it. Read before the level has woken.
    int32_t ObjectivesOnWake() const;
    // "N objectives, untimed" or "N objectives, T s": the level as the content sets it up.
    static std::string Describe(engine::GameObject& level);

  protected:
    // Counts the enemy tasks and the single-trigger objective below the level (inactive ones too).
    void Awake() override;
};
