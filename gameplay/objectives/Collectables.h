#pragma once
// Items a collection step counts.
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

class CollectionObjectives;

class ICollectable {
  public:
    virtual ~ICollectable() = default;
    virtual void PickUp() = 0;
};

class Collectable : public engine::Component, public ICollectable {
  public:
    bool isPlayer = false;
    int32_t id = 0;
    int32_t speedLimit = 100;
    bool isObjective = true;
    CollectionObjectives* objectiveScript = nullptr;

    bool IsPlayer() const { return isPlayer; }
    void IsPlayer(bool on) { isPlayer = on; }

    // Counts for the step (when it is an objective), then hides the item.
    void PickUp() override;

  protected:
    void Awake() override;
};

class Apple : public Collectable {};
class Stone : public Collectable {};
class CheckPoint : public Collectable {};

class Killable : public engine::Component, public ICollectable {
  public:
    bool isObjective = true;
    CollectionObjectives* objectiveScript = nullptr;

    // Counts for the step (when it is an objective), then destroys the item.
    void PickUp() override;
    void TakeDamage(float) {}
    void TakeDamage(float, const engine::Vector3&) {}

  protected:
    void Awake() override;
};

// The caller the collection steps need: picks up every collectable of its object when a collider
// tagged "Player" enters its trigger.
class CollectOnTouch : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
