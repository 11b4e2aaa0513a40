#pragma once
// What the autopilot sees: the engine's queries and nothing else. Objects by name, tag and component
// class; where they are; whether anything solid lies between two points; the walk the navigation mesh
// gives; the state of the user interface; the ad on the phone's screen. Nothing here writes: the only
// way the autopilot acts is through Hands.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "autopilot/screen.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/math.h"

namespace engine {
class Camera;
class Collider;
}  // namespace engine

namespace autopilot {

using engine::Vector3;

class World {
  public:
    World(engine::Engine& engine, const Screen& screen);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    double Now() const;  // simulated real seconds since start-up
    int Scene() const;   // build index of the active scene
    // Scenes built so far: a level that reloads its own scene counts too.
    int SceneLoads() const { return sceneLoads_; }
    float TimeScale() const;

    // The active object of that name (the first one created), or null.
    const engine::GameObject* Find(std::string_view name) const;
    bool Shown(std::string_view name) const { return Find(name) != nullptr; }
    // Active objects with the tag, in creation order.
    std::vector<const engine::GameObject*> Tagged(std::string_view tag) const;

    // Every component on an active object whose class is one of `classNames` or derives from one,
    // in creation order, sorted by the class name asked for.
    using Survey = std::unordered_map<std::string, std::vector<const engine::Component*>>;
    Survey Components(const std::vector<std::string>& classNames) const;
    // The registered class name of the component's own class ("" when it has none).
    std::string ClassNameOf(const engine::Component& c) const;
    // The first component of that class (or a derived one) on the object.
    const engine::Component* ComponentOn(const engine::GameObject& go, std::string_view className) const;
    // A field by its content name, written as the content writes it (numbers, text, true/false;
    // references as "@path"); null when there is no such field.
    nlohmann::json Field(const engine::Component& c, std::string_view field) const;
    // The object a reference field names (an object, a transform or one of those kept weakly); null
    // when it is empty or of another kind.
    const engine::GameObject* ObjectField(const engine::Component& c, std::string_view field) const;

    // The user interface, as a finger and an eye meet it.
    bool CanTap(std::string_view name) const;  // an active, interactable button or toggle
    static bool CanTap(const engine::GameObject& go);
    std::string TextOf(std::string_view name) const;
    std::optional<float> FillOf(std::string_view name) const;  // an image's fill
    std::optional<engine::Color> ColorOf(std::string_view name) const;
    float AlphaOf(std::string_view name) const;  // a canvas group's alpha; 1 without one
    bool OutlineOn(std::string_view name) const;
    std::optional<AdView> Ad() const { return screen_.AdOnScreen(); }

    // The body the player controls (tagged "Player") and the camera it looks through.
    const engine::GameObject* Player() const;
    const engine::Camera* MainCamera() const;
    // A collider of the object or below it that the world holds, with the tag; null when none.
    static const engine::Collider* LiveCollider(const engine::GameObject& go, std::string_view tag = {});

    // True when nothing solid lies between the two points except parts of `target`.
    bool InSight(const Vector3& from, const Vector3& to, const engine::GameObject* target) const;
    // The corners of a walk from `from` to `to`, the start first; the straight line when the level
    // has no navigation mesh or the mesh does not reach.
    std::vector<Vector3> Walk(const Vector3& from, const Vector3& to) const;

  private:
    // Registered class names of a component's class and its registered bases, most derived first.
    const std::vector<std::string>& ClassNames(const engine::Component& c) const;

    engine::Engine& engine_;
    const Screen& screen_;
    int sceneLoads_ = 0;
    int loadedHandler_ = 0;
    mutable std::unordered_map<std::type_index, std::vector<std::string>> classNames_;
};

}  // namespace autopilot
