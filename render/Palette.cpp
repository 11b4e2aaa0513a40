/*
 * Builds a Palette from colors.json and answers colour lookups on it. Load checks the format tag
 * and the set of top-level keys, then fills the palette section by section through a Reader, which
 * turns a bad entry into a PaletteError naming the file and a dotted path. Sections that are
 * absent leave the defaults of the Palette members in place. Template colours are resolved at load
 * time into ordinary name entries, so the lookups need no knowledge of templates.
 */
#include "render/Palette.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/game_object.h"
#include "engine/renderer.h"

namespace render {

namespace {

using Json = nlohmann::json;

// Reads the whole file into memory before parsing. A syntax error is rethrown as PaletteError with
// the path in front, because the parser's own message does not know which file it came from.
Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw PaletteError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw PaletteError(path + ": invalid JSON: " + e.what());
    }
}

// Carries the file name so that the parsing helpers need to pass along just the entry's path, such
// as "ui.button" or "sprites.Coin.shape".
struct Reader {
    std::string file;

    // Being noreturn, it lets callers use a value straight after the check that guards it, as
    // Color does when it dereferences its optional.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw PaletteError(file + ": " + where + ": " + what);
    }
    // A value that is not a string and a string that does not parse both end as an empty optional,
    // so they share one error.
    engine::Color Color(const Json& j, const std::string& where) const {
        const auto c = j.is_string() ? engine::Color::Parse(j.get<std::string>()) : std::nullopt;
        if (!c) Fail(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        return *c;
    }
    // A missing table is allowed and leaves `out` as it was. The contains test must come first,
    // since indexing a const Json with an absent key is undefined.
    void ColorTable(const Json& doc, const char* key, std::map<std::string, engine::Color>& out) const {
        if (!doc.contains(key)) return;
        if (!doc[key].is_object()) Fail(key, "expected {name: colour}");
        for (auto it = doc[key].begin(); it != doc[key].end(); ++it)
            out[it.key()] = Color(*it, std::string(key) + "." + it.key());
    }
    // A plain string is shorthand for a colour on a rectangle. In the object form either key may
    // be left out: {"shape": "circle"} gives a white circle.
    SpriteLook Sprite(const Json& j, const std::string& where) const {
        SpriteLook look;
        if (j.is_string()) {
            look.color = Color(j, where);
            return look;
        }
        if (!j.is_object()) Fail(where, "expected a colour or {\"color\", \"shape\"}");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "color") {
                look.color = Color(*it, where + ".color");
            } else if (it.key() == "shape") {
                static const std::map<std::string, SpriteLook::Shape> kShapes{
                    {"rect", SpriteLook::Shape::Rect},
                    {"cross", SpriteLook::Shape::Cross},
                    {"circle", SpriteLook::Shape::Circle}};
                // The end iterator stands for both a value that is not a string and a shape name
                // not in the table, so one test covers them.
                const auto s = it->is_string() ? kShapes.find(it->get<std::string>()) : kShapes.end();
                if (s == kShapes.end()) Fail(where + ".shape", "expected \"rect\", \"cross\" or \"circle\"");
                look.shape = s->second;
            } else {
                Fail(where + "." + it.key(), "unknown key (color, shape)");
            }
        }
        return look;
    }
};

}  // namespace

Palette Palette::Load(const std::string& contentDir) {
    const std::string file = contentDir + "/window/colors.json";
    const Json doc = ReadJson(file);
    const Reader r{file};
    if (!doc.is_object() || doc.value("format", "") != "colors/1") r.Fail("format", "expected \"colors/1\"");
    // A misspelt section fails the load here instead of quietly leaving its colours at their
    // defaults.
    static const std::set<std::string> kKeys{"format", "_note",     "sky",  "grid",
                                             "object", "particles", "ui",   "materials",
                                             "names",  "templates", "tags", "sprites"};
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!kKeys.count(it.key())) r.Fail(it.key(), "unknown key");

    Palette p;
    // Maps each key to the member it fills, so a new single colour needs an entry here and its key
    // in kKeys above.
    const std::pair<const char*, engine::Color*> singles[] = {
        {"sky", &p.sky}, {"grid", &p.grid}, {"object", &p.object}, {"particles", &p.particles}};
    for (const auto& [key, field] : singles)
        if (doc.contains(key)) *field = r.Color(doc[key], key);
    if (doc.contains("ui")) {
        const std::pair<const char*, engine::Color*> ui[] = {{"button", &p.button},
                                                             {"buttonLabel", &p.buttonLabel},
                                                             {"widgetTrack", &p.widgetTrack},
                                                             {"widgetFill", &p.widgetFill}};
        if (!doc["ui"].is_object()) r.Fail("ui", "expected an object");
        for (auto it = doc["ui"].begin(); it != doc["ui"].end(); ++it) {
            bool known = false;
            for (const auto& [key, field] : ui)
                if (it.key() == key) {
                    *field = r.Color(*it, "ui." + it.key());
                    known = true;
                }
            if (!known)
                r.Fail("ui." + it.key(), "unknown key (button, buttonLabel, widgetTrack, widgetFill)");
        }
    }
    r.ColorTable(doc, "materials", p.materials);
    r.ColorTable(doc, "names", p.names);
    r.ColorTable(doc, "tags", p.tags);
    // A template's colour goes to the name of its root object, which its instances carry.
    std::map<std::string, engine::Color> templates;
    r.ColorTable(doc, "templates", templates);
    // Each template file is opened to find its root id. These entries are written after "names"
    // has been read, so a template's colour replaces one given there for the same name.
    for (const auto& [name, color] : templates) {
        const Json t = ReadJson(contentDir + "/templates/" + name + ".json");
        const Json* id = t.contains("object") ? &t["object"] : nullptr;
        // The tests run from the outside in, and each makes the next access valid; a template
        // without a usable root id is reported against colors.json.
        if (!id || !id->contains("id") || !(*id)["id"].is_string())
            r.Fail("templates." + name, "no template " + name + " with a root object id");
        p.names[(*id)["id"].get<std::string>()] = color;
    }
    if (doc.contains("sprites")) {
        if (!doc["sprites"].is_object()) r.Fail("sprites", "expected {name: look}");
        for (auto it = doc["sprites"].begin(); it != doc["sprites"].end(); ++it)
            p.sprites[it.key()] = r.Sprite(*it, "sprites." + it.key());
    }
    return p;
}

engine::Color Palette::ObjectColor(const engine::GameObject& go) const {
    if (const auto* mr = go.GetComponent<engine::MeshRenderer>())
        if (const auto m = mr->GetMaterial(0))
            if (auto it = materials.find(m->name); it != materials.end()) return it->second;
    // The nearest object wins: a child's tag is tried before its parent's name. With "Car" in
    // names, an unlisted "Wheel" under it takes the car's colour.
    for (const engine::GameObject* g = &go; g; g = g->Parent()) {
        if (auto it = names.find(g->name()); it != names.end()) return it->second;
        if (auto it = tags.find(g->tag()); it != tags.end()) return it->second;
    }
    return object;
}

// A sprite that is not listed is drawn as a white rectangle, the default SpriteLook.
SpriteLook Palette::Sprite(const std::string& name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? SpriteLook{} : it->second;
}

}  // namespace render
