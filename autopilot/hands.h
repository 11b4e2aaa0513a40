#pragma once
// How the autopilot acts: the virtual joystick's axes and buttons, taps on the buttons on screen
// (through their event bindings, as a finger would) and the close button of an ad. Nothing else the
// autopilot does changes the game.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "autopilot/screen.h"
#include "engine/engine.h"

namespace autopilot {

class Hands {
  public:
    Hands(engine::Engine& engine, Screen& screen) : engine_(engine), screen_(screen) {}

    // Taps the active button (or toggle) of that name; false when there is none it could press.
    bool Tap(std::string_view name);
    bool CloseAd() { return screen_.CloseAd(); }

    void Axis(const std::string& name, float value);
    void Hold(const std::string& button, bool held);
    // A button of the input layer pressed for one frame.
    void Press(const std::string& button);
    // Lets go of every axis and button it holds.
    void Release();

    // From now on every change the hands make is kept, timed by `clock`, for an input file that plays
    // the same run again. Axes move in steps of `axisStep` while recording (a thumb does not hold
    // finer), so what is replayed is exactly what was played.
    void Record(std::function<double()> clock, float axisStep = 0.05f);
    // The changes kept so far as the entries of an input file, one a line.
    std::string RecordedEntries() const;

  private:
    struct Change {
        double t = 0;
        std::map<std::string, std::string> axes;  // values as written
        std::vector<std::string> press, hold, release, click;
    };
    Change& Now();
    float Stepped(const std::string& axis, float value);

    engine::Engine& engine_;
    Screen& screen_;
    std::set<std::string> axes_, held_;

    std::function<double()> clock_;
    float axisStep_ = 0.05f;
    std::vector<Change> changes_;
    std::map<std::string, std::string> lastAxis_;
};

}  // namespace autopilot
