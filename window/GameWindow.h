#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context and Dear ImGui, showing the
// engine's current state (the 3D view through the main camera, the UI widgets, the simulated networks'
// ads and notices) and, when interactive, feeding keyboard and mouse into the game: a click on a
// widget acts on it, keys and mouse go through the key map, Escape is the phone's back key, F1 shows
// the keys. The engine's screen keeps its own shape: the window shows it letterboxed.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/object.h"
#include "engine/real_time_clock.h"
#include "render/Overlays.h"
#include "render/Palette.h"
#include "render/UiLayout.h"
#include "window/KeyMap.h"

struct SDL_Window;
union SDL_Event;
struct ImFont;

namespace engine {
class Engine;
class Selectable;
}  // namespace engine
namespace services::sim {
class SimulatedServices;
}
namespace render {
class SceneRenderer;
}

namespace window {

class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    int width = 1280, height = 720;
    std::string contentDir;
    // Keyboard and mouse drive the game; otherwise the window only shows a scripted run.
    bool interactive = true;
    // Without vsync, wait out each frame to 60 a second (a game on real time).
    bool pace = false;
    std::string title = "Ironvale";
};

class GameWindow {
  public:
    // Opens the window; throws WindowError (no display, no OpenGL 3.3) or the content's errors.
    explicit GameWindow(WindowOptions options);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // One shown frame: the window's events (input onto the engine when interactive), then the engine's
    // state drawn with the ads of `sims` (may be null) over it, written to `screenshot` (a PNG) when one
    // is named. False once the user has closed the window.
    bool Frame(engine::Engine& engine, services::sim::SimulatedServices* sims,
               const std::string& screenshot = {});

    // Where the engine's screen shows in the window, in window pixels.
    render::ScreenRect View(engine::Engine& engine) const;
    // The UI as the last frame laid it out.
    const render::UiFrame& ui() const { return ui_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool helpShown() const { return help_; }

  private:
    void Layout(engine::Engine& engine);
    void Handle(const SDL_Event& e, engine::Engine& engine, services::sim::SimulatedServices* sims);
    void PointerDown(float x, float y, int button, engine::Engine& engine,
                     services::sim::SimulatedServices* sims);
    void PointerUp(float x, float y, int button);
    void Drag(float x, float y);
    void Scroll(float x, float y, float amount);
    void DrawHelp() const;
    void SavePng(const std::string& path) const;

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool vsync_ = false;
    int width_ = 0, height_ = 0;
    ImFont* font_ = nullptr;
    std::unique_ptr<render::SceneRenderer> scene_;
    render::Palette palette_;
    KeyMap keys_;
    render::Notices notices_;
    render::UiFrame ui_;
    render::ScreenRect view_;
    bool adOnScreen_ = false;

    HeldInput held_;
    engine::Ref<engine::Selectable> pressed_, dragging_;
    float pointerX_ = -1, pointerY_ = -1;
    bool captured_ = false;
    bool help_ = false;
    bool open_ = true;
    engine::RealTimeClock pacer_;
};

}  // namespace window
