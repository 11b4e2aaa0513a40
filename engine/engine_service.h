#pragma once
// Facilities defined outside the engine's core (physics world, navigation, assets) live in its
// extension slots: `Engine::AddService<T>()`, `Engine::Service<T>()`.
namespace engine {

struct EngineService {
    virtual ~EngineService() = default;
};

}  // namespace engine
