/*
 * Turns JSON scene, level and template files into live engine objects, and checks the same files
 * without keeping the result. ContentLibrary finds, parses and caches files, while each load runs
 * through its own ContentBuild, which makes the objects and queues pointers into the JSON. Finish
 * then works through those queues in a fixed order: component fields, template overrides, the
 * level list, and last the required components. Problems are collected as LoadError entries, so
 * one run can report many of them, and they leave as a single ContentError. Scene loads and checks
 * hold a BatchScope open around the whole build, and a check discards its objects before closing
 * it.
 */
#include "engine/scenedata/loader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

#include "engine/batch.h"
#include "engine/log.h"
#include "engine/scenedata/clone.h"
#include "engine/scenedata/codecs.h"
#include "engine/scenedata/registry.h"
#include "engine/template.h"
#include "engine/ui.h"

namespace engine {

namespace fs = std::filesystem;

// Joins the parts that are not empty with ": ". With file "scenes/a.json", path "Room/Door" and
// field "t.pos" the text starts "scenes/a.json: Room/Door: t.pos: "; an error about a whole file
// has only the file and the message.
std::string LoadError::ToString() const {
    std::string s = file;
    for (const std::string* part : {&path, &field})
        if (!part->empty()) s += (s.empty() ? "" : ": ") + *part;
    return s + (s.empty() ? "" : ": ") + message;
}

namespace {
// Gives the text for what(): the first error in full and a count of the rest, so three errors end
// in "(and 2 more)". The empty case is handled first because front() on an empty vector is
// undefined.
std::string Summary(const std::vector<LoadError>& errors) {
    if (errors.empty()) return "content error";
    std::string s = errors.front().ToString();
    if (errors.size() > 1) s += " (and " + std::to_string(errors.size() - 1) + " more)";
    return s;
}
}  // namespace

// The base class is initialised before errors_, so Summary reads the list before it is moved from.
ContentError::ContentError(std::vector<LoadError> errors)
    : std::runtime_error(Summary(errors)), errors_(std::move(errors)) {}

namespace {

// Depth counts nested templates, not nested children. Scene and level objects start at 0 and a
// template built on its own starts at 1. An instance met at depth 15 is still expanded, and one
// met at 16 is an error.
constexpr int kMaxTemplateDepth = 16;

// The excluded characters carry meaning in references: "/" starts a child path, "#" and "." split
// a levelsList target, ":" joins a level's id to an object's id, and "@" marks an object
// reference. An id holding one of them could not be told apart from such syntax. The length is
// limited to 200 bytes.
bool ValidId(const std::string& id) {
    return !id.empty() && id.size() <= 200 && id.find_first_of("/#.:@$ \t\n") == std::string::npos;
}

// The ids that references in one scene, level or template expansion can name. A template expansion
// has neither fallback nor mirror, so its ids can't clash with those around it, and its contents
// can't name outside objects.
struct Scope {
    std::map<std::string, std::string> paths;  // id -> object path, for duplicate messages
    std::map<std::string, GameObject*> ids;
    const Scope* fallback = nullptr;  // a level's scene
    Scope* mirror = nullptr;          // the scene, which also sees a level's ids as "prefix:id"
    // For a level with id "L3" this is "L3:", so its object "Door" is entered in the scene as
    // "L3:Door". ValidId refuses ":", so such a key can't equal an id written in the scene file.
    std::string prefix;

    // The scope's own entry wins over the fallback. A level object may therefore reuse an id of
    // the scene, and references inside that level then reach the level's object.
    GameObject* Find(const std::string& id) const {
        auto it = ids.find(id);
        if (it != ids.end()) return it->second;
        return fallback ? fallback->Find(id) : nullptr;
    }
};

// Keys outside these sets are reported as errors, which catches misspelt names. "_note" is
// accepted everywhere and its value is not read.
const std::set<std::string> kObjectKeys = {"id", "name", "tag", "layer",    "active",
                                           "t",  "rect", "c",   "children", "_note"};
// An instance takes "set" in place of "c" and "children", because its components and children come
// from the template.
const std::set<std::string> kInstanceKeys = {"$template", "id", "name", "tag", "layer",
                                             "active",    "t",  "rect", "set", "_note"};
const std::set<std::string> kSceneKeys = {"format",       "name",      "buildIndex", "objects", "levels",
                                          "levelsParent", "levelMode", "levelsList", "_note"};
const std::set<std::string> kLevelKeys = {"format", "id",         "mode",    "number",
                                          "title",  "controller", "objects", "_note"};
const std::set<std::string> kTemplateKeys = {"format", "name", "object", "_note"};

}  // namespace

class DataTemplate;

// One load: builds objects and components first, then reads every field (so that references can
// point anywhere in the file), then either keeps everything or destroys everything.
class ContentBuild {
  public:
    ContentBuild(ContentLibrary& lib) : lib_(lib), engine_(lib.engine_) {}

    void AddError(const std::string& file, const std::string& path, const std::string& field,
                  const std::string& message) {
        // Errors past the 500th are dropped. The list is not empty by then, so the load still
        // fails.
        if (errors_.size() < 500) errors_.push_back({file, path, field, message});
    }
    void AddErrors(const std::vector<LoadError>& errors) {
        for (const auto& e : errors) AddError(e.file, e.path, e.field, e.message);
    }
    bool failed() const { return !errors_.empty(); }

    // `required`: what the program needs of scenes; the scene built checks the entries for its index.
    void Scene(const Json& doc, const std::string& file, const std::vector<SceneRequirement>& required = {});
    GameObject* TemplateTree(const DataTemplate& t, GameObject* parent);
    // Reads every field; on any error destroys what was built and throws ContentError.
    void Finish();
    // Destroys everything this load built (before its batch ends, so nothing wakes).
    void Discard();
    size_t levels() const { return levels_; }
    // The levels this load built, in order: each one's file, header and root object.
    const std::vector<LevelReport>& builtLevels() const { return builtLevels_; }
    // The index matches builtLevels(), since Level adds to both lists together. The result may be
    // null, and CheckScene tests for that.
    GameObject* levelRoot(size_t i) const { return levelRoots_[i].get(); }

    // Read context for one component (or the object keys "t" and "rect").
    class Context : public ReadContext {
      public:
        Context(ContentBuild& b, const std::string& file, const std::string& path, const Scope& scope,
                GameObject* self, size_t sparse)
            : b_(b), file_(file), path_(path), scope_(scope), self_(self), sparse_(sparse) {}
        // Joins the open places into the error's field, so "t" followed by ".pos" gives "t.pos".
        // It records the error and returns without throwing, so the caller must stop using the bad
        // value itself while the load goes on to find further errors.
        void Fail(const std::string& message) override {
            std::string place;
            for (const auto& p : places_) place += p;
            b_.AddError(file_, path_, place, message);
        }
        // Accepts "Id" or "Id/child/path", without a leading "@"; callers here strip it first.
        GameObject* ResolveObject(std::string_view ref) override;
        TemplateRef ResolveTemplate(std::string_view ref) override;
        AssetLibrary& assets() override { return AssetLibrary::Of(b_.engine_); }
        // Null while ApplyList runs, since that target is named by the scene file and not by a
        // component's own object.
        GameObject* self() override { return self_; }
        size_t sparseListLength() const override { return sparse_; }
        void PushPlace(const std::string& part) override { places_.push_back(part); }
        void PopPlace() override {
            if (!places_.empty()) places_.pop_back();
        }

