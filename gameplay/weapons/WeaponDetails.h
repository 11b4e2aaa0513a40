#pragma once
// The gun statistics panel of the selection screens: a name and four bars that fill toward the
// chosen gun's values.
#include <string>

#include "engine/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// One gun's statistics, each 0 to 1.
class WeaponItem : public engine::Component {
  public:
    std::string Name;
    float Damage = 0;
    float Accuracy = 0;
    float FireRate = 0;
    float Range = 0;
};

class WeaponSpecs : public engine::Component {
  public:
    engine::Text* GunName = nullptr;
    engine::Image* Damage = nullptr;
    engine::Image* Accuracy = nullptr;
    engine::Image* FireRate = nullptr;
    engine::Image* Range = nullptr;
    float BarFillSpeed = 0.5f;
    float targetDamage = 0;
    float targetAccuracy = 0;
    float targetFirerate = 0;
    float targetRange = 0;

    void UpdateStats(WeaponItem* item);

  protected:
    void Awake() override;
    void Update() override;
};
