#pragma once
// On each showroom model with a collider: while the pointer is down on the model the screen's controls
// fade out, and the model's own tweens stop.
#include "engine/component.h"

class Rotation : public engine::Component {
  public:
    // Called by the pointer layer when the pointer goes down on or is released over the model.
    void OnPointerDown();
    void OnPointerUp();

  protected:
    void OnDisable() override;
};
