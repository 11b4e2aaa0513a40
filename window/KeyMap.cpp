/*
 * Turns the key map's JSON into bindings, then uses them each frame to translate held keys and
 * mouse buttons into the engine's named axes and buttons. Load reads the file and hands its text
 * to Parse, which either returns a complete map or throws at the first bad entry. Apply writes the
 * state of held input and is meant to run every frame, while Click acts once, when a key goes
 * down. Neither changes the map, so what the player holds lives with the caller in HeldInput.
 */
#include "window/KeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace window {

namespace {

using Json = nlohmann::json;

// Carries the label through the checks, so each error names its source and the entry at fault, as
// in "bindings[2].key".
struct Reader {
    std::string label;
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw KeyMapError(label + ": " + where + ": " + what);
    }
    int Key(const Json& j, const std::string& where) const {
        // Anything but a string counts as an unknown key and fails the same way. SDLK_UNKNOWN is
        // 0, so a parsed key is never 0 and Binding can use 0 for "no key".
        const SDL_Keycode k = j.is_string() ? SDL_GetKeyFromName(j.get<std::string>().c_str()) : SDLK_UNKNOWN;
        if (k == SDLK_UNKNOWN) Fail(where, "expected a key name such as \"W\", \"Space\" or \"Left Shift\"");
        return static_cast<int>(k);
    }
    std::string Text(const Json& j, const std::string& where) const {
        if (!j.is_string() || j.get<std::string>().empty()) Fail(where, "expected a name");
        return j.get<std::string>();
    }
};

}  // namespace

KeyMap KeyMap::Load(const std::string& contentDir) {
    const std::string path = contentDir + "/window/keymap.json";
    std::ifstream in(path);
    if (!in) throw KeyMapError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

// Works on text alone, with the label used only in messages, so a map can be parsed without a
// file.
KeyMap KeyMap::Parse(const std::string& text, const std::string& label) {
    const Reader r{label};
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        r.Fail("JSON", e.what());
    }
    // The object test must come first, because value() throws its own error on other JSON types.
    if (!doc.is_object() || doc.value("format", "") != "keymap/1") r.Fail("format", "expected \"keymap/1\"");
    // Unknown keys are refused, so a misspelt section is reported instead of silently doing
    // nothing.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "_note" && it.key() != "bindings" && it.key() != "look")
            r.Fail(it.key(), "unknown key (bindings, look)");
    if (!doc.contains("bindings") || !doc["bindings"].is_array()) r.Fail("bindings", "expected a list");

    KeyMap map;
    const Json& list = doc["bindings"];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        const std::string where = "bindings[" + std::to_string(i) + "]";
        if (!e.is_object()) r.Fail(where, "expected an object");
        Binding b;
        std::string trigger, help;
        // Counts what the entry does, so that both none and several can be refused once all its
        // keys are read, whatever their order.
        int actions = 0;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            const std::string at = where + "." + k;
            if (k == "key") {
                b.key = r.Key(*it, at);
                trigger = it->get<std::string>();
            } else if (k == "mouse") {
                // A value that is not a string becomes empty and fails the check below.
                const std::string m = it->is_string() ? it->get<std::string>() : "";
                if (m != "Left" && m != "Right") r.Fail(at, "expected \"Left\" or \"Right\"");
                b.mouse = m == "Left" ? MouseButton::Left : MouseButton::Right;
                trigger = m + " mouse";
            } else if (k == "axis") {
                b.axis = r.Text(*it, at);
                ++actions;
            } else if (k == "value") {
                if (!it->is_number()) r.Fail(at, "expected a number");
                b.value = it->get<float>();
            } else if (k == "button") {
                b.button = r.Text(*it, at);
                ++actions;
            } else if (k == "engineKey") {
                // The prefix lets an engine key share the button field and Apply's button path:
                // "Escape" is stored as "key:Escape".
                b.button = "key:" + r.Text(*it, at);
                ++actions;
            } else if (k == "click") {
                if (it->is_string()) {
                    b.click = {r.Text(*it, at)};
                } else if (it->is_array() && !it->empty()) {
                    for (size_t j = 0; j < it->size(); ++j)
                        b.click.push_back(r.Text((*it)[j], at + "[" + std::to_string(j) + "]"));
                } else {
                    r.Fail(at, "expected a button name or a list of them");
                }
                ++actions;
            } else if (k == "help") {
                help = r.Text(*it, at);
            } else {
                r.Fail(at, "unknown key (key, mouse, axis, value, button, engineKey, click, help)");
            }
        }
        // The two sides are equal when both triggers are given or neither is, so this one test
        // catches both mistakes.
        if ((b.key != 0) == b.mouse.has_value()) r.Fail(where, "needs exactly one of \"key\" and \"mouse\"");
        if (actions != 1)
            r.Fail(where, "needs exactly one of \"axis\", \"button\", \"engineKey\" and \"click\"");
        // Looks in the JSON because b.value is 0 both when the entry says so and when it says
        // nothing.
        if (!b.axis.empty() && !e.contains("value")) r.Fail(where, "an axis binding needs a \"value\"");
        if (b.mouse && !b.click.empty()) r.Fail(where, "a mouse button cannot click (the pointer clicks)");
        // Sizes are compared without sign, so bindings of 1 and -1 on an axis give a limit of 1.
        // An axis not seen before starts from 0.
        if (!b.axis.empty()) map.axisLimit_[b.axis] = std::max(map.axisLimit_[b.axis], std::abs(b.value));
        // trigger still holds the name as the file spells it, which is what the help overlay
        // shows.
        if (!help.empty()) map.help_.emplace_back(trigger, help);
        map.bindings_.push_back(std::move(b));
    }
    // The section is optional, and any setting it omits keeps the default from the class.
    if (doc.contains("look")) {
        const Json& look = doc["look"];
        if (!look.is_object()) r.Fail("look", "expected an object");
        for (auto it = look.begin(); it != look.end(); ++it) {
            const std::string at = "look." + it.key();
            if (it.key() == "axisX") {
                map.lookX_ = r.Text(*it, at);
            } else if (it.key() == "axisY") {
                map.lookY_ = r.Text(*it, at);
            } else if (it.key() == "perPixel") {
                if (!it->is_number()) r.Fail(at, "expected a number");
                map.perPixel_ = it->get<float>();
            } else if (it.key() == "toggleKey") {
                map.lookToggle_ = r.Key(*it, at);
            } else if (it.key() == "help") {
                map.help_.emplace_back("Mouse", r.Text(*it, at));
            } else {
                r.Fail(at, "unknown key (axisX, axisY, perPixel, toggleKey, help)");
            }
        }
    }
    return map;
}

