#pragma once
// A hit-scan shot: when it starts it casts one ray ahead, sends "ApplyDamage" to the nearest object
// hit, leaves its impact effect at the aim point and removes itself after `LifeTime` seconds.
#include <cstdint>

#include "engine/math.h"
#include "engine/scenedata/registry.h"
#include "gameplay/weapons_package/DamageBase.h"

class RayShoot : public DamageBase {
  public:
    int32_t Range = 10000;
    engine::Vector3 AimPoint{0};
    engine::TemplateRef Explosion;
    float LifeTime = 1;
    LineTrail* Trail = nullptr;

    // What the ray hit, null on a miss.
    engine::GameObject* hitObject() const { return hit_.get(); }

  protected:
    void Start() override;

  private:
    engine::Ref<engine::GameObject> hit_;
};
