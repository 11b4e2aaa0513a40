#pragma once
// The bike sequence's tutorial: a pulse on the get-on button a few seconds into level 1.
#include "engine/component.h"

namespace engine {
class Animator;
}

class BikesPlayer : public engine::Component {
  public:
    engine::GameObject* panel = nullptr;
    engine::Animator* convertToVehicalbtn = nullptr;

    void PlayTut();

  private:
    engine::Routine Tutorial();
};
