#pragma once
// Timed input for a headless run. A file is a JSON list of entries, or an object that also names what
// it was written for:
//   {"scene": 4, "mode": "Survival", "level": 1, "events": [entries]}   ("scene" also by name)
// An entry:
//   {"t": seconds, "axis": {"Vertical": 1}, "press": "Jump", "hold": "Fire1", "release": "Fire1",
//    "click": "PlayBtn"}
// with any of the actions in one entry; names may be a list. "press" taps a button for one frame,
// "click" clicks the active button (or toggle) with that object name or path. Times count from the
// start of the run. Axis and button names are the game's (Statics::InputAxes, InputButtons).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class InputScript {
  public:
    // Throws std::runtime_error naming the file and the entry on bad input.
    static InputScript FromFile(const std::string& path);
    static InputScript FromJson(const std::string& text, const std::string& label);

    // What the file says it was written for; empty (0 for the level) where it says nothing.
    const std::string& scene() const { return scene_; }
    const std::string& mode() const { return mode_; }
    int level() const { return level_; }
    const std::string& label() const { return label_; }

    // Applies every entry due at `seconds` that has not been applied yet.
    void Apply(engine::Engine& engine, double seconds);
    bool done() const { return next_ >= entries_.size(); }

    // Every click of the file, in file order, with its entry number.
    std::vector<std::pair<size_t, std::string>> clicks() const;
    // Clicks that found no clickable button since the last call, one readable line each.
    std::vector<std::string> TakeMissedClicks();

  private:
    struct Entry {
        size_t index = 0;  // position in the file
        double t = 0;
        std::vector<std::pair<std::string, float>> axes;
        std::vector<std::string> press, hold, release, click;
    };
    std::string label_, scene_, mode_;
    int level_ = 0;
    std::vector<Entry> entries_;
    size_t next_ = 0;
    std::vector<std::string> missed_;
};

// Finds the active Button (or Toggle) by object name or "a/b/c" path and clicks it. False when there
// is none or it cannot be clicked.
bool ClickWidget(engine::Engine& engine, const std::string& nameOrPath);
