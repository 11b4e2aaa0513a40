#pragma once
// The tracking-permission dialog: one of two layouts by screen orientation, and an OK button that
// closes it and, on iOS, asks the platform for the permission.
#include "engine/component.h"

class ATTDialog : public engine::Component {
  public:
    engine::GameObject* portrait = nullptr;
    engine::GameObject* landscape = nullptr;

    // The OK button.
    void OnOkPressed();

  protected:
    void Start() override;
};
