#pragma once
// The desktop window from the command line: `ironvale play`, and `--window` on autoplay and run to
// watch the same run (same seed, same frames, same events) that the headless command makes.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

#include "app/commands.h"

struct WindowArgs {
    bool window = false;  // autoplay and run: show the run in a window
    int width = 1280, height = 720;
    std::string screenshot;  // a PNG of the window once `at` seconds have run, then the run ends
    double at = 0;
};

// --window, --width, --height, --screenshot and --at on autoplay or run.
void AddWindowFlags(CLI::App& cmd, WindowArgs& w);
// `play` with --scene, --mode, --level, --width, --height, --screenshot and --at (the caller adds the
// common run flags).
CLI::App* AddPlayCommand(CLI::App& app, RunArgs& run, WindowArgs& w);

// While it lives, the session built from `options` shows every frame in a window (when `w.window`):
// it opens the window at once and hooks it into the options. Throws when there is no window to open.
class WindowFront {
  public:
    WindowFront(SessionOptions& options, const WindowArgs& w, bool interactive);
    ~WindowFront();
    WindowFront(const WindowFront&) = delete;
    WindowFront& operator=(const WindowFront&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The game in a window on real time, played with keyboard and mouse: from the splash scene, or from a
// scene like `run` when --scene is given, until the window is closed.
int Play(SessionOptions options, const ConsoleFlags& console, const RunArgs& args, const WindowArgs& w,
         std::ostream& out);
