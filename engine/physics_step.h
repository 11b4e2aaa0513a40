#pragma once
// The physics seam: the engine steps the world set with `Engine::SetPhysics` once per fixed step, after
// FixedUpdate; the world reports contacts through ComponentHooks.
namespace engine {

class GameObject;

class IPhysicsStep {
  public:
    virtual ~IPhysicsStep() = default;
    virtual void Step(float seconds) = 0;
    virtual void OnObjectDestroyed(GameObject& /*go*/) {}
};

}  // namespace engine
