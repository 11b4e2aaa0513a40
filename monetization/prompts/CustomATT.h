#pragma once
// The tracking reminder: one of two layouts by screen orientation. Its buttons call the facade's
// showAppSettings and closeAppTrackingDialogue; bindings whose target is gone are bound again at run
// time.
#include "engine/component.h"

class CustomATT : public engine::Component {
  public:
    engine::GameObject* portait = nullptr;
    engine::GameObject* landscape = nullptr;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void RepairButtons();
};
