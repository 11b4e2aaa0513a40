#pragma once
// Colours the crosshair while the view ray, 200 units along this object's forward axis, lies on a
// patrolling soldier (not in Sniper mode, which has its own scope).
#include "engine/color.h"
#include "engine/component.h"
#include "engine/physics/physics.h"

namespace engine {
class Image;
}

class SetCrossHair : public engine::Component {
  public:
    static SetCrossHair* Instance();

    engine::Image* Crosshair = nullptr;
    engine::Image* Crosshair2 = nullptr;
    engine::Color simplecolor = engine::Color::white();
    engine::Color onEnemycolor = engine::Color::red();
    engine::RaycastHit Hit;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