      private:
        ContentBuild& b_;
        // The file, path and scope are held by reference, so the caller's variables must outlive
        // the Context. That is why ApplyList declares an empty path string before making one.
        const std::string& file_;
        const std::string& path_;
        const Scope& scope_;
        GameObject* self_;
        // The number of levels the scene lists, for components and overrides written in a level
        // file. It is 0 for scene objects and for the contents of templates, even when a level
        // uses the template.
        size_t sparse_;
        std::vector<std::string> places_;
    };

  private:
    // A component that exists but whose fields are still unread. node points into a parsed
    // document and scope into scopes_, so both must stay alive and unmoved until Finish. docs_
    // holds the level and template documents, while the scene document belongs to the caller of
    // Scene.
    struct Pending {
        std::string file, path;
        GameObject* go;
        Component* component;
        const ComponentTypeInfo* type;
        const Json* node;
        const Scope* scope;
        size_t sparse;
    };
    // The "set" overrides of one template instance. The scope is the one around the instance, not
    // the template's own, so references in the overrides name objects beside the instance.
    struct PendingSet {
        std::string file, path;
        GameObject* root;
        const Json* set;
        const Scope* scope;
        size_t sparse;
    };
    struct PendingList {
        std::string file;
        const Json* ref;
        // Level roots in the order the scene lists them. A level file that could not be read adds
        // none.
        std::vector<GameObject*> items;
        const Scope* scope;
    };

    // scopes_ is a deque because adding at its end leaves existing elements in place. Queued
    // entries, fallback and mirror all keep pointers to scopes, and a growing vector would leave
    // them dangling.
    Scope& NewScope() { return scopes_.emplace_back(); }
    // All objects of a load must be made here, because Discard and CheckRequired find them through
    // tops_. An object is a top when it has no parent or when its parent existed before this load,
    // as with a template built under a running object. A level's root is no top, since its parent
    // is a scene object of the same load.
    GameObject* Create(std::string name, GameObject* parent) {
        GameObject* go = engine_.CreateGameObject(std::move(name), parent);
        if (!parent || !created_.count(parent)) tops_.emplace_back(go);
        created_.insert(go);
        return go;
    }
    GameObject* Object(const Json& node, GameObject* parent, Scope& scope, const std::string& file,
                       const std::string& parentPath, size_t sparse, int depth);
    void Transform(const Json& t, GameObject& go, Context& ctx);
    void Rect(const Json& r, GameObject& go, Context& ctx);
    void Level(const std::string& levelFile, size_t index, size_t count, GameObject* parent,
               const std::string& mode, Scope& scene, std::vector<GameObject*>& roots);
    void ApplyFields(const Pending& p);
    void ApplySet(const PendingSet& s);
    void ApplyList(const PendingList& l);
    void CheckRequired();

    ContentLibrary& lib_;
    Engine& engine_;
    std::vector<LoadError> errors_;
    std::deque<Scope> scopes_;
    std::unordered_set<GameObject*> created_;
    std::vector<Ref<GameObject>> tops_;  // created objects whose parent was not created here
    std::vector<Pending> pending_;
    std::vector<PendingSet> sets_;
    std::vector<PendingList> lists_;
    // Template documents are added too, by TemplateTree and for each nested instance.
    std::vector<std::shared_ptr<const Json>> docs_;  // level documents the pending entries point into
    // Set from the length of the scene's list before any level file is read.
    size_t levels_ = 0;
    std::vector<LevelReport> builtLevels_;
    std::vector<Ref<GameObject>> levelRoots_;
    std::string sceneFile_;
    std::vector<SceneRequirement> required_;  // those of the scene being built
};

// A template backed by a parsed file. The document is shared and never changed, and each Build
// walks it again to make a new tree.
class DataTemplate : public Template {
  public:
    DataTemplate(ContentLibrary& lib, std::string name, std::string file, std::shared_ptr<const Json> doc)
        : lib_(lib), name_(std::move(name)), file_(std::move(file)), doc_(std::move(doc)) {}

    // Errors are logged; the result is then null.
    GameObject* Build(Engine& /*engine*/, GameObject* parent) const override {
        // A new ContentBuild for each call gives each instance its own scope, so building the same
        // template twice does not cause duplicate ids.
        ContentBuild build(lib_);
        GameObject* root = nullptr;
        try {
            root = build.TemplateTree(*this, parent);
            build.Finish();
        } catch (const ContentError& e) {
            for (const auto& err : e.errors()) Log::Error(err.ToString());
            return nullptr;
        }
        // root can't be null here: each path on which Object returns null has recorded an error,
        // and Finish then throws.
        return root;
    }
    std::string TemplateName() const override { return name_; }

    // The const lookup needs the key to exist. GetTemplate guarantees this by refusing a document
    // whose "object" is missing or is not an object.
    const Json& object() const { return (*doc_)["object"]; }
    const std::string& file() const { return file_; }
    const std::shared_ptr<const Json>& doc() const { return doc_; }

