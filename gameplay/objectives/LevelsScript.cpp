/*
 * Runs the enemy waves in list order. Start activates the first wave and publishes the sum of all
 * waves as the level's enemy count. From then on OnEnemyDie drives everything: it pays coins,
 * reports the kill, and once the current wave has had its deaths activates the next or, after the
 * last, has the LevelManager check the level with no objectives left. With an empty list
 * allWavesDone is true at once and deaths do nothing.
 */
#include "gameplay/objectives/LevelsScript.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "gameplay/level/LevelManager.h"

namespace {
engine::SingleInstance<LevelsScript> gInstance;

void Activate(engine::GameObject* go) {
    if (go) go->SetActive(true);
}
}  // namespace

LevelsScript* LevelsScript::Instance() {
    return gInstance.Get();
}

void LevelsScript::Awake() {
    gInstance.Record(this);
}

void LevelsScript::OnDestroy() {
    gInstance.Forget(this);
}

void LevelsScript::Start() {
    currentEnemyGroup = 0;
    if (enemiesGroups.empty())
        engine::Log::Warning("LevelsScript '" + name() + "' has no waves");
    else
        Activate(enemiesGroups.front().enemyGroup);
    currentGroupEnemiesDiedCount = 0;
    int32_t total = 0;
    for (const EnemyGroups& g : enemiesGroups) total += g.enemiesInGroup;
    if (LevelManager* m = LevelManager::Instance()) {
        m->currentLevelMaxEnemies = total;
        m->SetKillCount(0);
    }
}

void LevelsScript::OnEnemyDie() {
    // Deaths are reported up to 2 s after the fact, so one may arrive after the last wave ended.
    if (allWavesDone()) {
        engine::Log::Debug("enemy death after the last wave ignored");
        return;
    }
    engine::Log::Debug("here on enemy die");
    currentGroupEnemiesDiedCount += 1;
    auto& prefs = Preferences::Instance();
    // Each counted death pays 150 coins, also when there is no LevelManager to show the kill.
    prefs.Coins(prefs.Coins() + 150);
    LevelManager* m = LevelManager::Instance();
    if (m) m->SetKillCount(1);

    auto& gm = GameManager::Instance();
    if (gm.gameMode == GameManager::GameModes::Team && gm.CurrentLevel == 3) {
        engine::Log::Debug("here in check: " + std::to_string(m ? m->Objectives : 0) + " " +
                           std::to_string(currentGroupEnemiesDiedCount));
        // The count is per wave and is tested here before a finished wave resets it. In a wave of
        // 4, the fourth death shows Rescue and then ends the wave.
        if (currentGroupEnemiesDiedCount == 4 && Rescue) Rescue->SetActive(true);
    }

    // The early return for finished waves keeps this index in range. With waves of 3 and 2, the
    // third death starts the second wave at count 0 and the fifth ends the level; a wave set to 0
    // still takes one death to end.
    const EnemyGroups& wave = enemiesGroups[static_cast<size_t>(currentEnemyGroup)];
    if (currentGroupEnemiesDiedCount < wave.enemiesInGroup) return;
    engine::Log::Error(std::to_string(currentEnemyGroup));
    currentEnemyGroup += 1;
    if (!allWavesDone()) {
        Activate(enemiesGroups[static_cast<size_t>(currentEnemyGroup)].enemyGroup);
        currentGroupEnemiesDiedCount = 0;
        return;
    }
    if (m) {
        m->Objectives = 0;
        m->OnLevelCheck();
    }
}

IRONVALE_RECORD(EnemyGroups) {
    type.Field("enemyGroup", &EnemyGroups::enemyGroup).Field("enemiesInGroup", &EnemyGroups::enemiesInGroup);
}

IRONVALE_COMPONENT(LevelsScript) {
    type.Field("enemiesGroups", &LevelsScript::enemiesGroups).Field("Rescue", &LevelsScript::Rescue);
    // Goes through Instance, so scene data reaches the object that Awake recorded.
    type.Instance([] { return LevelsScript::Instance(); });
}
