/*
 * Answers the autopilot's questions by asking the engine afresh on each call; of what it sees,
 * only a count of scene loads and a cache of class names are kept. The user interface queries by
 * name go through Find, so a missing object gives a neutral answer (false, empty text, no value,
 * alpha 1) instead of an error. Component queries match class names as strings through the
 * registry's type chain. The engine and the screen are held by reference and must outlive the
 * object, whose destructor still calls the engine.
 */
#include "autopilot/world.h"

#include <any>

#include "engine/camera.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/physics/physics.h"
// The registry is read here and only here: class names of components and their fields by name.
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

namespace autopilot {

namespace {

const engine::ComponentRegistry& Registry() {
    return engine::ComponentRegistry::Global();
}

}  // namespace

World::World(engine::Engine& engine, const Screen& screen) : engine_(engine), screen_(screen) {
    // The handler captures `this`, so the object must stay at one address (copying is deleted) and
    // the destructor must unsubscribe, or a later load would write to a dead counter. Loads before
    // construction are not counted.
    loadedHandler_ = engine_.scenes().SubscribeSceneLoaded([this](const engine::Scene&) { ++sceneLoads_; });
}

World::~World() {
    engine_.scenes().UnsubscribeSceneLoaded(loadedHandler_);
}

double World::Now() const {
    return engine_.time().realtimeAsDouble();
}

int World::Scene() const {
    return engine_.scenes().GetActiveScene().buildIndex;
}

float World::TimeScale() const {
    return engine_.time().timeScale();
}

const engine::GameObject* World::Find(std::string_view name) const {
    return engine_.Find(name);
}

std::vector<const engine::GameObject*> World::Tagged(std::string_view tag) const {
    const auto found = engine_.FindGameObjectsWithTag(tag);
    return {found.begin(), found.end()};
}

// typeid on a reference gives the object's own class, so the registry chain is walked once per
// class and later components of that class reuse the list.
const std::vector<std::string>& World::ClassNames(const engine::Component& c) const {
    const std::type_index type = typeid(c);
    auto it = classNames_.find(type);
    if (it != classNames_.end()) return it->second;
    std::vector<std::string> names;
    for (const engine::ComponentTypeInfo* t = Registry().TypeOfComponent(c); t; t = Registry().BaseOf(*t))
        names.push_back(t->name);
    // The reference stays good after later insertions: an unordered_map does not move its elements
    // when it rehashes.
    return classNames_.emplace(type, std::move(names)).first->second;
}

// A component is filed under each asked name that its chain holds: ask for a base and its derived
// class, and a derived component appears in both lists. A name without matches gets no key, so
// look it up with find rather than at().
World::Survey World::Components(const std::vector<std::string>& classNames) const {
    Survey out;
    for (const engine::Component* c : engine_.FindObjectsOfType<engine::Component>())
        for (const std::string& name : ClassNames(*c))
            for (const std::string& wanted : classNames)
                if (name == wanted) out[wanted].push_back(c);
    return out;
}

std::string World::ClassNameOf(const engine::Component& c) const {
    const std::vector<std::string>& names = ClassNames(c);
    return names.empty() ? std::string() : names.front();
}

const engine::Component* World::ComponentOn(const engine::GameObject& go, std::string_view className) const {
    return Registry().FindComponent(go, className);
}

nlohmann::json World::Field(const engine::Component& c, std::string_view field) const {
    return Registry().ReadField(c, field);
}

const engine::GameObject* World::ObjectField(const engine::Component& c, std::string_view field) const {
    const engine::ComponentTypeInfo* type = Registry().TypeOfComponent(c);
    if (!type) return nullptr;
    // The field may belong to a base class, so `owner` can differ from `type`; the pointer is cast
    // to the owner's class before the getter reads through it.
    const auto [owner, info] = Registry().FindField(*type, field);
    if (!info || !owner->cast) return nullptr;
    const std::any value = info->Get(owner->cast(const_cast<engine::Component*>(&c)));
    // any_cast on a pointer gives null unless the held type is exactly the one named, so each kind
    // of reference needs its own line and other kinds fall through to null.
    if (auto* go = std::any_cast<engine::GameObject*>(&value)) return *go;
    if (auto* t = std::any_cast<engine::Transform*>(&value)) return *t ? &(*t)->gameObject() : nullptr;
    if (auto* ref = std::any_cast<engine::Ref<engine::GameObject>>(&value)) return ref->get();
    return nullptr;
}

bool World::CanTap(const engine::GameObject& go) {
    if (!go.activeInHierarchy()) return false;
    // A button settles the answer alone: with a disabled button on the object, its toggle is not
    // consulted.
    if (auto* b = go.GetComponent<engine::Button>()) return b->enabled() && b->IsInteractable();
    if (auto* t = go.GetComponent<engine::Toggle>()) return t->enabled() && t->IsInteractable();
    return false;
}

bool World::CanTap(std::string_view name) const {
    const engine::GameObject* go = Find(name);
    return go && CanTap(*go);
}

std::string World::TextOf(std::string_view name) const {
    const engine::GameObject* go = Find(name);
    const auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : std::string();
}

// No value means no such image, which keeps it apart from an image whose fill is 0.
std::optional<float> World::FillOf(std::string_view name) const {
    const engine::GameObject* go = Find(name);
    const auto* image = go ? go->GetComponent<engine::Image>() : nullptr;
    if (!image) return std::nullopt;
    return image->fillAmount();
}

std::optional<engine::Color> World::ColorOf(std::string_view name) const {
    const engine::GameObject* go = Find(name);
    const auto* g = go ? go->GetComponent<engine::Graphic>() : nullptr;
    if (!g) return std::nullopt;
    return g->color;
}

// A missing object also gives 1, so a full alpha does not show that the object is there.
float World::AlphaOf(std::string_view name) const {
    const engine::GameObject* go = Find(name);
    const auto* group = go ? go->GetComponent<engine::CanvasGroup>() : nullptr;
    return group ? group->alpha() : 1.0f;
}

bool World::OutlineOn(std::string_view name) const {
    const engine::GameObject* go = Find(name);
    const auto* outline = go ? go->GetComponent<engine::Outline>() : nullptr;
    return outline && outline->enabled();
}

const engine::GameObject* World::Player() const {
    return engine_.FindGameObjectWithTag("Player");
}

const engine::Camera* World::MainCamera() const {
    return engine::Camera::main();
}

const engine::Collider* World::LiveCollider(const engine::GameObject& go, std::string_view tag) {
    // The tag is tested on the collider found, not on `go`, so a tagged hit box below an untagged
    // root matches. An empty tag accepts any registered collider.
    for (const engine::Collider* c : go.GetComponentsInChildren<engine::Collider>())
        if (c->registered() && (tag.empty() || c->CompareTag(tag))) return c;
    return nullptr;
}

bool World::InSight(const Vector3& from, const Vector3& to, const engine::GameObject* target) const {
    auto* physics = engine_.Service<engine::PhysicsWorld>();
    if (!physics) return true;
    const Vector3 d = to - from;
    const float length = glm::length(d);
    // Points this close count as in sight; dividing by a length of zero below would spoil the
    // direction.
    if (length < 1e-4f) return true;
    // From (0,0,0) to (0,0,10) the ray has direction (0,0,1) and length 10, so things behind the
    // end point do not count. The first hit that is not skipped decides, which makes the order of
    // the hits matter.
    for (const engine::RaycastHit& hit :
         physics->RaycastAll(from, d / length, length, engine::Physics::DefaultRaycastLayers,
                             engine::QueryTriggerInteraction::Ignore)) {
        const engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        if (target && go->transform().IsChildOf(target->transform())) return true;
        // The player's own body does not block its view.
        if (const engine::GameObject* me = Player(); me && go->transform().IsChildOf(me->transform()))
            continue;
        return false;
    }
    return true;
}

std::vector<Vector3> World::Walk(const Vector3& from, const Vector3& to) const {
    std::vector<Vector3> corners;
    const auto* nav = engine_.Service<engine::NavigationWorld>();
    // A failed or one-point path is dropped for the straight line, so callers get at least two
    // points.
    if (nav && nav->built() && nav->CalculatePath(from, to, corners) && corners.size() >= 2) return corners;
    return {from, to};
}

}  // namespace autopilot
