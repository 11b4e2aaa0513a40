/*
 * Reads the content's JSON files into a list of scenes with their levels and clickable names, then
 * answers lookups and prints from that list. Templates are loaded first, because finding the
 * buttons of a scene or level means looking inside the templates its objects use. Read gathers
 * load errors from several files and throws them together, so a caller gets either a full catalog
 * or an exception. The finder returns sorted names, and the button lookup depends on that order.
 */
#include "app/catalog.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/engine.h"
#include "engine/scenedata/loader.h"

namespace {

using Json = nlohmann::json;

// Collects the names of objects with a Button or Toggle, through children and template instances.
class ButtonFinder {
  public:
    explicit ButtonFinder(std::map<std::string, Json> templates) : templates_(std::move(templates)) {}

    // The set drops repeated names and yields them in ascending order, which the binary search in
    // HasButton needs.
    std::vector<std::string> In(const Json& objects) {
        std::set<std::string> names;
        Walk(objects, names, 0);
        return {names.begin(), names.end()};
    }

  private:
    void Walk(const Json& objects, std::set<std::string>& names, int depth) {
        // The depth limit ends the recursion when a template contains itself through its children.
        // Anything nested deeper than 64 levels is left out without an error.
        if (!objects.is_array() || depth > 64) return;
        for (const Json& o : objects) Object(o, names, depth);
    }

    void Object(const Json& o, std::set<std::string>& names, int depth) {
        if (!o.is_object()) return;
        // A string "name" wins over a string "id". The contains() tests come first because
        // operator[] on a const Json must not be given a missing key.
        std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                           : o.contains("id") && o["id"].is_string()   ? o["id"].get<std::string>()
                                                                       : std::string();
        // For an instance, the components and children come from the template, while the name is
        // the instance's own if it has one. An instance named "Play" of a template "Box" with a
        // Button is listed as "Play"; an instance with neither name nor id is listed under the
        // name in the template's object. An unknown template adds nothing and raises no error.
        if (o.contains("$template") && o["$template"].is_string()) {
            auto t = templates_.find(o["$template"].get<std::string>());
            if (t == templates_.end()) return;
            if (name.empty() && t->second.contains("name") && t->second["name"].is_string())
                name = t->second["name"].get<std::string>();
            Clickable(t->second, name, names);
            if (t->second.contains("children")) Walk(t->second["children"], names, depth + 1);
            return;
        }
        Clickable(o, name, names);
        if (o.contains("children")) Walk(o["children"], names, depth + 1);
    }

    // Adds the name when the component array "c" holds a Button or a Toggle. Nameless objects are
    // skipped because clicks are looked up by name.
    static void Clickable(const Json& o, const std::string& name, std::set<std::string>& names) {
        if (name.empty() || !o.contains("c") || !o["c"].is_array()) return;
        for (const Json& c : o["c"])
            if (c.is_object() && c.contains("type") && (c["type"] == "Button" || c["type"] == "Toggle"))
                names.insert(name);
    }

    std::map<std::string, Json> templates_;
};

// Maps each template's name to its "object" part. A missing templates folder is not an error and
// gives an empty map.
std::map<std::string, Json> ReadTemplates(const engine::ContentLibrary& lib) {
    namespace fs = std::filesystem;
    std::map<std::string, Json> templates;
    std::vector<engine::LoadError> errors;
    const fs::path root = lib.PathOf("templates");
    std::error_code ec;
    if (!fs::exists(root, ec)) return templates;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        try {
            // The library is given a path below the content folder with forward slashes: a file
            // ui/box.json under the root is read as "templates/ui/box.json".
            const Json doc = lib.ReadJson("templates/" + fs::relative(it->path(), root).generic_string());
            // The key is the name inside the document, not the file name. Documents without a
            // string name or an object are passed over, and if two share a name, the one read
            // later replaces the other.
            if (doc.is_object() && doc.contains("name") && doc["name"].is_string() && doc.contains("object"))
                templates[doc["name"].get<std::string>()] = doc["object"];
        } catch (const engine::ContentError& e) {
            // Reading goes on after a bad file, so that one exception can name several of them.
            errors.insert(errors.end(), e.errors().begin(), e.errors().end());
        }
    }
    if (!errors.empty()) throw engine::ContentError(std::move(errors));
    return templates;
}

}  // namespace