  private:
    // A reference, so the library must outlive each template it hands out.
    ContentLibrary& lib_;
    std::string name_;
    std::string file_;
    std::shared_ptr<const Json> doc_;
};

// ---------------------------------------------------------------- references

GameObject* ContentBuild::Context::ResolveObject(std::string_view ref) {
    // Only the first slash splits. "Door/Hinge/Bolt" looks up the id "Door" and passes
    // "Hinge/Bolt" to the transform's Find. Without a slash the position is npos and substr takes
    // the whole text.
    const size_t slash = ref.find('/');
    const std::string id(ref.substr(0, slash));
    GameObject* go = scope_.Find(id);
    if (!go) {
        Fail("no object with id '" + id + "'");
        return nullptr;
    }
    if (slash == std::string_view::npos) return go;
    const std::string rest(ref.substr(slash + 1));
    engine::Transform* t = go->transform().Find(rest);
    if (!t) {
        Fail("'" + id + "' has no child '" + rest + "'");
        return nullptr;
    }
    return &t->gameObject();
}

// "tpl:Name" gives a template from the library, read from disk on first use, and "@Id" wraps an
// object that this load has built. A null result always comes with a recorded error.
TemplateRef ContentBuild::Context::ResolveTemplate(std::string_view ref) {
    if (ref.rfind("tpl:", 0) == 0) {
        const std::string name(ref.substr(4));
        try {
            return b_.lib_.GetTemplate(name);
        } catch (const ContentError& e) {
            // The template's own errors shrink to the one-line summary here, because the failure
            // is reported at the field that names the template.
            Fail("template '" + name + "': " + e.what());
            return nullptr;
        }
    }
    if (!ref.empty() && ref[0] == '@') {
        GameObject* go = ResolveObject(ref.substr(1));
        return go ? std::make_shared<ObjectTemplate>(go) : nullptr;
    }
    Fail("expected \"tpl:name\" or \"@Id\", got \"" + std::string(ref) + "\"");
    return nullptr;
}

// ---------------------------------------------------------------- objects

void ContentBuild::Transform(const Json& t, GameObject& go, Context& ctx) {
    PlaceGuard place(ctx, "t");
    if (!t.is_object()) return codec::FailExpected(ctx, "an object {\"pos\", \"rot\", \"scale\"}", t);
    for (auto it = t.begin(); it != t.end(); ++it) {
        const std::string& k = it.key();
        // This place adds to the "t" opened above, so a bad position is reported at "t.pos".
        PlaceGuard sub(ctx, "." + k);
        Vector3 v{};
        if (k != "pos" && k != "rot" && k != "scale") {
            ctx.Fail("unknown key '" + k + "' (pos, rot, scale)");
        } else if (codec::Codec<Vector3>::Read(*it, v, ctx)) {
            // Far-off or huge objects break the physics and navigation numbers: the world has a range.
            const float limit = k == "pos" ? kWorldLimit : k == "scale" ? kMaxScale : 0;
            // Rotation has limit 0 and skips the range check. A position or scale out of range
            // keeps its default and the loop goes on with the next key. Passing &v.x with a count
            // of 3 relies on Vector3 holding x, y and z next to each other.
            if (limit > 0 && !codec::CheckWithin(&v.x, 3, limit, *it, ctx)) continue;
            if (k == "pos") go.transform().localPosition(v);
            if (k == "rot") go.transform().localEulerAngles(v);
            if (k == "scale") go.transform().localScale(v);
        }
    }
}

void ContentBuild::Rect(const Json& r, GameObject& go, Context& ctx) {
    PlaceGuard place(ctx, "rect");
    if (!r.is_object())
        return codec::FailExpected(
            ctx, "an object {\"anchorMin\", \"anchorMax\", \"pos\", \"size\", \"pivot\"}", r);
    // Added at once, not queued, because the values below are written straight into it. Object
    // refuses a second RectTransform in "c" when "rect" is present.
    auto* rect = go.AddComponent<RectTransform>();
    for (auto it = r.begin(); it != r.end(); ++it) {
        const std::string& k = it.key();
        PlaceGuard sub(ctx, "." + k);
        // Maps the key to the member it fills; null stands for an unknown key.
        Vector2* target = k == "anchorMin"   ? &rect->anchorMin
                          : k == "anchorMax" ? &rect->anchorMax
                          : k == "pos"       ? &rect->anchoredPosition
                          : k == "size"      ? &rect->sizeDelta
                          : k == "pivot"     ? &rect->pivot
                                             : nullptr;
        if (!target)
            ctx.Fail("unknown key '" + k + "' (anchorMin, anchorMax, pos, size, pivot)");
        else
            codec::Codec<Vector2>::Read(*it, *target, ctx);
    }
}

// Builds one node with everything below it. Plain nodes create an object, while "$template" nodes
// expand the template by calling this method again on the template's root. Ids are entered in
// scope as objects appear, and component fields and overrides are only queued, since they may name
// objects that come later. A null result means that an error was recorded. parentPath serves error
// messages only.
GameObject* ContentBuild::Object(const Json& node, GameObject* parent, Scope& scope, const std::string& file,
                                 const std::string& parentPath, size_t sparse, int depth) {
    if (!node.is_object()) {
        AddError(file, parentPath, "", "expected an object, got " + JsonKind(node));
        return nullptr;
    }
    const bool instance = node.contains("$template");
    std::string id;
    // A plain object must have an id and an instance may go without. After a bad or missing id the
    // object is still built, so that errors further down the tree are found in the same run.
    if (node.contains("id")) {
        if (node["id"].is_string() && ValidId(node["id"].get<std::string>()))
            id = node["id"].get<std::string>();
        else
            AddError(
                file, parentPath, "id",
                "expected an id (text without spaces or any of / # . : @ $), got " + JsonKind(node["id"]));
    } else if (!instance) {
        AddError(file, parentPath, "", "object without an \"id\"");
    }
    std::string name = id;
    if (node.contains("name")) {
        if (node["name"].is_string())
            name = node["name"].get<std::string>();
        else
            AddError(file, parentPath, "name", "expected a string, got " + JsonKind(node["name"]));
    }
    // The name used in error paths is the id, else the name, else "?". A "Door" inside "Room" is
    // reported as "Room/Door".
    const std::string label = !id.empty() ? id : !name.empty() ? name : std::string("?");
    const std::string path = parentPath.empty() ? label : parentPath + "/" + label;

    const auto& allowed = instance ? kInstanceKeys : kObjectKeys;
    // "c" and "children" on an instance get a message of their own, because both are correct keys
    // on a plain object.
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!allowed.count(it.key()))
            AddError(file, path, it.key(),
                     instance && kObjectKeys.count(it.key())
                         ? "a template instance cannot have \"" + it.key() + "\""
                         : "unknown key '" + it.key() + "'");

    GameObject* go = nullptr;
    if (instance) {
        const Json& tpl = node["$template"];
        if (!tpl.is_string()) {
            AddError(file, path, "$template", "expected a template name, got " + JsonKind(tpl));
            return nullptr;
        }
        // Tested before the template is expanded. Without this limit a template that contains
        // itself would recurse until the stack ran out.
        if (depth >= kMaxTemplateDepth) {
            AddError(file, path, "$template", "templates nest too deeply (a template that contains itself?)");
            return nullptr;
        }
        TemplateRef t;
        try {
            t = lib_.GetTemplate(tpl.get<std::string>());
        } catch (const ContentError& e) {
            AddError(file, path, "$template", e.what());
            return nullptr;
        }
        const auto* dt = dynamic_cast<const DataTemplate*>(t.get());
        // The nested call queues pointers into this document, so this build keeps its own share of
        // it.
        docs_.push_back(dt->doc());
        // The template's root gets a new scope, its own file name and an empty path, so errors
        // inside the template are reported against the template's file. The sparse length falls
        // back to 0, and depth grows only here, not for children.
        go = Object(dt->object(), parent, NewScope(), dt->file(), "", 0, depth + 1);
        if (!go) return nullptr;
        // Without a name of its own the instance keeps the name from the template, even when it
        // has an id.
        if (node.contains("name") && node["name"].is_string()) go->name(name);
    } else {
        go = Create(name, parent);
    }

    if (!id.empty()) {
        // The first object keeps a duplicated id. The second is built all the same, so its
        // contents are checked, but references won't reach it.
        if (scope.ids.count(id)) {
            AddError(file, path, "id", "duplicate id '" + id + "' (first used at " + scope.paths[id] + ")");
        } else {
            scope.ids[id] = go;
            scope.paths[id] = path;
            if (scope.mirror) {
                // Objects outside the level can then use the prefixed id. It works from scene
                // objects too, although they are built before the levels, because references are
                // resolved in Finish.
                scope.mirror->ids[scope.prefix + id] = go;
                scope.mirror->paths[scope.prefix + id] = path;
            }
        }
    }

    Context ctx(*this, file, path, scope, go, sparse);
    // For an instance, the keys from here to "rect" replace what the template gave its root, since
    // the nested call has already applied the template's values.
    if (node.contains("tag")) {
        PlaceGuard place(ctx, "tag");
        std::string tag;
        if (codec::Codec<std::string>::Read(node["tag"], tag, ctx)) go->tag(tag);
    }
    if (node.contains("layer")) {
        PlaceGuard place(ctx, "layer");
        int layer = 0;
        if (codec::Codec<int>::Read(node["layer"], layer, ctx)) {
            if (layer < 0 || layer > 31)
                ctx.Fail("a layer is 0..31, got " + std::to_string(layer));
            else
                go->layer(layer);
        }
    }
    if (node.contains("active")) {
        PlaceGuard place(ctx, "active");
        bool active = true;
        if (codec::Codec<bool>::Read(node["active"], active, ctx)) go->SetActive(active);
    }
    // "t" and "rect" hold only numbers and no references, so they are read at once and not queued.
    if (node.contains("t")) Transform(node["t"], *go, ctx);
    if (node.contains("rect")) Rect(node["rect"], *go, ctx);

