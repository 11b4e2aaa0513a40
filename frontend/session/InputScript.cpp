/*
 * Turns a JSON input file into a list of timed entries and plays them into the engine as the run's
 * clock advances. FromFile reads the text and hands it to FromJson, which checks everything up
 * front and throws on the first problem, so a script that exists is well formed. Entries are
 * sorted by time, and Apply walks them once with a cursor that only moves forward. Axes and
 * buttons go to the engine's input, while clicks go through ClickWidget; the ones that find
 * nothing are kept until TakeMissedClicks collects them.
 */
#include "frontend/session/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/GameManager.h"
#include "core/Statics.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Accepts "Jump" as well as ["Jump", "Fire1"]. An empty list passes too and simply gives no
// action.
std::vector<std::string> Names(const nlohmann::json& v, const std::string& where) {
    if (v.is_string()) return {v.get<std::string>()};
    if (v.is_array() &&
        std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_string(); }))
        return v.get<std::vector<std::string>>();
    throw std::runtime_error(where + ": expected a name or a list of names");
}

// A misspelt name would do nothing at all, silently: it is refused with the names the game reads.
void CheckKnown(const std::string& name, const std::vector<std::string>& known, const char* kind,
                const std::string& where) {
    if (std::find(known.begin(), known.end(), name) == known.end())
        throw std::runtime_error(where + ": unknown " + kind + " '" + name + "' (known: " + Joined(known) +
                                 ")");
}

std::vector<std::string> ButtonNames(const nlohmann::json& v, const std::string& where) {
    std::vector<std::string> names = Names(v, where);
    for (const auto& n : names) CheckKnown(n, Statics::InputButtons(), "button", where);
    return names;
}

// Splits at the first slash: "a/b/c" looks up the object "a", then "b/c" below its transform. A
// child that is inactive in the hierarchy counts as not found, so a button on a hidden panel is a
// missed click.
engine::GameObject* FindByPath(engine::Engine& engine, const std::string& path) {
    const size_t slash = path.find('/');
    engine::GameObject* root = engine.Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

// Both forms end up as text, so build index 4 and the name "4" give the same scene().
std::string SceneOf(const nlohmann::json& v, const std::string& where) {
    if (v.is_number_integer() && v.get<long long>() >= 0) return std::to_string(v.get<long long>());
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    throw std::runtime_error(where + ": \"scene\" is a build index or a scene name");
}

}  // namespace

InputScript InputScript::FromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the input file " + path);
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), path);
}

