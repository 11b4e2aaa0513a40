#pragma once
// Holds the daily reward's place in the menu until the reward exists: with nothing to claim, the menu's
// intro animations may start at once.
#include "engine/component.h"

class NoRewardDue : public engine::Component {
  protected:
    void Start() override;
};
