#pragma once
// A flying projectile (rocket, shell): moves straight ahead and sweeps its path each frame, so that
// fast projectiles do not pass through thin objects. On impact it damages what it hit, handles the
// level's destructible "building" and "tower" objects and spawns its explosion.
#include <memory>

#include "engine/physics/physics.h"
#include "engine/scenedata/registry.h"
#include "gameplay/weapons_package/DamageBase.h"

class Projectile : public DamageBase {
  public:
    float Speed = 60;
    float LifeTime = 6;
    // Explosive projectiles leave the damage to their explosion.
    bool Explosive = false;
    engine::TemplateRef Explosion;

    // False once it has hit something.
    bool active() const { return active_; }
    void Impact(const engine::RaycastHit& hit);

  protected:
    void Start() override;
    void Update() override;

  private:
    bool active_ = true;
};
