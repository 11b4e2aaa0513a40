#pragma once
// Assets the headless run needs: audio clips with their length, sprites with their native size,
// animation controllers with their parameters, meshes and materials by name. The content manifest
// fills an AssetLibrary; tests may create assets directly.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_service.h"
#include "engine/math.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds) {
        return std::make_shared<AudioClip>(AudioClip{std::move(name), lengthSeconds});
    }
};

struct Sprite {
    std::string name;
    Vector2 size{0, 0};  // native size in pixels
    static std::shared_ptr<Sprite> Create(std::string name, Vector2 size = {0, 0}) {
        return std::make_shared<Sprite>(Sprite{std::move(name), size});
    }
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorController {
    struct Parameter {
        std::string name;
        AnimatorParameterType type;
    };
    std::string name;
    std::vector<Parameter> parameters;
    std::vector<std::string> states;  // the first is the entry state
    const Parameter* FindParameter(const std::string& n) const {
        for (const auto& p : parameters)
            if (p.name == n) return &p;
        return nullptr;
    }
};

struct Mesh {
    std::string name;
    std::string kind;  // "box", "capsule", "plane", "sphere" or a model name
};

struct Material {
    std::string name;
};

// Every asset by name, one library per engine.
class Engine;

class AssetLibrary : public EngineService {
  public:
    // The engine's library, created on first use.
    static AssetLibrary& Of(Engine& engine);

    template <class T>
    using Table = std::map<std::string, std::shared_ptr<T>>;

    Table<AudioClip> clips;
    Table<Sprite> sprites;
    Table<AnimatorController> controllers;
    Table<Mesh> meshes;
    Table<Material> materials;

    template <class T>
    std::shared_ptr<T> Find(const Table<T>& table, const std::string& name) const {
        auto it = table.find(name);
        return it == table.end() ? nullptr : it->second;
    }
    std::shared_ptr<AudioClip> Clip(const std::string& n) const { return Find(clips, n); }
    std::shared_ptr<Sprite> GetSprite(const std::string& n) const { return Find(sprites, n); }
    std::shared_ptr<AnimatorController> Controller(const std::string& n) const {
        return Find(controllers, n);
    }
    std::shared_ptr<Mesh> GetMesh(const std::string& n) const { return Find(meshes, n); }
    std::shared_ptr<Material> GetMaterial(const std::string& n) const { return Find(materials, n); }
};

}  // namespace engine
