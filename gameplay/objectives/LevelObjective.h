#pragma once
// Single-trigger objectives: the sky-dive landing zone, the hostage's walk and rescue point, and the
// bike checkpoints.
#include <cstdint>

#include "engine/component.h"
#include "engine/event.h"

class LevelController;
enum class ObjectiveTypes : int32_t;

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

// One counted objective of the level; the level's controller hands itself over when it wakes.
class LevelObjective : public engine::Component {
  public:
    LevelController* levelController = nullptr;
    engine::Event toPerform;

    void ObjectiveCompleted(ObjectiveTypes objectiveType);
};

// The landing zone: a diver entering it lands, hands control back to the player and completes the
// zone's objective, once.
class FinishCollider : public engine::Component {
  public:
    engine::GameObject* MainPlayer = nullptr;
    engine::GameObject* FpsControlls = nullptr;
    engine::GameObject* divercam = nullptr;
    LevelObjective* levelObjective = nullptr;
    engine::GameObject* Enemy = nullptr;     // declared, not read
    engine::GameObject* tutorial = nullptr;  // declared, not read

  protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool landed_ = false;
};

// The hostage sets off crouching towards `dest` when it starts.
class Move : public engine::Component {
  public:
    engine::Animator* anim = nullptr;
    engine::Transform* dest = nullptr;
    engine::NavMeshAgent* agent = nullptr;

  protected:
    void Start() override;
};

// The hostage waits for the player's protection zone, then walks on to `Destination` 6 s later.
class Stop : public engine::Component {
  public:
    engine::GameObject* Destination = nullptr;
    bool final = false;

    void SetNextDestination();

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

// The rescue point: the player reaching it wins the level.
class rescued : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

// A bike checkpoint hides itself when the bike passes.
class checkpoint : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

class CheckPointOnOff : public engine::Component {
  public:
    void ActiveNextCheckpoint();
};