    // An instance ends here: "c" and "children" on it have already been reported as unknown keys,
    // and the template supplied its contents.
    if (instance) {
        if (node.contains("set")) sets_.push_back({file, path, go, &node["set"], &scope, sparse});
        return go;
    }

    if (node.contains("c")) {
        const Json& list = node["c"];
        if (!list.is_array()) {
            AddError(file, path, "c", "expected a list of components, got " + JsonKind(list));
        } else {
            const auto& registry = ComponentRegistry::Global();
            for (size_t i = 0; i < list.size(); ++i) {
                const Json& c = list[i];
                const std::string where = codec::IndexPlace(i, "c[");
                // A bad entry skips only that component. Its index is part of the error's place,
                // and the remaining entries are still built.
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    AddError(file, path, where,
                             "expected a component {\"type\": \"Class\", ...}, got " + JsonKind(c));
                    continue;
                }
                const std::string type = c["type"].get<std::string>();
                const ComponentTypeInfo* info = registry.Find(type);
                if (!info) {
                    AddError(file, path, where, "unknown component '" + type + "'");
                    continue;
                }
                if (!info->factory) {
                    AddError(file, path, where, "component class '" + type + "' is abstract");
                    continue;
                }
                // Rect has already added a RectTransform to this object, so the entry would add a
                // second one.
                if (type == "RectTransform" && node.contains("rect")) {
                    AddError(file, path, where, "RectTransform is given both as \"rect\" and as a component");
                    continue;
                }
                // The component keeps the values from its factory until ApplyFields runs. Entries
                // are queued in document order, an object's components before those of its
                // children, and Finish reads them in that same order.
                Component* component = go->AddComponent(info->factory());
                pending_.push_back({file, path, go, component, info, &c, &scope, sparse});
            }
        }
    }
    if (node.contains("children")) {
        const Json& children = node["children"];
        if (!children.is_array()) {
            AddError(file, path, "children", "expected a list of objects, got " + JsonKind(children));
        } else {
            for (const Json& child : children) Object(child, go, scope, file, path, sparse, depth);
        }
    }
    return go;
}

// Starts at depth 1, because the template itself counts as the first level of nesting. parent may
// be null, as in CheckTemplate.
GameObject* ContentBuild::TemplateTree(const DataTemplate& t, GameObject* parent) {
    docs_.push_back(t.doc());
    return Object(t.object(), parent, NewScope(), t.file(), "", 0, 1);
}

// ---------------------------------------------------------------- scenes and levels

namespace {
// Reports unknown top-level keys. doc must be an object, since asking an iterator for its key
// throws on other kinds; both callers test that first.
bool CheckKeys(const Json& doc, const std::set<std::string>& keys, const std::string& file, ContentBuild& b) {
    bool ok = true;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!keys.count(it.key())) {
            b.AddError(file, "", it.key(), "unknown key '" + it.key() + "'");
            ok = false;
        }
    return ok;
}

// Pads to two digits and lets longer numbers grow: 3 gives "Level_03" and 120 gives "Level_120".
std::string LevelName(long long number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Level_%02lld", number);
    return buf;
}
}  // namespace

// Builds the scene's own objects first and then its levels below one of them. An early return
// leaves its errors for Finish to throw, so Finish must follow in every case. doc must also stay
// alive until then, because the queued entries point into it.
void ContentBuild::Scene(const Json& doc, const std::string& file,
                         const std::vector<SceneRequirement>& required) {
    if (!doc.is_object()) {
        AddError(file, "", "", "a scene file holds an object, got " + JsonKind(doc));
        return;
    }
    sceneFile_ = file;
    // Keeps only the requirements for this scene's build index. A document without an integer
    // index is checked against none.
    if (doc.contains("buildIndex") && doc["buildIndex"].is_number_integer())
        for (const auto& r : required)
            if (r.buildIndex == doc["buildIndex"].get<long long>()) required_.push_back(r);
    CheckKeys(doc, kSceneKeys, file, *this);
    if (!doc.contains("format") || doc["format"] != "scene/1")
        AddError(file, "", "format", "expected \"scene/1\"");
    Scope& scene = NewScope();
    if (doc.contains("objects")) {
        const Json& objects = doc["objects"];
        if (!objects.is_array())
            AddError(file, "", "objects", "expected a list of objects, got " + JsonKind(objects));
        else
            for (const Json& o : objects) Object(o, nullptr, scene, file, "", 0, 0);
    }

    if (!doc.contains("levels")) {
        for (const char* k : {"levelsParent", "levelMode", "levelsList"})
            if (doc.contains(k)) AddError(file, "", k, "only meaningful with \"levels\"");
        return;
    }
    const Json& levels = doc["levels"];
    // All entries must be strings before the first level is read, as get<std::string> on another
    // kind would throw a JSON exception and not a ContentError.
    if (!levels.is_array() ||
        !std::all_of(levels.begin(), levels.end(), [](const Json& l) { return l.is_string(); })) {
        AddError(file, "", "levels", "expected a list of level files, got " + JsonKind(levels));
        return;
    }
    GameObject* parent = nullptr;
    // This lookup has to come after the objects above, because their ids enter the scope while
    // they are built.
    if (!doc.contains("levelsParent") || !doc["levelsParent"].is_string()) {
        AddError(file, "", "levelsParent", "a scene with levels names the object that holds them");
    } else if (!(parent = scene.Find(doc["levelsParent"].get<std::string>()))) {
        AddError(file, "", "levelsParent",
                 "no object with id '" + doc["levelsParent"].get<std::string>() + "'");
    }
    std::string mode;
    if (!doc.contains("levelMode") || !doc["levelMode"].is_string())
        AddError(file, "", "levelMode", "a scene with levels names their mode");
    else
        mode = doc["levelMode"].get<std::string>();
    // Without a parent no level file is opened, so errors inside the levels appear only once this
    // one is corrected. A missing mode does not stop the load, but each level that gives a
    // non-empty mode then reports a mismatch as well.
    if (!parent) return;

    std::vector<GameObject*> roots;
    levels_ = levels.size();
    for (size_t i = 0; i < levels.size(); ++i)
        Level(levels[i].get<std::string>(), i, levels.size(), parent, mode, scene, roots);
    // Queued even when some levels failed. Finish fills the list after the fields are read, so the
    // level roots follow whatever the field's own JSON put there.
    if (doc.contains("levelsList")) lists_.push_back({file, &doc["levelsList"], roots, &scene});
}

