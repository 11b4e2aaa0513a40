#pragma once
// The level's helicopter; records itself when it wakes so that the level start can attach the player.
#include "engine/component.h"

class Helicopter : public engine::Component {
  public:
    static Helicopter* Instance();

  protected:
    void Awake() override;
    void OnDestroy() override;
};
