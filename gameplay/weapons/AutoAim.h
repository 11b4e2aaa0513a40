#pragma once
// Auto-aim: every enemy with a SetAutoAim lists itself while it is in view and within its aim
// distance; the aim pivot (the guns hang below it) turns toward the nearest listed one, and back to
// its rest when there is none.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class SetAutoAim;

class AutoAim : public engine::Component {
  public:
    std::vector<SetAutoAim*> EnemiesList;
    engine::Ref<engine::GameObject> ObjectEnemy;

    void Add(SetAutoAim* enemy);
    void Remove(SetAutoAim* enemy);
    // The listed enemy with the smallest distance (the first on a tie), or none.
    void PickTarget();
    void OnEnemyDead(engine::GameObject* enemy);

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    engine::Quaternion restRotation_ = engine::QuaternionIdentity();
};

class SetAutoAim : public engine::Component {
  public:
    float Distance = 0;
    float AimDistance = 20;
    engine::Ref<engine::GameObject> target;  // the player
    bool isadd = false;
    engine::Ref<AutoAim> autoAim;

    // In front of the main camera, inside the middle of the view and within AimDistance.
    bool InView() const;
    // A dead enemy is no longer aimed at.
    static void Forget(engine::GameObject& enemy);

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
};
