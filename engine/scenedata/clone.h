#pragma once
// Copies of scene objects: the tree with every registered component and its field values.
// References that point into the copied tree are re-targeted to the copy, others are kept, as
// instantiating a scene object does.
#include <string>

#include "engine/engine.h"
#include "engine/template.h"

namespace engine {

// Without a parent the copy keeps the original's world pose; with one it keeps its local pose.
// Components of unregistered classes are not copied (a warning names them).
GameObject* CloneObject(GameObject& original, GameObject* parent = nullptr);

// A scene object used as a template (a template field written "@Id").
class ObjectTemplate : public Template {
  public:
    explicit ObjectTemplate(GameObject* original) : original_(original) {}
    GameObject* Build(Engine& engine, GameObject* parent) const override;
    std::string TemplateName() const override;
    GameObject* original() const { return original_.get(); }

  private:
    Ref<GameObject> original_;
};

}  // namespace engine
