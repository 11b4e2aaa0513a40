#pragma once
// Initialises the layer as soon as its scene is built. It stands in for the main menu's own call until that
// screen exists; show requests are refused (and quit the app) before the layer is initialised.
#include "engine/component.h"

class InitVardenixOnLoad : public engine::Component {
  protected:
    void Awake() override;
};