// Reads one level file and builds it under an inactive root of its own. Only an unreadable file or
// one that is not an object stops early; other errors are recorded and the contents are still
// built. One bad level does not keep the next from being checked.
void ContentBuild::Level(const std::string& levelFile, size_t index, size_t count, GameObject* parent,
                         const std::string& mode, Scope& scene, std::vector<GameObject*>& roots) {
    std::shared_ptr<const Json> doc;
    try {
        doc = std::make_shared<const Json>(lib_.ReadJson(levelFile));
    } catch (const ContentError& e) {
        AddErrors(e.errors());
        return;
    }
    // The queued entries point into this document after this method has returned.
    docs_.push_back(doc);
    const Json& d = *doc;
    if (!d.is_object()) {
        AddError(levelFile, "", "", "a level file holds an object, got " + JsonKind(d));
        return;
    }
    CheckKeys(d, kLevelKeys, levelFile, *this);
    if (!d.contains("format") || d["format"] != "level/1")
        AddError(levelFile, "", "format", "expected \"level/1\"");
    std::string id;
    if (d.contains("id") && d["id"].is_string() && ValidId(d["id"].get<std::string>()))
        id = d["id"].get<std::string>();
    else
        AddError(levelFile, "", "id", "a level has an id (text without spaces or any of / # . : @ $)");
    if (!d.contains("mode") || !d["mode"].is_string())
        AddError(levelFile, "", "mode", "expected the level's mode");
    else if (d["mode"].get<std::string>() != mode)
        AddError(levelFile, "", "mode",
                 "the level is for " + d["mode"].get<std::string>() + ", the scene's levels are " + mode);
    // Levels count from 1: the first listed file must have number 1, and its root is named
    // "Level_01". The root's name and the report use the position in the list, not the number in
    // the file.
    long long number = static_cast<long long>(index + 1);
    if (!d.contains("number") || !d["number"].is_number_integer())
        AddError(levelFile, "", "number", "expected the level's number");
    else if (d["number"].get<long long>() != number)
        AddError(levelFile, "", "number",
                 "the level is listed at position " + std::to_string(number) + " but its number is " +
                     d["number"].dump());
    if (d.contains("title") && !d["title"].is_string()) AddError(levelFile, "", "title", "expected a string");

    GameObject* root = Create(LevelName(number), parent);
    // The whole level stays inactive until something turns its root on. As CheckRequired passes
    // over inactive objects, a component inside a level does not meet a scene requirement.
    root->SetActive(false);
    roots.push_back(root);
    // Must be added together with the root below, because CheckScene pairs the two lists by index.
    // The last value is the summary, which CheckScene fills in when it has an inspector.
    builtLevels_.push_back(
        {levelFile, id, mode,
         d.contains("title") && d["title"].is_string() ? d["title"].get<std::string>() : "",
         static_cast<int>(number), ""});
    levelRoots_.emplace_back(root);
    // Makes the root reachable from the scene and from the other levels under the level's id,
    // which must therefore differ from the ids already in the scene.
    if (!id.empty()) {
        if (scene.ids.count(id)) {
            AddError(levelFile, "", "id",
                     "duplicate id '" + id + "' (first used at " + scene.paths[id] + ")");
        } else {
            scene.ids[id] = root;
            scene.paths[id] = levelFile;
        }
    }
    // Lookups in this scope fall back to the scene, and ids added to it are copied into the scene
    // with the prefix. Both pointers stay good because scopes_ doesn't move its elements.
    Scope& level = NewScope();
    level.fallback = &scene;
    level.mirror = &scene;
    level.prefix = id + ":";
    // Entered by hand, as the root is not built through Object. The level's objects can refer to
    // it by the level's id, and none of them can take that id for itself.
    level.ids[id] = root;

    const auto& registry = ComponentRegistry::Global();
    if (d.contains("controller")) {
        const Json& controller = d["controller"];
        if (!controller.is_object()) {
            AddError(levelFile, "", "controller",
                     "expected an object of LevelController fields, got " + JsonKind(controller));
        } else if (const ComponentTypeInfo* info = registry.Find("LevelController"); info && info->factory) {
            Component* c = root->AddComponent(info->factory());
            // The "controller" object is itself the field list and needs no "type". The level
            // count goes along as the sparse length.
            pending_.push_back({levelFile, root->name(), root, c, info, &controller, &level, count});
        } else if (!controller.empty()) {
            AddError(levelFile, "", "controller", "unknown component 'LevelController'");
        }
    }
    if (d.contains("objects")) {
        const Json& objects = d["objects"];
        if (!objects.is_array())
            AddError(levelFile, "", "objects", "expected a list of objects, got " + JsonKind(objects));
        else
            for (const Json& o : objects) Object(o, root, level, levelFile, "", count, 0);
    }
}

// ---------------------------------------------------------------- fields

void ContentBuild::ApplyFields(const Pending& p) {
    const auto& registry = ComponentRegistry::Global();
    Context ctx(*this, p.file, p.path, *p.scope, p.go, p.sparse);
    // This pass only looks for unknown names. The loop below walks the registered fields, so it
    // would pass over a misspelt key in silence.
    for (auto it = p.node->begin(); it != p.node->end(); ++it) {
        if (it.key() == "type" || it.key() == "_note") continue;
        if (!registry.FindField(*p.type, it.key()).second)
            AddError(p.file, p.path, p.type->name + "." + it.key(),
                     "unknown field '" + it.key() + "' of " + p.type->name);
    }
    // Registration order, so that a class can order dependent fields (a slider's range before its value).
    for (auto [owner, field] : registry.Fields(*p.type)) {
        auto it = p.node->find(field->name);
        // A field missing from the JSON keeps the value it had from the factory.
        if (it == p.node->end()) continue;
        PlaceGuard place(ctx, p.type->name + "." + field->name);
        // owner is the type the registry gave with the field, which need not be p.type itself, so
        // the component is cast through owner before the field is read.
        field->Read(owner->cast(p.component), *it, ctx);
    }
}

// Applies one instance's "Class.field" overrides. Each key is handled on its own, so a bad one is
// reported and the others still take effect.
void ContentBuild::ApplySet(const PendingSet& s) {
    const auto& registry = ComponentRegistry::Global();
    if (!s.set->is_object()) {
        AddError(s.file, s.path, "set",
                 "expected an object {\"Class.field\": value}, got " + JsonKind(*s.set));
        return;
    }
    for (auto it = s.set->begin(); it != s.set->end(); ++it) {
        const std::string& key = it.key();
        // The first dot splits, so "Slider.value" means the field "value" of the class "Slider". A
        // key without a dot leaves info null and is reported just below.
        const size_t dot = key.find('.');
        const std::string className = key.substr(0, dot);
        const ComponentTypeInfo* info = dot == std::string::npos ? nullptr : registry.Find(className);
        if (!info) {
            AddError(s.file, s.path, "set." + key, "expected \"Class.field\" with a known class");
            continue;
        }
        Component* target = nullptr;
        std::vector<GameObject*> stack{s.root};
        // Searches breadth first, taking from the front and adding children at the back. The match
        // nearest to the instance's root wins, then the earlier child, and only that one component
        // is changed.
        while (!stack.empty() && !target) {
            GameObject* g = stack.front();
            stack.erase(stack.begin());
            target = registry.FindComponent(*g, className);
            for (int i = 0; i < g->transform().childCount(); ++i)
                stack.push_back(&g->transform().GetChild(i)->gameObject());
        }
        if (!target) {
            AddError(s.file, s.path, "set." + key, "the template instance has no " + className);
            continue;
        }
        // The field is looked up on the component's actual type, which may differ from the class
        // named in the key. The named class is used when the actual type is not registered.
        const ComponentTypeInfo* actual = registry.TypeOfComponent(*target);
        auto [owner, field] = registry.FindField(actual ? *actual : *info, key.substr(dot + 1));
        if (!field) {
            AddError(s.file, s.path, "set." + key,
                     "unknown field '" + key.substr(dot + 1) + "' of " + className);
            continue;
        }
        // self() is the object that holds the component, which may lie deep in the instance, but
        // ids are still looked up in the scope around the instance.
        Context ctx(*this, s.file, s.path, *s.scope, &target->gameObject(), s.sparse);
        PlaceGuard place(ctx, "set." + key);
        field->Read(owner->cast(target), *it, ctx);
    }
}

