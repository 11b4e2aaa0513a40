/*
 * Counts a level's objectives and reports the win to the LevelManager when the last one is done.
 * Awake adds the objectives found below the level to the scene's number and gives them a pointer
 * back to this controller. After that, AddObjective raises the target and ObjectiveCompleted works
 * towards it. Kills pass through here on their way to the manager's counter, and also earn coins
 * and can bring out the rescue object.
 */
#include "gameplay/level/LevelController.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/physics/navigation.h"
#include "engine/scenedata/registry.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/objectives/EnemiesManager.h"
#include "gameplay/objectives/LevelObjective.h"

int32_t LevelController::ObjectivesOnWake() const {
    // Each kind adds at most one, however many are found: a scene count of 1 with both kinds
    // present gives 3. Calling this after Awake would add them again, since Objective then already
    // includes them.
    int32_t n = Objective;
    if (gameObject().GetComponentInChildren<EnemiesManager>(true)) n += 1;
    if (gameObject().GetComponentInChildren<LevelObjective>(true)) n += 1;
    return n;
}

std::string LevelController::Describe(engine::GameObject& level) {
    const LevelController* c = level.GetComponent<LevelController>();
    if (!c) return "no level controller";
    const int32_t n = c->ObjectivesOnWake();
    std::string text = std::to_string(n) + (n == 1 ? " objective, " : " objectives, ");
    // The time is cut to whole seconds, so 90.7 reads "90 s".
    return text + (c->isTimeBased ? std::to_string(static_cast<int>(c->LevelTime)) + " s" : "untimed");
}

void LevelController::Awake() {
    const int32_t counted = ObjectivesOnWake();
    if (auto* tasks = gameObject().GetComponentInChildren<EnemiesManager>(true))
        tasks->levelController = this;
    if (auto* single = gameObject().GetComponentInChildren<LevelObjective>(true))
        single->levelController = this;
    Objective = counted;
}

void LevelController::ObjectiveCompleted(ObjectiveTypes, engine::GameObject* Enemy) {
    ObjectivesCompleted += 1;
    // Tests for equality, so the win is reported just as the count reaches the target. With two
    // objectives the first call returns here, the second clears the level, and a third makes 3 and
    // does nothing.
    if (ObjectivesCompleted != Objective) return;
    if (LevelManager* m = LevelManager::Instance()) m->LevelClear();
    if (Enemy) {
        if (auto* anim = Enemy->GetComponent<engine::Animator>()) anim->enabled(false);
        if (auto* agent = Enemy->GetComponent<engine::NavMeshAgent>()) agent->isStopped(true);
    }
}

void LevelController::AddObjective(ObjectiveTypes) {
    Objective += 1;
    // The level copies Objective right after it activates; an objective that registers later (a
    // quest at its start) must raise the running count too, or the first win check finds it at 0.
    // A registration inside the activation is overwritten by that copy, so it is not counted twice.
    LevelManager* m = LevelManager::Instance();
    if (m && m->currentLevel == this && gameObject().activeInHierarchy()) m->Objectives += 1;
}

void LevelController::UpdateKillCount(int32_t killed) {
    if (LevelManager* m = LevelManager::Instance()) m->SetKillCount(killed);
    // A call with 0 only refreshes the display. Any other value pays 150 coins and raises
    // totalEnemiesKilled by one, whatever its size.
    if (killed == 0) return;
    auto& p = Preferences::Instance();
    p.Coins(p.Coins() + 150);
    totalEnemiesKilled += 1;
    if (Rescue) CheckRescue();
}

void LevelController::CheckRescue() {
    auto& gm = GameManager::Instance();
    // The exact match with 4 makes the rescue object appear on the fourth kill of Team level 3 and
    // not be activated again by later ones.
    if (gm.gameMode == GameManager::GameModes::Team && gm.CurrentLevel == 3 && totalEnemiesKilled == 4 &&
        Rescue)
        Rescue->SetActive(true);
}

IRONVALE_ENUM(ObjectiveTypes) {
    type.Value("EnemiesManager", ObjectiveTypes::EnemiesManager)
        .Value("Diver", ObjectiveTypes::Diver)
        .Value("Quest", ObjectiveTypes::Quest)
        .Value("Tower", ObjectiveTypes::Tower);
}

IRONVALE_COMPONENT(LevelController) {
    type.Field("SpawnPoint", &LevelController::SpawnPoint)
        .Field("isTimeBased", &LevelController::isTimeBased)
        .Field("LevelTime", &LevelController::LevelTime)
        .Field("Instruction", &LevelController::Instruction)
        .Field("Rescue", &LevelController::Rescue)
        .Field("Objective", &LevelController::Objective)
        .Field("StartCutscene", &LevelController::StartCutscene)
        .Field("StartCutsceneTime", &LevelController::StartCutsceneTime)
        .Field("StartCutSceneObject", &LevelController::StartCutSceneObject)
        .Field("EnemiesPrefebs", &LevelController::EnemiesPrefebs)
        .Field("EndCutscene", &LevelController::EndCutscene)
        .Field("EndCutsceneTime", &LevelController::EndCutsceneTime)
        .Field("EndCutsceneObject", &LevelController::EndCutsceneObject)
        .Operation("ObjectiveCompleted",
                   [](LevelController& c, ObjectiveTypes t) { c.ObjectiveCompleted(t); })
        .Operation("AddObjective", &LevelController::AddObjective);
}