std::string CommaList(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The scratch engine is there because the content library needs one to be constructed; no scene is
// loaded into it. Bad templates throw before any scene file is read.
Catalog Catalog::Read(const std::string& contentDir) {
    engine::Engine scratch;
    engine::ContentLibrary lib(scratch, contentDir);
    ButtonFinder buttons(ReadTemplates(lib));
    Catalog catalog;
    std::vector<engine::LoadError> errors;
    for (const auto& info : lib.Scenes()) {
        CatalogScene scene{info.buildIndex, info.name, info.file, {}, {}, {}};
        // The catch is outside the level loop: an unreadable level ends the reading of its scene,
        // and the next scene is still tried. The half-filled scene is added to the list below but
        // never reaches a caller, as the collected errors are thrown at the end.
        try {
            const Json doc = lib.ReadJson(info.file);
            if (doc.contains("objects")) scene.buttons = buttons.In(doc["objects"]);
            if (doc.contains("levelMode") && doc["levelMode"].is_string())
                scene.levelMode = doc["levelMode"].get<std::string>();
            if (doc.contains("levels") && doc["levels"].is_array()) {
                for (const Json& file : doc["levels"]) {
                    if (!file.is_string()) continue;
                    const Json level = lib.ReadJson(file.get<std::string>());
                    CatalogLevel entry;
                    // Levels are numbered from 1 by their place among the entries read. In ["a",
                    // 5, "b"] the 5 is skipped, so "b" is level 2. This leaves no gaps, which lets
                    // PrintOverview write the range as 1 to the level count.
                    entry.number = static_cast<int>(scene.levels.size()) + 1;
                    if (level.contains("title") && level["title"].is_string())
                        entry.title = level["title"].get<std::string>();
                    if (level.contains("objects")) entry.buttons = buttons.In(level["objects"]);
                    scene.levels.push_back(std::move(entry));
                }
            }
        } catch (const engine::ContentError& e) {
            errors.insert(errors.end(), e.errors().begin(), e.errors().end());
        }
        catalog.scenes_.push_back(std::move(scene));
    }
    if (!errors.empty()) throw engine::ContentError(std::move(errors));
    return catalog;
}

// Text that is an integer from start to end is taken as a build index, anything else as an exact
// name: "6" looks for index 6, "6b" for a scene of that name. The pointer leads into this
// catalog's own list, so it must not outlive the catalog.
const CatalogScene* Catalog::Find(const std::string& text) const {
    int index = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    const bool numeric = !text.empty() && ec == std::errc() && end == text.data() + text.size();
    for (const auto& s : scenes_)
        if (numeric ? s.buildIndex == index : s.name == text) return &s;
    return nullptr;
}

const CatalogScene* Catalog::SceneOfMode(const std::string& mode) const {
    // A scene that names the mode but lists no levels is passed over. The first match in list
    // order wins.
    for (const auto& s : scenes_)
        if (!s.levels.empty() && s.levelMode == mode) return &s;
    return nullptr;
}

// The name must match in full, including case. Scene and level lists are searched separately
// because a level's buttons are not repeated in its scene's list.
bool Catalog::HasButton(const std::string& name) const {
    auto in = [&](const std::vector<std::string>& v) { return std::binary_search(v.begin(), v.end(), name); };
    for (const auto& s : scenes_) {
        if (in(s.buttons)) return true;
        for (const auto& l : s.levels)
            if (in(l.buttons)) return true;
    }
    return false;
}

std::string Catalog::SceneList() const {
    std::vector<std::string> items;
    for (const auto& s : scenes_) items.push_back(std::to_string(s.buildIndex) + " " + s.name);
    return CommaList(items);
}

void Catalog::PrintOverview(std::ostream& out) const {
    out << "Scenes (build index, name):\n";
    for (const auto& s : scenes_) {
        out << std::setw(3) << s.buildIndex << "  " << s.name;
        if (!s.levels.empty()) out << "  (" << s.levelMode << ", levels 1-" << s.levels.size() << ")";
        out << '\n';
    }
    for (const auto& s : scenes_) {
        if (s.levels.empty()) continue;
        out << '\n' << s.levelMode << " levels (scene " << s.buildIndex << " \"" << s.name << "\"):\n";
        for (const auto& l : s.levels) out << std::setw(4) << l.number << "  " << l.title << '\n';
    }
    out << "\nThe clickable buttons of a scene: ironvale scenes N\n";
}

void Catalog::PrintScene(const CatalogScene& s, std::ostream& out) const {
    out << "Scene " << s.buildIndex << " \"" << s.name << "\" (" << s.file << ")\n";
    if (!s.levels.empty()) {
        out << s.levelMode << " levels:\n";
        for (const auto& l : s.levels) out << std::setw(4) << l.number << "  " << l.title << '\n';
    }
    out << "Clickable buttons:\n";
    for (const auto& b : s.buttons) out << "  " << b << '\n';
    // Levels without buttons of their own get no line.
    for (const auto& l : s.levels)
        if (!l.buttons.empty()) out << "  in level " << l.number << ": " << CommaList(l.buttons) << '\n';
}
