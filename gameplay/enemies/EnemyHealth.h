#pragma once
// Enemy health bars, the invincibility look and the pick-up a soldier drops.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"

namespace engine {
class Image;
class MeshRenderer;
class Template;
class Text;
struct Material;
}  // namespace engine

class SoldierHealth;

// A progress bar's label: the fill of the image on its object as "<fill × 100> / 100".
class FillBAR : public engine::Component {
  public:
    engine::Text* text = nullptr;

    // The fill × 100 in the shortest form that reads back exactly.
    static std::string Label(float fill);

  protected:
    void Update() override;
};

// Marks the root of an enemy health canvas.
class EnemyHealthCanves : public engine::Component {};

// The health bar of a tactical soldier, redrawn after each hit.
class EnemyHealthFiller : public engine::Component {
  public:
    engine::Image* healthFillHUD = nullptr;
    engine::GameObject* HealthCanves = nullptr;
    float starting_HP = 0;
    float current_Hp = 0;

    void DamageHealthBar();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

// Drops one of its pick-ups where the soldier died.
class PickupSpawner : public engine::Component {
  public:
    bool isRandom = true;
    int32_t pickupIndex = 0;
    std::vector<std::shared_ptr<const engine::Template>> pickups;

    engine::GameObject* Spawn(const engine::Transform& body);
};

// Shows the soldier's invincibility on a material slot, and blinks the body out before removal.
class InvincibilityCloak : public engine::Component {
  public:
    engine::MeshRenderer* targetRenderer = nullptr;
    int32_t materialIndex = 0;
    std::shared_ptr<engine::Material> normalMaterial;
    std::shared_ptr<engine::Material> invincibilityMaterial;

    // Blinks during the last 1.15 s before the body is removed `removalDelay` seconds from now.
    void StartBlinkingDeath(float removalDelay);

  protected:
    void OnEnable() override;

  private:
    engine::Routine BlinkingDeath(float removalDelay);
};
