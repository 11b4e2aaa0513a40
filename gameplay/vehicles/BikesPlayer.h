#pragma once
// The bike kit of a gameplay scene: the chosen bike (the others are removed), its get-on and get-off
// buttons and the bike tutorial of level 1; the rider model on the bike.
#include <vector>

#include "engine/component.h"

class BikesPlayer : public engine::Component {
  public:
    // The kit recorded when it woke; null in a scene without one.
    static BikesPlayer* instance();

    std::vector<engine::GameObject*> bikes;  // one per bike model, in bike order
    engine::GameObject* CurrentBike = nullptr;
    engine::GameObject* convertToFPSbtn = nullptr;      // get off
    engine::GameObject* convertToVehicalbtn = nullptr;  // get on (its animator pulses it)
    engine::GameObject* panel = nullptr;                // tutorial hint

    void PlayTut();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine Tutorial();
};

// Shows the rider model of the chosen character on the bike.
class SetBiker : public engine::Component {
  public:
    std::vector<engine::GameObject*> Biker;

  protected:
    void Start() override;
};
