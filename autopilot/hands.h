#pragma once
// How the autopilot acts: the virtual joystick's axes and buttons, taps on the buttons on screen
// (through their event bindings, as a finger would) and the close button of an ad. Nothing else the
// autopilot does changes the game.
#include <set>
#include <string>
#include <string_view>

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

  private:
    engine::Engine& engine_;
    Screen& screen_;
    std::set<std::string> axes_, held_;
};

}  // namespace autopilot
