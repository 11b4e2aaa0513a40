#pragma once
// Quest chains: steps shown one at a time in the HUD (reach a place, hold the view on an object,
// collect, kill); the finished chain completes one objective of the level.
#include <cstdint>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "engine/component.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

class Quest;
class Collectable;

struct QuestInformation {
    std::string name;
    std::string summary;
    std::string hint;
    std::string dialogue;
    bool questCompleted = false;
};

struct QuestIdenifier {
    QuestIdenifier() = default;
    QuestIdenifier(int32_t source, int32_t questId, int32_t chain)
        : sourceID_(source), questID_(questId), chainQuestID_(chain) {}
    int32_t sourceID() const { return sourceID_; }
    int32_t questID() const { return questID_; }
    int32_t chainQuestID() const { return chainQuestID_; }

  private:
    int32_t sourceID_ = 0;
    int32_t questID_ = 0;
    int32_t chainQuestID_ = 0;
};

// One step of a quest; the quest runs CheckProgress() on the current step every frame.
class QuestObjective : public engine::Component {
  public:
    std::string name;
    std::string description;
    std::string descriptionEnd;
    bool isComplete = false;
    bool isFailed = false;
    bool isBonus = false;
    Quest* quest = nullptr;

    virtual void UpdateProgress() {}
    // The common completion handling: once complete, the level-complete clip plays at the step and
    // the step's object is hidden.
    virtual void CheckProgress();

  protected:
    void Start() override;
    // The HUD objective text, when the scene has one.
    static engine::Text* ObjectivesText();
    // "Objective :\n <description>\n\nDistance :<whole units> M"
    void ShowDistance(float distance) const;

  private:
    bool completionShown_ = false;
};

class LocationObjectives : public QuestObjective {
  public:
    engine::Transform* targetLocation = nullptr;
    engine::GameObject* player = nullptr;

    void CheckProgress() override;

  protected:
    void Awake() override;
};

class TimedObjective : public QuestObjective {
  public:
    float totalPragress = 0;
    float currentTime = 0;
    engine::GameObject* player = nullptr;
    engine::Camera* cam = nullptr;
    engine::GameObject* objectiveObject = nullptr;
    int interactiveLayer = 0;

    void CheckProgress() override;

  protected:
    void Awake() override;
};

class CollectionObjectives : public QuestObjective {
  public:
    int32_t collectionAmount = 0;
    int32_t currentAmount = 0;
    std::string verb;
    engine::GameObject* itemToCollect = nullptr;
    std::vector<Collectable*> checkPoints;

    void UpdateProgress() override;
    void CheckProgress() override;
    void ObjectiveFailed() { isFailed = true; }
    std::string ToString() const;
};

class KillEnemyObjective : public QuestObjective {
  public:
    int32_t killAmount = 0;
    int32_t currentKill = 0;

    void CheckProgress() override;
    void ObjectiveFailed() { isFailed = true; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void EnemyKilled();
    EventManager::ListenerId listener_ = 0;
};

class Quest : public engine::Component {
  public:
    QuestInformation questInfo;
    std::vector<QuestObjective*> objectives;
    float timer = 0;
    float timeBetweenNextObjective = 2;
    bool startQuest = false;
    int32_t currentObjective = 0;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Advance();
};

class QuestManager : public engine::Component {
  public:
    // The manager that started last.
    static QuestManager* Instance();

    std::vector<Quest*> quest;  // entry n-1 for level n

  protected:
    void Start() override;
    void OnDestroy() override;
};
