#pragma once
// The bike course: a stunt ramp where a scripted rider takes over from the bike for the jump, and the
// rings the bike (or the player) passes through.
#include <vector>

#include "engine/component.h"

namespace engine {
class MeshRenderer;
}

// The ramp: the bike entering hides it and sends the scripted stunt rider off.
class Stunt : public engine::Component {
  public:
    engine::GameObject* playerAnim = nullptr;

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

// The landing: the stunt rider arriving puts the bike back where it is.
class stuntEnd : public engine::Component {
  public:
    engine::GameObject* playerAnim = nullptr;

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

// A ring: passing it bursts it (hidden, particles, sound) and removes it a moment later.
class DestroyRing : public engine::Component {
  public:
    std::vector<engine::MeshRenderer*> meshes;

  protected:
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool burst_ = false;
};
