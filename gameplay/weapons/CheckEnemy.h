#pragma once
// The sight line from `start` to `end`: over an enemy's hit box the crosshair takes the enemy colour
// and zooms, and, when auto-fire is allowed ("IsAutoFire" is 1), the gun in hand fires by itself.
// Anywhere else the auto-fire flag is cleared, so a gun fires by itself only while the crosshair lies
// on an enemy.
#include "engine/color.h"
#include "engine/component.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

class CheckEnemy : public engine::Component {
  public:
    engine::Image* crossHire = nullptr;
    engine::Transform* start = nullptr;
    engine::Transform* end = nullptr;
    engine::Color onEnemyColor = engine::Color::red();
    engine::Color normalColor = engine::Color::white();

    // Objects that count as an enemy's hit box for the sight line.
    static bool IsEnemyHitBox(const engine::GameObject& go);

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Draw(bool onEnemy);
    engine::Animator* animator_ = nullptr;
};
