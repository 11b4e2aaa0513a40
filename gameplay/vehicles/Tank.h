#pragma once
// The tank levels: walking into the parked (dummy) tank swaps it for the drivable one behind a fade and
// types out the level's objective; the tank drives on the stick and fires its cannon at most once
// every 2 seconds; the leave button swaps back.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class Text;
}
class WeaponController;

// Per level number: the parked tank and the objective text (entry n−1 is level n).
class LevelObjectives : public engine::Component {
  public:
    std::vector<engine::GameObject*> conan;
    std::vector<std::string> ObjectivesText;

    // Null (or empty) for a level without an entry.
    engine::GameObject* DummyTankOf(int32_t level) const;
    std::string ObjectiveOf(int32_t level) const;
};

// On the on-foot player: its trigger contacts take it into the tank.
class PlayerScript : public engine::Component {
  public:
    engine::GameObject* palyerCanvas = nullptr;
    engine::GameObject* TankUI = nullptr;
    engine::GameObject* Playertank = nullptr;
    engine::Transform* PlayerPosition = nullptr;
    engine::GameObject* FadeOut = nullptr;
    LevelObjectives* levelObjectives = nullptr;
    engine::GameObject* Dialogue = nullptr;
    engine::Text* objectiveText = nullptr;
    engine::GameObject* DummyTank = nullptr;
    engine::GameObject* crossHair = nullptr;
    // The type-out of the objective.
    std::string ins;   // the whole text
    std::string ins1;  // written so far
    int32_t count = 0;
    bool hideIns = false;

    bool inTank() const;

  protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    void ResetTypeOut();
    engine::Routine Enter(engine::GameObject* dummy);
    engine::Routine TypeOut();
    bool entering_ = false;
};

// The tank's buttons: leaving the tank.
class tankButtonsScript : public engine::Component {
  public:
    engine::GameObject* palyerCanvas = nullptr;
    engine::GameObject* TankUI = nullptr;
    engine::GameObject* Playertank = nullptr;
    engine::GameObject* DummyTank = nullptr;
    engine::GameObject* fadeout = nullptr;
    engine::GameObject* crossHair = nullptr;
    LevelObjectives* levelObjectives = nullptr;
    engine::GameObject* Dialogue = nullptr;

    void PlayerTransform();

  protected:
    void OnEnable() override;

  private:
    engine::Routine Leave();
};

// The drivable tank: turns and drives on the stick, fires its cannon from the fire button.
class TankMover : public engine::Component {
  public:
    bool fire = true;
    float Speed = 20;
    float TurnSpeed = 100;
    WeaponController* weapon = nullptr;

    void Fire();

  protected:
    void Update() override;
};
