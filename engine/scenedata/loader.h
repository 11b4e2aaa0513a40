#pragma once
// Scenes, levels and templates as JSON files under a content folder, and the loader that turns them
// into objects and components.
//
//   content/assets.json            {"format": "assets/1", "clips": {...}, "sprites": {...},
//                                   "animators": {...}, "meshes": {...}, "materials": {...}}
//   content/scenes/*.json          {"format": "scene/1", "name", "buildIndex", "objects": [...],
//                                   optional "levels": [files], "levelsParent": "Id",
//                                   "levelMode": "Survival", "levelsList": "@Id#Class.field"}
//   content/levels/**.json         {"format": "level/1", "id": "S05", "mode", "number", "title",
//                                   "controller": {LevelController fields}, "objects": [...]}
//   content/templates/**.json      {"format": "template/1", "name": "gunman", "object": {...}}
//
// An object is {"id", "name", "tag", "layer", "active", "t": {"pos", "rot", "scale"},
// "rect": {"anchorMin", "anchorMax", "pos", "size", "pivot"}, "c": [{"type": "Class", fields...}],
// "children": [...]}, or a template instance {"$template": "name", "id", "t", "set": {"Class.field": v}}.
// References: "@Id" (an object), "@Id/child/path", "@Id#Class" (a component on it), "tpl:name",
// "clip:name", "sprite:name", "anim:name", "mesh:name", "mat:name". Inside a level "@Id" looks in the
// level first, then in the scene; the scene names a level's objects "@S05:Id".
//
// A load either builds everything or nothing: every error is collected (file, object path, field),
// then whatever was built is destroyed before anything wakes, and ContentError is thrown.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

using TemplateRef = std::shared_ptr<const Template>;

struct LoadError {
    std::string file;
    std::string path;   // object path in the file ("Canvas/TopBar/Coins"), may be empty
    std::string field;  // "Text.color", may be empty
    std::string message;
    std::string ToString() const;  // "file: path: field: message"
};

class ContentError : public std::runtime_error {
  public:
    explicit ContentError(std::vector<LoadError> errors);
    const std::vector<LoadError>& errors() const { return errors_; }

  private:
    std::vector<LoadError> errors_;
};

// One level of a scene as validation saw it: its file and header, and what the caller's inspector said
// about its built (not yet woken) object.
struct LevelReport {
    std::string file;
    std::string id;
    std::string mode;
    std::string title;
    int number = 0;
    std::string summary;
};
using LevelInspector = std::function<std::string(GameObject& level)>;

// A component the program cannot run without in a scene: one of `component`'s class (or a subclass),
// enabled, on an active object of the scene with that build index. `reason` ends the error.
struct SceneRequirement {
    int buildIndex = 0;
    std::string component;
    std::string reason;
};

class ContentLibrary : public Engine::ServiceBase {
  public:
    ContentLibrary(Engine& engine, std::string contentDir);
    ~ContentLibrary() override;

    // The engine's library for `contentDir`, created on first use (reads the asset manifest then).
    static ContentLibrary& Install(Engine& engine, const std::string& contentDir);
    static ContentLibrary* Of(Engine& engine);

    const std::string& dir() const { return dir_; }

    // Reads assets.json into the engine's AssetLibrary. A missing manifest is an empty one.
    void LoadAssets();

    struct SceneInfo {
        std::string file;  // relative to the content folder
        std::string name;
        int buildIndex = -1;
    };
    // Every scene file, ordered by build index. Throws ContentError on bad headers or clashes.
    std::vector<SceneInfo> Scenes() const;
    // The same, but a file that cannot be read or has a bad header goes into `errors` and is left out,
    // so that the other files can still be checked.
    std::vector<SceneInfo> Scenes(std::vector<LoadError>& errors) const;
    // Every template file's name (ContentError when a template file is unreadable or clashes; the
    // readable ones can still be had by name).
    std::vector<std::string> TemplateNames();
    // Every readable template's name; the errors of the others go into `errors`.
    std::vector<std::string> TemplateNames(std::vector<LoadError>& errors);

    // Builds a scene file (relative to the content folder, or absolute) into the engine. Objects wake
    // at the end of the enclosing batch (a scene load), or at the end of this call outside one.
    void BuildScene(const std::string& file);
    // Builds the objects of an already parsed scene document (tests).
    void BuildSceneDocument(const nlohmann::json& doc, const std::string& label);

    // Builds a scene (with its levels) or a template and throws it away again before anything wakes:
    // the content is checked without running it. Throws ContentError. CheckScene returns the number
    // of levels the scene holds; with `reports` it adds one per level, summed up by `inspect`.
    size_t CheckScene(const std::string& file, const LevelInspector& inspect = {},
                      std::vector<LevelReport>* reports = nullptr);
    void CheckTemplate(const std::string& name);

    // From now on BuildScene and CheckScene refuse a scene file that lacks what these ask of it.
    void Require(std::vector<SceneRequirement> requirements) { required_ = std::move(requirements); }

    // A template by name (templates/**.json). Throws ContentError when missing or broken.
    TemplateRef GetTemplate(const std::string& name);

    // Reads a file under the content folder as JSON. Throws ContentError.
    nlohmann::json ReadJson(const std::string& file) const;
    // From now on reading `file` reads `with` instead: tests swap a test-only level into a shipped slot.
    void Substitute(const std::string& file, const std::string& with) { substitutes_[file] = with; }
    std::string PathOf(const std::string& file) const;

  private:
    friend class ContentBuild;
    void IndexTemplates();

    Engine& engine_;
    std::string dir_;
    bool templatesIndexed_ = false;
    std::vector<LoadError> indexErrors_;
    std::map<std::string, std::string> templateFiles_;  // name -> file
    std::map<std::string, TemplateRef> templates_;
    std::map<std::string, std::string> substitutes_;  // file -> the file read in its place
    std::vector<SceneRequirement> required_;
};

struct ContentReport {
    size_t scenes = 0, levels = 0, templates = 0;
    std::vector<LoadError> errors;
    std::vector<LevelReport> levelReports;  // every level of every scene that built
};
// Checks every scene, level and template of a content folder in an engine of its own (so no other
// engine may be running), collecting every error, the scenes' requirements included. `inspect` sums
// up each level of a scene that built.
ContentReport ValidateContent(const std::string& contentDir, std::vector<SceneRequirement> required = {},
                              const LevelInspector& inspect = {});

// Registers every scene file of the content folder with the engine's scene table; the builder of
// each loads its file, refusing a scene without what `required` asks of it. Throws ContentError.
void RegisterScenes(Engine& engine, const std::string& contentDir,
                    std::vector<SceneRequirement> required = {});

}  // namespace engine