// Appends the level roots to a list field of a scene component. "@Menu#LevelMenu.levels" stands
// for the object "Menu", its component "LevelMenu" and the field "levels".
void ContentBuild::ApplyList(const PendingList& l) {
    const auto& registry = ComponentRegistry::Global();
    const Json& ref = *l.ref;
    const std::string text = ref.is_string() ? ref.get<std::string>() : std::string();
    // "#" is searched from the left and "." from the right, so the field is what follows the last
    // dot. A dot before the "#" does not count as the separator. In "@Menu#LevelMenu.levels" they
    // sit at 5 and 15, which gives the class a length of 15 - 5 - 1 = 9.
    const size_t hash = text.find('#');
    const size_t dot = text.rfind('.');
    if (text.size() < 2 || text[0] != '@' || hash == std::string::npos || dot == std::string::npos ||
        dot < hash) {
        AddError(l.file, "", "levelsList", "expected \"@Id#Class.field\", got " + JsonKind(ref));
        return;
    }
    std::string path;
    Context ctx(*this, l.file, path, *l.scope, nullptr, 0);
    PlaceGuard place(ctx, "levelsList");
    GameObject* go = ctx.ResolveObject(std::string_view(text).substr(1, hash - 1));
    if (!go) return;
    const std::string className = text.substr(hash + 1, dot - hash - 1);
    Component* c = registry.FindComponent(*go, className);
    if (!c) return ctx.Fail("'" + text.substr(1, hash - 1) + "' has no " + className);
    auto [owner, field] = registry.FindField(*registry.TypeOfComponent(*c), text.substr(dot + 1));
    if (!field) return ctx.Fail("unknown field '" + text.substr(dot + 1) + "' of " + className);
    // Stops at the first root the field refuses, so a field that is no object list gives one error
    // and not one for each level.
    for (GameObject* item : l.items)
        if (!field->Append(owner->cast(c), item)) return ctx.Fail(text + " is not a list of objects");
}

// Walks the built trees once for each requirement and reports those that nothing meets. It has to
// follow the field reading, since fields may change whether a component is enabled.
void ContentBuild::CheckRequired() {
    for (const SceneRequirement& r : required_) {
        // Null for a class the registry doesn't know. The walk is then skipped and the component
        // is reported as missing.
        const ComponentTypeInfo* type = ComponentRegistry::Global().Find(r.component);
        // Only what will run counts: an enabled component on an object active with all its parents.
        bool found = false;
        std::vector<GameObject*> stack;
        for (const auto& top : tops_)
            if (GameObject* go = top.get()) stack.push_back(go);
        while (type && !stack.empty() && !found) {
            GameObject* go = stack.back();
            stack.pop_back();
            // Leaves out the object and everything under it. Testing activeSelf is enough, because
            // the walk reaches an object only through active parents.
            if (!go->activeSelf()) continue;
            for (Component* c : go->GetComponents<Component>())
                if (c->enabled() && type->cast(c)) found = true;
            for (int i = 0; i < go->transform().childCount(); ++i)
                stack.push_back(&go->transform().GetChild(i)->gameObject());
        }
        if (!found)
            AddError(sceneFile_, "", "",
                     "the scene has no enabled " + r.component + " on an active object: " + r.reason);
    }
}

void ContentBuild::Finish() {
    // Nothing may be added to pending_ while this loop runs, as that could invalidate the
    // iterator. Resolving a "tpl:" reference here only parses the template and builds no objects.
    for (const auto& p : pending_) ApplyFields(p);
    // Overrides come after all fields, so they replace the template's values. When templates nest,
    // the inner instance queued its overrides first, so those of the outer instance are applied
    // last and win.
    for (const auto& s : sets_) ApplySet(s);
    for (const auto& l : lists_) ApplyList(l);
    CheckRequired();
    if (errors_.empty()) return;
    // Nothing half-built may wake: hide and destroy every tree this load made before its batch ends.
    Discard();
    throw ContentError(std::move(errors_));
}

// Only the tops are destroyed, which relies on Destroy taking their children along. An object that
// is already gone gives null and is skipped.
void ContentBuild::Discard() {
    for (auto& top : tops_)
        if (GameObject* go = top.get()) {
            go->SetActive(false);
            engine_.Destroy(go);
        }
}

// ---------------------------------------------------------------- library

ContentLibrary::ContentLibrary(Engine& engine, std::string contentDir)
    : engine_(engine), dir_(std::move(contentDir)) {}
ContentLibrary::~ContentLibrary() = default;

// Returns the engine's library and creates it on the first call. Later calls ignore contentDir and
// do not read the assets again.
ContentLibrary& ContentLibrary::Install(Engine& engine, const std::string& contentDir) {
    if (auto* lib = engine.Service<ContentLibrary>()) return *lib;
    auto* lib = engine.AddService<ContentLibrary>(engine, contentDir);
    // The service is added before the assets are read, so it stays in the engine even when this
    // throws. ValidateContent depends on that.
    lib->LoadAssets();
    return *lib;
}

ContentLibrary* ContentLibrary::Of(Engine& engine) {
    return engine.Service<ContentLibrary>();
}

// A substitute replaces the name first, and the result is then placed under dir_ unless it starts
// with "/". Substitution is done once, so a substitute is not itself looked up again.
std::string ContentLibrary::PathOf(const std::string& name) const {
    const auto sub = substitutes_.find(name);
    const std::string& file = sub == substitutes_.end() ? name : sub->second;
    if (!file.empty() && file[0] == '/') return file;
    return dir_ + "/" + file;
}

// Errors name the file as the caller gave it, not the path that PathOf made from it.
Json ContentLibrary::ReadJson(const std::string& file) const {
    std::ifstream in(PathOf(file), std::ios::binary);
    if (!in) throw ContentError({{file, "", "", "cannot read the file"}});
    std::stringstream text;
    // An empty file leaves the text empty, and parsing then reports it as invalid JSON.
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // The library's messages begin with a tag such as "[json.exception.parse_error.101] ",
        // which is cut off when present.
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw ContentError({{file, "", "", "invalid JSON: " + what}});
    }
}

