#pragma once
// Keyboard and mouse onto the game's input layer, from content/window/keymap.json:
//   {"format": "keymap/1",
//    "bindings": [{"key": "W", "axis": "Vertical", "value": 1, "help": "Move forward"},
//                 {"key": "Space", "button": "Jump"}, {"key": "Escape", "engineKey": "Escape"},
//                 {"key": "E", "click": ["convertToVehicalbtn"]}, {"mouse": "Left", "button": "Fire1"}],
//    "look": {"axisX": "Mouse X", "axisY": "Mouse Y", "perPixel": 0.15, "toggleKey": "M", "help": "..."}}
// Keys go by their SDL names. Held keys add their values onto an axis (movement axes stay within the
// largest value bound to them); a button or engine key is held while any of its keys is; a click
// binding clicks the first of its buttons that can be clicked when the key goes down. Mouse motion
// looks while the right button is held or the pointer is captured (the toggle key).
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Input;
}  // namespace engine

namespace window {

class KeyMapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class MouseButton { Left, Right };

// What the player is doing with keyboard and mouse this frame.
struct HeldInput {
    std::set<int> keys;           // SDL key codes
    std::set<MouseButton> mouse;  // buttons held down over the 3D view
    float lookX = 0, lookY = 0;   // pointer motion in pixels since the last frame, y up
};

class KeyMap {
  public:
    static KeyMap Load(const std::string& contentDir);  // throws KeyMapError naming the file and entry
    static KeyMap Parse(const std::string& text, const std::string& label);

    // Writes every axis and button the map knows into `input` (others are left alone).
    void Apply(const HeldInput& held, engine::Input& input) const;
    // Clicks for a key that went down; true when one of its buttons was clicked.
    bool Click(int key, engine::Engine& engine) const;
    // Everything the map holds released.
    void Release(engine::Input& input) const;

    int lookToggleKey() const { return lookToggle_; }
    // (keys, what they do) for the help overlay, in file order.
    const std::vector<std::pair<std::string, std::string>>& help() const { return help_; }

  private:
    struct Binding {
        int key = 0;  // SDL key code, or 0 for a mouse binding
        std::optional<MouseButton> mouse;
        std::string axis;
        float value = 0;
        std::string button;  // input-layer button name, or "key:<name>" for an engine key
        std::vector<std::string> click;
    };
    bool Held(const Binding& b, const HeldInput& held) const;

    std::vector<Binding> bindings_;
    std::map<std::string, float> axisLimit_;  // movement axes: the largest value bound
    std::string lookX_ = "Mouse X", lookY_ = "Mouse Y";
    float perPixel_ = 0.15f;
    int lookToggle_ = 0;
    std::vector<std::pair<std::string, std::string>> help_;
};

}  // namespace window