bool KeyMap::Held(const Binding& b, const HeldInput& held) const {
    return b.mouse ? held.mouse.count(*b.mouse) > 0 : held.keys.count(b.key) > 0;
}

// Builds the complete state first and writes it afterwards, so several keys on one axis or button
// combine instead of the last one winning.
void KeyMap::Apply(const HeldInput& held, engine::Input& input) const {
    std::map<std::string, float> axes;
    // Every bound axis starts at 0, so letting go of a key writes 0 rather than leaving the old
    // value in the engine.
    for (const auto& [axis, limit] : axisLimit_) axes[axis] = 0;
    std::map<std::string, bool> buttons;
    for (const Binding& b : bindings_) {
        const bool on = Held(b, held);
        if (!b.axis.empty() && on) axes[b.axis] += b.value;
        // The entry is made even when the key is up, so a release is written as false.
        if (!b.button.empty()) buttons[b.button] = buttons[b.button] || on;
    }
    for (auto& [axis, value] : axes) {
        // Each axis here so far came from axisLimit_, so at() finds it. The look axes may have no
        // limit and must be added after this loop.
        const float limit = axisLimit_.at(axis);
        // Two keys worth 1 and 0.5 on one axis add up to 1.5 and are held to 1; opposite keys of 1
        // and -1 cancel to 0.
        value = std::clamp(value, -limit, limit);
    }
    // Look motion is not clamped, as a fast move must count in full: 10 pixels at 0.15 add 1.5.
    axes[lookX_] += held.lookX * perPixel_;
    axes[lookY_] += held.lookY * perPixel_;
    for (const auto& [axis, value] : axes) input.SetAxis(axis, value);
    for (const auto& [button, on] : buttons) input.SetButton(button, on);
}

void KeyMap::Release(engine::Input& input) const {
    // Empty input makes Apply write 0 to every axis, look included, and false to every button.
    Apply(HeldInput{}, input);
}

// Tries bindings in file order, then each binding's names in order, and stops at the first button
// whose Click succeeds. A button that refuses is passed over, so a later name in the list serves
// as a fallback.
bool KeyMap::Click(int key, engine::Engine& engine) const {
    for (const Binding& b : bindings_) {
        if (b.key != key || b.click.empty()) continue;
        for (const std::string& name : b.click)
            for (engine::Button* button : engine.FindObjectsOfType<engine::Button>())
                if (button->gameObject().name() == name && button->Click()) return true;
    }
    return false;
}

}  // namespace window