// Fills the engine's AssetLibrary from the manifest. A content folder without a manifest is
// accepted. Errors are gathered and thrown at the end, by which time the assets that were read are
// already stored.
void ContentLibrary::LoadAssets() {
    const std::string file = "assets.json";
    if (!fs::exists(PathOf(file))) return;
    const Json doc = ReadJson(file);
    std::vector<LoadError> errors;
    auto fail = [&](const std::string& place, const std::string& message) {
        errors.push_back({file, "", place, message});
    };
    // Thrown at once, since the loops below need keys and names.
    if (!doc.is_object()) throw ContentError({{file, "", "", "the asset manifest holds an object"}});
    if (!doc.contains("format") || doc["format"] != "assets/1") fail("format", "expected \"assets/1\"");
    AssetLibrary& assets = AssetLibrary::Of(engine_);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& kind = it.key();
        if (kind == "format" || kind == "_note") continue;
        if (kind != "clips" && kind != "sprites" && kind != "animators" && kind != "meshes" &&
            kind != "materials") {
            fail(kind, "unknown asset kind (clips, sprites, animators, meshes, materials)");
            continue;
        }
        if (!it->is_object()) {
            fail(kind, "expected an object of assets by name");
            continue;
        }
        for (auto a = it->begin(); a != it->end(); ++a) {
            const std::string& name = a.key();
            const Json& v = *a;
            const std::string place = kind + "." + name;
            if (!v.is_object()) {
                fail(place, "expected an object");
                continue;
            }
            // Reports the keys of this asset that are not listed. It holds v and place by
            // reference, so it is usable only within this pass of the loop.
            auto only = [&](std::initializer_list<const char*> keys) {
                for (auto k = v.begin(); k != v.end(); ++k)
                    if (k.key() != "_note" &&
                        std::none_of(keys.begin(), keys.end(), [&](const char* x) { return k.key() == x; }))
                        fail(place + "." + k.key(), "unknown key");
            };
            if (kind == "clips") {
                only({"length"});
                float length = 0;
                // The tests run left to right, so the value is read only if the key exists. A
                // length of 0 is accepted and a negative one is not.
                if (!v.contains("length") || !codec::ToFloat(v["length"], length) || length < 0)
                    fail(place + ".length", "expected the clip's length in seconds");
                else
                    assets.clips[name] = AudioClip::Create(name, length);
            } else if (kind == "sprites") {
                only({"size"});
                // The size may be left out and is then 0 by 0. After a wrong size the sprite is
                // still stored, but the recorded error makes the whole call throw.
                Vector2 size{0, 0};
                if (v.contains("size")) {
                    const Json& s = v["size"];
                    if (!s.is_array() || s.size() != 2 || !codec::ToFloat(s[0], size.x) ||
                        !codec::ToFloat(s[1], size.y))
                        fail(place + ".size", "expected [width, height]");
                }
                assets.sprites[name] = Sprite::Create(name, size);
            } else if (kind == "animators") {
                only({"parameters", "states"});
                auto controller = std::make_shared<AnimatorController>();
                controller->name = name;
                if (v.contains("parameters")) {
                    if (!v["parameters"].is_object())
                        fail(place + ".parameters",
                             "expected {\"name\": \"bool\"|\"int\"|\"float\"|\"trigger\"}");
                    else
                        for (auto p = v["parameters"].begin(); p != v["parameters"].end(); ++p) {
                            const std::string t = p->is_string() ? p->get<std::string>() : "";
                            AnimatorParameterType type;
                            if (t == "bool")
                                type = AnimatorParameterType::Bool;
                            else if (t == "int")
                                type = AnimatorParameterType::Int;
                            else if (t == "float")
                                type = AnimatorParameterType::Float;
                            else if (t == "trigger")
                                type = AnimatorParameterType::Trigger;
                            else {
                                fail(place + ".parameters." + p.key(),
                                     "expected \"bool\", \"int\", \"float\" or \"trigger\"");
                                // Must skip the push below, because type has no value on this
                                // path.
                                continue;
                            }
                            controller->parameters.push_back({p.key(), type});
                        }
                }
                if (v.contains("states")) {
                    const Json& s = v["states"];
                    if (s.is_array() &&
                        std::all_of(s.begin(), s.end(), [](const Json& x) { return x.is_string(); }))
                        for (const Json& x : s) controller->states.push_back(x.get<std::string>());
                    else
                        fail(place + ".states", "expected a list of state names");
                }
                assets.controllers[name] = controller;
            } else if (kind == "meshes") {
                only({"kind"});
                auto mesh = std::make_shared<Mesh>(Mesh{name, name});
                if (v.contains("kind")) {
                    if (v["kind"].is_string())
                        mesh->kind = v["kind"].get<std::string>();
                    else
                        fail(place + ".kind", "expected a string");
                }
                assets.meshes[name] = mesh;
            } else {
                // Only materials can get here, as other kinds were refused before the loop. They
                // take no keys apart from "_note".
                only({});
                assets.materials[name] = std::make_shared<Material>(Material{name});
            }
        }
    }
    if (!errors.empty()) throw ContentError(std::move(errors));
}

// The strict form: one bad scene file makes the whole listing fail. The overload with an error
// list returns the readable scenes as well.
std::vector<ContentLibrary::SceneInfo> ContentLibrary::Scenes() const {
    std::vector<LoadError> errors;
    std::vector<SceneInfo> scenes = Scenes(errors);
    if (!errors.empty()) throw ContentError(std::move(errors));
    return scenes;
}

// Reads the header of each .json file directly in the scenes folder and returns the scenes by
// build index. Files with a bad header are reported and left out. Scenes that share an index or a
// name are reported but stay in the list.
std::vector<ContentLibrary::SceneInfo> ContentLibrary::Scenes(std::vector<LoadError>& errors) const {
    std::vector<SceneInfo> scenes;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(PathOf("scenes"), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back("scenes/" + entry.path().filename().string());
    // A scenes folder that is missing or can't be opened is an error, while a missing templates
    // folder is not.
    if (ec) {
        errors.push_back({"scenes", "", "", "cannot list the scene folder: " + ec.message()});
        return scenes;
    }
    // Directory order is not specified. Sorting fixes which of two clashing files the message
    // blames: the later one by name.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Json doc;
        try {
            doc = ReadJson(file);
        } catch (const ContentError& e) {
            errors.insert(errors.end(), e.errors().begin(), e.errors().end());
            continue;
        }
        // The range 0 to 1000 is tested as long long, before the value is narrowed to int for
        // SceneInfo.
        if (!doc.is_object() || !doc.contains("name") || !doc["name"].is_string() ||
            !doc.contains("buildIndex") || !doc["buildIndex"].is_number_integer() ||
            doc["buildIndex"].get<long long>() < 0 || doc["buildIndex"].get<long long>() > 1000) {
            errors.push_back({file, "", "", "a scene file has a \"name\" and a \"buildIndex\" (0 or more)"});
            continue;
        }
        SceneInfo info{file, doc["name"].get<std::string>(),
                       static_cast<int>(doc["buildIndex"].get<long long>())};
        for (const auto& other : scenes) {
            if (other.buildIndex == info.buildIndex)
                errors.push_back(
                    {file, "", "buildIndex",
                     "build index " + std::to_string(info.buildIndex) + " is also " + other.file + "'s"});
            if (other.name == info.name)
                errors.push_back(
                    {file, "", "name", "scene name '" + info.name + "' is also " + other.file + "'s"});
        }
        scenes.push_back(info);
    }
    std::sort(scenes.begin(), scenes.end(),
              [](const SceneInfo& a, const SceneInfo& b) { return a.buildIndex < b.buildIndex; });
    return scenes;
}