// The label, a path when called from FromFile, starts each error message so that a bad script can
// be told apart from others.
InputScript InputScript::FromJson(const std::string& text, const std::string& label) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(label + ": invalid JSON: " + e.what());
    }
    InputScript script;
    script.label_ = label;
    if (doc.is_object()) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& k = it.key();
            if (k == "scene") {
                script.scene_ = SceneOf(*it, label);
            } else if (k == "mode") {
                if (!it->is_string() || !GameModeFromName(it->get<std::string>()))
                    throw std::runtime_error(label + ": \"mode\" is one of Survival, Team, Sniper, CityMode");
                script.mode_ = it->get<std::string>();
            } else if (k == "level") {
                // The range is checked on the wide integer before the cast, so narrowing to int
                // cannot change the value.
                if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 1000)
                    throw std::runtime_error(label + ": \"level\" is a level number from 1");
                script.level_ = static_cast<int>(it->get<long long>());
            } else if (k != "events" && k != "_note") {
                // Unknown keys are refused so that a typing error does not pass as a setting;
                // "_note" is let through as free text.
                throw std::runtime_error(label + ": unknown key '" + k + "' (scene, mode, level, events)");
            }
        }
        if (!doc.contains("events")) throw std::runtime_error(label + ": expected \"events\": [entries]");
        // The list lives inside the document it replaces, so a copy is taken first. From here on
        // both file forms are a plain list.
        doc = nlohmann::json(doc["events"]);
    }
    if (!doc.is_array()) throw std::runtime_error(label + ": expected a list of timed entries");
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        const std::string where = label + ": entry " + std::to_string(i);
        // The order of the tests matters: e is const, and looking up a missing key on a const JSON
        // object is not allowed, so contains must come before each use of "t".
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number() ||
            !std::isfinite(e["t"].get<double>()) || e["t"].get<double>() < 0)
            throw std::runtime_error(where + ": expected {\"t\": seconds, ...}");
        Entry entry;
        // Kept because sorting by time moves entries; messages and clicks() still give the
        // position in the file, counted from 0.
        entry.index = i;
        entry.t = e["t"].get<double>();
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            if (k == "t") continue;
            if (k == "axis") {
                if (!it->is_object()) throw std::runtime_error(where + ": \"axis\" is {\"Name\": value}");
                for (auto a = it->begin(); a != it->end(); ++a) {
                    CheckKnown(a.key(), Statics::InputAxes(), "axis", where);
                    if (!a->is_number())
                        throw std::runtime_error(where + ": axis " + a.key() + " needs a number");
                    entry.axes.emplace_back(a.key(), a->get<float>());
                }
            } else if (k == "press") {
                entry.press = ButtonNames(*it, where + ": press");
            } else if (k == "hold") {
                entry.hold = ButtonNames(*it, where + ": hold");
            } else if (k == "release") {
                entry.release = ButtonNames(*it, where + ": release");
            } else if (k == "click") {
                entry.click = Names(*it, where + ": click");
            } else {
                throw std::runtime_error(where + ": unknown key '" + k +
                                         "' (t, axis, press, hold, release, click)");
            }
        }
        script.entries_.push_back(std::move(entry));
    }
    // Stable, so entries with the same time are applied in file order: a hold and a release
    // written in that order at t 2 stay in that order.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.t < b.t; });
    return script;
}

// Expects times that do not go back. After a long frame several entries may be due at once, and
// all of them are applied in order within this call.
void InputScript::Apply(engine::Engine& engine, double seconds) {
    auto& input = engine.input();
    // The small tolerance absorbs rounding in summed frame times: an entry at 0.05 is still due
    // when the clock reads a hair less than 0.05, instead of one frame late.
    while (next_ < entries_.size() && entries_[next_].t <= seconds + 1e-9) {
        const Entry& e = entries_[next_++];
        for (const auto& [name, value] : e.axes) input.SetAxis(name, value);
        // Within one entry the order is axes, press, hold, release, click, so a button named in
        // both hold and release ends up released.
        for (const auto& n : e.press) input.TapButton(n);
        for (const auto& n : e.hold) input.SetButton(n, true);
        for (const auto& n : e.release) input.SetButton(n, false);
        for (const auto& n : e.click) {
            // A miss does not stop the run: it is logged at once and also stored with the entry
            // number, its time and the active scene.
            if (ClickWidget(engine, n)) continue;
            engine::Log::Warning("input: no clickable button '" + n + "'");
            std::ostringstream line;
            line << label_ << ": entry " << e.index << " (t " << e.t << "): no clickable button '" << n
                 << "' in scene " << engine.scenes().GetActiveScene().buildIndex;
            missed_.push_back(line.str());
        }
    }
}

std::vector<std::pair<size_t, std::string>> InputScript::clicks() const {
    std::vector<std::pair<size_t, std::string>> out;
    for (const Entry& e : entries_)
        for (const auto& n : e.click) out.emplace_back(e.index, n);
    // The entries are in time order, so file order is restored by entry number; the stable sort
    // keeps the names of one entry as written.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<std::string> InputScript::TakeMissedClicks() {
    // Hands over the list and leaves an empty one, so each miss is reported once.
    return std::exchange(missed_, {});
}

bool ClickWidget(engine::Engine& engine, const std::string& nameOrPath) {
    engine::GameObject* go = FindByPath(engine, nameOrPath);
    if (!go) return false;
    // A Button decides the result alone: if it refuses the click, a Toggle on the same object is
    // not tried.
    if (auto* b = go->GetComponent<engine::Button>()) return b->Click();
    if (auto* t = go->GetComponent<engine::Toggle>()) return t->Click();
    return false;
}
