/*
 * Declares the window options on the command line and ties a window to a session through its
 * per-frame hook. The parsed values land in a WindowArgs; WindowFront copies them and puts a
 * callback in the session options, and that callback draws each frame, takes the screenshot when
 * it is due and ends the run. The options must pass through WindowFront before a session is built
 * from them, and the WindowFront must outlive that session. Without IRONVALE_WINDOW the same
 * interface only refuses a request for a window.
 */
#include "app/window_commands.h"

#include <iostream>
#include <limits>
#include <stdexcept>

#ifdef IRONVALE_WINDOW
#include "engine/device.h"
#include "window/GameWindow.h"
#endif

namespace {

void AddSizeAndShot(CLI::App& cmd, WindowArgs& w) {
    cmd.add_option("--width", w.width, "Window width in pixels, 320 to 7680 (default: 1280)")
        ->type_name("PIXELS")
        ->check(WholeNumberFrom(320, 7680, "a width in pixels from 320 to 7680"));
    cmd.add_option("--height", w.height, "Window height in pixels, 200 to 4320 (default: 720)")
        ->type_name("PIXELS")
        ->check(WholeNumberFrom(200, 4320, "a height in pixels from 200 to 4320"));
    auto* shot = cmd.add_option("--screenshot", w.screenshot,
                                "Write a PNG of the window to FILE, then end (default: none)")
                     ->type_name("FILE");
    cmd.add_option("--at", w.at, "Seconds since start-up for --screenshot (default: 0)")
        ->type_name("SECONDS")
        ->check(NumberFrom(0, 360000, "a number of seconds from 0 to 360000"))
        ->needs(shot);
}

}  // namespace

void AddWindowFlags(CLI::App& cmd, WindowArgs& w) {
    auto* flag = cmd.add_flag("--window", w.window,
                              "Show the run in a window, the same frames as without one (default: off)");
    AddSizeAndShot(cmd, w);
    // --at is left out because it needs --screenshot, which in turn needs --window. The options
    // must be added before this line, since get_option throws for a name it does not know.
    for (const char* name : {"--width", "--height", "--screenshot"}) cmd.get_option(name)->needs(flag);
}

CLI::App* AddPlayCommand(CLI::App& app, RunArgs& run, WindowArgs& w) {
    auto* play =
        app.add_subcommand("play", "Play in a window on real time, with keyboard and mouse (F1: keys)");
    play->add_option(
            "--scene", run.scene,
            "Build index or name of a scene to start in, after the main menu (default: the splash scene)")
        ->type_name("N|NAME");
    play->add_option("--mode", run.mode, "Game mode for a gameplay scene (default: the scene's own)")
        ->type_name("MODE")
        ->check(CLI::IsMember({"Survival", "Team", "Sniper", "CityMode"}));
    play->add_option("--level", run.level, "Level number for a gameplay scene (default: the stored one)")
        ->type_name("N")
        ->check(WholeNumberFrom(1, 1000, "a level number from 1 (ironvale scenes lists them)"));
    AddSizeAndShot(*play, w);
    return play;
}

#ifdef IRONVALE_WINDOW

struct WindowFront::Impl {
    std::unique_ptr<window::GameWindow> window;
    WindowArgs args;
    bool interactive = false;
    bool started = false;
    bool shotTaken = false;
};

WindowFront::WindowFront(SessionOptions& options, const WindowArgs& w, bool interactive) {
    // With no window asked for, impl_ stays null and the options are left as they came; the
    // destructor tests for this.
    if (!w.window) return;
    impl_ = std::make_unique<Impl>();
    impl_->args = w;
    impl_->interactive = interactive;
    window::WindowOptions wo;
    wo.width = w.width;
    wo.height = w.height;
    wo.contentDir = options.contentDir;
    wo.interactive = interactive;
    wo.pace = options.realTime;
    impl_->window = std::make_unique<window::GameWindow>(wo);
    options.onFrame = [impl = impl_.get()](Session& s) {
        // A game played in the window gets a screen of the window's shape.
        if (!impl->started && impl->interactive)
            s.engine().device().SetResolution(impl->window->width(), impl->window->height(), false);
        impl->started = true;
        // The margin absorbs rounding in summed frame times: ten steps of 0.1 add up to
        // 0.9999999999999999, which still counts as --at 1.
        const bool shot = !impl->args.screenshot.empty() && s.seconds() >= impl->args.at - 1e-9;
        // Frame is called first in the test, so the screenshot's frame is handed to the window
        // before the run quits. A false result from it ends the run as well.
        if (!impl->window->Frame(s.engine(), &s.sims(), shot ? impl->args.screenshot : std::string()) || shot)
            s.engine().Quit();
        impl->shotTaken = impl->shotTaken || shot;
    };
}

WindowFront::~WindowFront() {
    if (impl_ && !impl_->args.screenshot.empty() && !impl_->shotTaken)
        std::cerr << "ironvale: the run ended before --at " << impl_->args.at
                  << " s; no screenshot written\n";
}

#else

struct WindowFront::Impl {};

WindowFront::WindowFront(SessionOptions&, const WindowArgs& w, bool) {
    if (w.window)
        throw std::runtime_error(
            "this build has no window (install libsdl2-dev, libimgui-dev, libgl-dev and libstb-dev, then "
            "rebuild)");
}

// Defaulted here, where Impl is a complete type, as unique_ptr needs in order to delete it.
WindowFront::~WindowFront() = default;

#endif

int Play(SessionOptions options, const ConsoleFlags& console, const RunArgs& args, const WindowArgs& w,
         std::ostream& out) {
    // Set before WindowFront is built, which copies realTime into the window's pace.
    options.realTime = true;
    WindowArgs shown = w;
    // play has no --window flag, so the window is switched on here.
    shown.window = true;
    // Stays in scope until the run returns, because the frame hook holds a bare pointer into it.
    const WindowFront front(options, shown, true);
    if (!args.scene.empty()) {
        RunArgs untilClosed = args;
        untilClosed.seconds = std::numeric_limits<double>::infinity();
        return Run(options, console, untilClosed, out);
    }
    return PlayUntilItEnds(options, console, "play", out);
}
