#pragma once
// Opens a gate once: the first time the player comes within 6 units, the gate's animator is enabled.
#include "engine/component.h"

class PlayerCollision : public engine::Component {
  public:
    engine::Transform* player = nullptr;
    engine::GameObject* gate = nullptr;

    bool opened() const { return opened_; }

  protected:
    void Update() override;

  private:
    bool opened_ = false;
};
