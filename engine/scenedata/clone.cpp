/*
 * Copies an object tree in two passes: `CopyTree` creates the objects and components and records
 * each original with its copy, then `CloneObject` copies the registered fields through that
 * record. The split lets a field refer to something created later in the walk. `ObjectTemplate`
 * offers the same copy to code that builds from templates.
 */
#include "engine/scenedata/clone.h"

#include <unordered_map>

#include "engine/batch.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"

namespace engine {

namespace {

class MapRemap : public ObjectRemap {
  public:
    std::unordered_map<Object*, Object*> map;
    // An object without an entry maps to itself, so a reference to a component that was skipped
    // stays on the original.
    Object* Map(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
};

struct CopiedComponent {
    Component* from;
    Component* to;
    const ComponentTypeInfo* type;
};

GameObject* CopyTree(Engine& engine, GameObject& src, GameObject* parent, MapRemap& remap,
                     std::vector<CopiedComponent>& copied) {
    const auto& registry = ComponentRegistry::Global();
    GameObject* dst = engine.CreateGameObject(src.name(), parent);
    dst->tag(src.tag());
    dst->layer(src.layer());
    dst->SetActive(src.activeSelf());
    dst->transform().localPosition(src.transform().localPosition());
    dst->transform().localRotation(src.transform().localRotation());
    dst->transform().localScale(src.transform().localScale());
    remap.map[&src] = dst;
    for (Component* c : src.GetComponents<Component>()) {
        const ComponentTypeInfo* t = registry.TypeOfComponent(*c);
        if (!t || !t->factory) {
            Log::Warning("CloneObject: a component of '" + src.name() +
                         "' is not registered and was not copied");
            continue;
        }
        Component* nc = dst->AddComponent(t->factory());
        remap.map[c] = nc;
        copied.push_back({c, nc, t});
    }
    Transform& st = src.transform();
    for (int i = 0; i < st.childCount(); ++i)
        CopyTree(engine, st.GetChild(i)->gameObject(), dst, remap, copied);
    return dst;
}

}  // namespace

GameObject* CloneObject(GameObject& original, GameObject* parent) {
    Engine& engine = original.engine();
    const auto& registry = ComponentRegistry::Global();
    MapRemap remap;
    std::vector<CopiedComponent> copied;
    BatchScope batch(engine);
    GameObject* root = CopyTree(engine, original, parent, remap, copied);
    // CopyTree copied the local pose. For a child at local x = 1 under an unrotated, unscaled
    // parent at x = 10, this puts a parentless copy at x = 11; its scale stays the local one.
    if (!parent) {
        root->transform().position(original.transform().position());
        root->transform().rotation(original.transform().rotation());
    }
    // Each field comes with the type whose cast gives the pointer it works on. The batch stays
    // open until all fields are filled.
    for (const auto& c : copied)
        for (auto [owner, field] : registry.Fields(*c.type))
            field->Copy(owner->cast(c.from), owner->cast(c.to), remap);
    batch.Close();
    return root;
}

GameObject* ObjectTemplate::Build(Engine& /*engine*/, GameObject* parent) const {
    // Null once the original is destroyed, so a template can outlive its object.
    GameObject* o = original_.get();
    if (!o) {
        Log::Error("The object used as a template has been destroyed");
        return nullptr;
    }
    return CloneObject(*o, parent);
}

std::string ObjectTemplate::TemplateName() const {
    GameObject* o = original_.get();
    return o ? o->name() : std::string("destroyed object");
}

}  // namespace engine
