#pragma once
// Enemy waves: groups of enemies activated one after another; the last death of the last wave wins
// the level.
#include <cstdint>
#include <vector>

#include "engine/component.h"

struct EnemyGroups {
    engine::GameObject* enemyGroup = nullptr;
    int32_t enemiesInGroup = 0;  // deaths that end the wave
};

class LevelsScript : public engine::Component {
  public:
    static LevelsScript* Instance();

    std::vector<EnemyGroups> enemiesGroups;
    int32_t currentEnemyGroup = 0;
    int32_t currentGroupEnemiesDiedCount = 0;
    engine::GameObject* Rescue = nullptr;

    void OnEnemyDie();
    // True once the last wave has ended; later deaths are ignored.
    bool allWavesDone() const { return currentEnemyGroup >= static_cast<int32_t>(enemiesGroups.size()); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
