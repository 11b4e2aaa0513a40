#pragma once
// An entry screen that waits for a tap; its full-screen button calls LoadMenuScene.
#include "engine/component.h"

class TaptoPlayScript : public engine::Component {
  public:
    void LoadMenuScene();
};
