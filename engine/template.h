#pragma once
// What `Engine::Instantiate` builds from: an object tree made on demand. The loader, clones and tests
// implement it.
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Engine;
class GameObject;

class Template {
  public:
    virtual ~Template() = default;
    // Builds the tree under `parent` (null: at the root). Called inside a batch.
    virtual GameObject* Build(Engine& engine, GameObject* parent) const = 0;
    virtual std::string TemplateName() const { return "template"; }
};

class FunctionTemplate : public Template {
  public:
    using Fn = std::function<GameObject*(Engine&, GameObject*)>;
    explicit FunctionTemplate(Fn fn, std::string name = "template")
        : fn_(std::move(fn)), name_(std::move(name)) {}
    GameObject* Build(Engine& e, GameObject* parent) const override { return fn_(e, parent); }
    std::string TemplateName() const override { return name_; }

  private:
    Fn fn_;
    std::string name_;
};

}  // namespace engine