// Maps template names to files, once for each library, so files added later are not seen. Errors
// stay in indexErrors_ because the work is not repeated and later callers still need them.
// GetTemplate parses the file again when the template is first used.
void ContentLibrary::IndexTemplates() {
    if (templatesIndexed_) return;
    templatesIndexed_ = true;
    std::vector<LoadError>& errors = indexErrors_;
    std::vector<std::string> files;
    std::error_code ec;
    // Only the folder is resolved here. The stored names stay relative with forward slashes, like
    // "templates/ui/button.json", because ReadJson passes them through PathOf itself.
    const fs::path root = PathOf("templates");
    if (fs::exists(root, ec)) {
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json")
                files.push_back("templates/" + fs::relative(it->path(), root).generic_string());
    }
    // With the files sorted, the first by name keeps a template name that two files share, and the
    // later one is reported.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Json doc;
        try {
            doc = ReadJson(file);
        } catch (const ContentError& e) {
            errors.insert(errors.end(), e.errors().begin(), e.errors().end());
            continue;
        }
        if (!doc.is_object() || !doc.contains("name") || !doc["name"].is_string()) {
            errors.push_back({file, "", "name", "a template file has a \"name\""});
            continue;
        }
        const std::string name = doc["name"].get<std::string>();
        if (templateFiles_.count(name))
            errors.push_back(
                {file, "", "name", "template name '" + name + "' is also " + templateFiles_[name] + "'s"});
        else
            templateFiles_[name] = file;
    }
}

std::vector<std::string> ContentLibrary::TemplateNames() {
    std::vector<LoadError> errors;
    std::vector<std::string> names = TemplateNames(errors);
    if (!errors.empty()) throw ContentError(std::move(errors));
    return names;
}

std::vector<std::string> ContentLibrary::TemplateNames(std::vector<LoadError>& errors) {
    IndexTemplates();
    // Copied and not moved, because GetTemplate and later calls report the same errors again.
    errors.insert(errors.end(), indexErrors_.begin(), indexErrors_.end());
    std::vector<std::string> names;
    for (const auto& [name, file] : templateFiles_) names.push_back(name);
    return names;
}

// Returns the cached template or reads, checks and caches it. Only the outer keys are checked
// here; the object inside is checked when it is built. A failed read is not cached, so the next
// request tries the file again.
TemplateRef ContentLibrary::GetTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    IndexTemplates();
    auto f = templateFiles_.find(name);
    if (f == templateFiles_.end()) {
        // It may be one of the files that could not be read.
        std::vector<LoadError> errors{{"templates", "", "", "no template named '" + name + "'"}};
        errors.insert(errors.end(), indexErrors_.begin(), indexErrors_.end());
        throw ContentError(std::move(errors));
    }
    const std::string& file = f->second;
    auto doc = std::make_shared<const Json>(ReadJson(file));
    std::vector<LoadError> errors;
    for (auto it = doc->begin(); it != doc->end(); ++it)
        if (!kTemplateKeys.count(it.key()))
            errors.push_back({file, "", it.key(), "unknown key '" + it.key() + "'"});
    if (!doc->contains("format") || (*doc)["format"] != "template/1")
        errors.push_back({file, "", "format", "expected \"template/1\""});
    if (!doc->contains("object") || !(*doc)["object"].is_object())
        errors.push_back({file, "", "object", "a template holds one object"});
    if (!errors.empty()) throw ContentError(std::move(errors));
    auto t = std::make_shared<DataTemplate>(*this, name, file, doc);
    templates_[name] = t;
    return t;
}

// Builds an already parsed scene into the engine; label only names it in error messages. The batch
// must open before the first object is made and close after Finish, so that nothing wakes with
// unread fields or in a load that failed.
void ContentLibrary::BuildSceneDocument(const Json& doc, const std::string& label) {
    BatchScope batch(engine_);
    ContentBuild build(*this);
    build.Scene(doc, label, required_);
    build.Finish();
    batch.Close();
}

void ContentLibrary::BuildScene(const std::string& file) {
    // The temporary document lives until the call returns, which covers Finish and the queued
    // pointers into it.
    BuildSceneDocument(ReadJson(file), file);
}

// Builds the scene for real, lets the inspector look at each level, and then destroys it all. When
// the scene has errors Finish throws, so no level reports are added. The result is the number of
// levels the scene lists.
size_t ContentLibrary::CheckScene(const std::string& file, const LevelInspector& inspect,
                                  std::vector<LevelReport>* reports) {
    const Json doc = ReadJson(file);
    BatchScope batch(engine_);
    ContentBuild build(*this);
    build.Scene(doc, file, required_);
    build.Finish();
    if (reports)
        for (size_t i = 0; i < build.builtLevels().size(); ++i) {
            LevelReport r = build.builtLevels()[i];
            // The inspector must run before Discard, while the level exists. It gets the root
            // still inactive and with all its fields read.
            if (GameObject* root = build.levelRoot(i); root && inspect) r.summary = inspect(*root);
            reports->push_back(std::move(r));
        }
    // Has to come before the batch closes, or the checked objects would wake.
    build.Discard();
    batch.Close();
    return build.levels();
}

// Builds the template once without a parent and destroys it again. This finds errors inside the
// object that GetTemplate does not look for.
void ContentLibrary::CheckTemplate(const std::string& name) {
    auto t = std::dynamic_pointer_cast<const DataTemplate>(GetTemplate(name));
    BatchScope batch(engine_);
    ContentBuild build(*this);
    build.TemplateTree(*t, nullptr);
    build.Finish();
    build.Discard();
    batch.Close();
}

// Checks a whole content folder in an engine of its own, so no running game is touched. Content
// errors go into the report and are not thrown.
ContentReport ValidateContent(const std::string& contentDir, std::vector<SceneRequirement> required,
                              const LevelInspector& inspect) {
    ContentReport report;
    auto add = [&](const ContentError& e) {
        report.errors.insert(report.errors.end(), e.errors().begin(), e.errors().end());
    };
    Engine engine;
    ContentLibrary* lib = nullptr;
    try {
        lib = &ContentLibrary::Install(engine, contentDir);
    } catch (const ContentError& e) {
        add(e);
        // The service was registered before its assets failed to load, so it can still be used to
        // check scenes and templates.
        lib = engine.Service<ContentLibrary>();
    }
    // Must come before the first CheckScene, which hands the stored requirements to the build.
    lib->Require(std::move(required));
    // A file that cannot be read is reported and the others are still checked.
    for (const auto& scene : lib->Scenes(report.errors)) {
        // Counts each scene whose header could be read, including those that then fail. Levels are
        // added only when their scene passes, because CheckScene throws otherwise.
        ++report.scenes;
        try {
            report.levels += lib->CheckScene(scene.file, inspect, &report.levelReports);
        } catch (const ContentError& e) {
            add(e);
        }
    }
    for (const auto& name : lib->TemplateNames(report.errors)) {
        ++report.templates;
        try {
            lib->CheckTemplate(name);
        } catch (const ContentError& e) {
            add(e);
        }
    }
    return report;
}

// Makes each scene loadable by index and name. Scene headers are read now, but objects are built
// when the callback runs, so errors inside a scene appear only then. An error in the assets or in
// any header throws before the first scene is registered.
void RegisterScenes(Engine& engine, const std::string& contentDir, std::vector<SceneRequirement> required) {
    ContentLibrary& lib = ContentLibrary::Install(engine, contentDir);
    lib.Require(std::move(required));
    for (const auto& scene : lib.Scenes()) {
        const std::string file = scene.file;
        // The callback outlives this loop, so it keeps its own copy of the file name and a pointer
        // to the library. The library must still exist whenever a scene is loaded.
        ContentLibrary* library = &lib;
        engine.scenes().Register(scene.buildIndex, scene.name,
                                 [library, file](Engine&) { library->BuildScene(file); });
    }
}

}  // namespace engine
