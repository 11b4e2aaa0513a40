#pragma once
// Swapping the on-foot player for the bike and back, behind a screen fade, with the controls, the
// camera and the minimap following; and the level triggers that call it.
#include "engine/component.h"

class MiniMap;

class ChangePlayerMode : public engine::Component {
  public:
    static ChangePlayerMode* instance();

    engine::GameObject* VehicalCamera = nullptr;
    engine::GameObject* player = nullptr;
    engine::GameObject* VehicalControlls = nullptr;
    engine::GameObject* FPSControls = nullptr;
    MiniMap* map = nullptr;
    engine::GameObject* currentVehical = nullptr;
    engine::GameObject* currentRccVehical = nullptr;  // not used

    void GetIn();
    void GetOut();

    // True from GetIn until GetOut begins.
    bool onBike() const { return onBike_; }
    // True while a swap is under way (from the call until the player is on or off; the fade may go on).
    bool swapping() const { return swapping_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine GetInSwap();
    engine::Routine GetOutSwap();
    engine::Routine Swap(float fadeIn, engine::Routine body, float fadeOut);
    bool onBike_ = false;
    bool swapping_ = false;
};

// A bike stand: the player walking into it gets on the bike.
class PlayerTriigger : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

// A chase target: the bike coming within `Dis` of it takes the player off the bike, once.
class CheckDistance : public engine::Component {
  public:
    engine::GameObject* Player = nullptr;
    engine::GameObject* PlayerBike = nullptr;
    float Dis = 20;
    bool isout = true;
    // Declared for the scene, not read.
    engine::GameObject* Gangsters = nullptr;
    engine::GameObject* Arrow = nullptr;
    bool isBusLevel = false;
    engine::GameObject* bus = nullptr;
    engine::Transform* Point = nullptr;

  protected:
    void Start() override;
    void Update() override;
};

// A body that starts frozen (crates stacked in the scene) and falls free a second into the level.
class KinematicFalse : public engine::Component {
  protected:
    void Start() override;

  private:
    engine::Routine Release();
};
