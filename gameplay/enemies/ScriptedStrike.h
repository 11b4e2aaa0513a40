#pragma once
// The player's fire in scripted headless runs: a button calls Strike() and every active enemy within
// `radius` of this object (all of them when 0) takes `damage`, as if shot.
#include "engine/component.h"

class ScriptedStrike : public engine::Component {
  public:
    float damage = 1000;
    float radius = 0;

    void Strike();
};
