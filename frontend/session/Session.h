#pragma once
// One run of the game: the store, the log sinks, the engine, the content and the frame loop with a
// fixed frame delta and no waiting. The executable's commands are built on it; tests may use it too.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/line_file.h"
#include "engine/log.h"
#include "engine/real_time_clock.h"
#include "frontend/session/InputScript.h"

namespace services {
struct Services;
namespace sim {
class SimulatedServices;
}
}  // namespace services

class Session;

struct SessionOptions {
    std::string contentDir;
    std::string dataDir;       // the store's folder; empty: the default place
    bool memoryStore = false;  // no store file at all (tests)
    std::string logFile;       // every engine log line, with its frame and level, as it is written
    std::string eventsFile;    // the simulated services' analytics log (JSON lines), as it happens
    std::string simFile;       // the simulated services' scenario
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;       // seconds of simulated time per frame
    bool consoleWarnings = true;  // warnings and errors also to stderr
    // A window in front: every frame lasts the real time since the last one (at most kMaxRealFrame)
    // and dates come from the system clock, instead of `dt` and a simulated clock.
    bool realTime = false;
    // Called after every frame (a window draws and reads its input here).
    std::function<void(Session&)> onFrame;
};

// The longest real-time frame: a stall (a dragged window, a breakpoint) does not jump the game ahead.
inline constexpr double kMaxRealFrame = 0.1;

struct SceneVisit {
    int buildIndex;
    std::string name;
    double atSeconds;  // simulated real time of the load
};

class Session {
  public:
    // Opens the log and events files (std::runtime_error), the store (engine::StoreError) and the
    // content (engine::ContentError), and registers every scene.
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Engine& engine() { return *engine_; }
    const SessionOptions& options() const { return options_; }

    // Loads the splash scene (build index 0).
    void Boot();
    void Step();
    // Frames until `seconds` of simulated time have passed, or the game quits.
    void RunFor(double seconds);
    // Frames until the condition holds (true), the game quits or `maxSeconds` pass (false).
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds);
    double seconds() const { return engine_->time().realtimeAsDouble(); }

    const std::vector<SceneVisit>& visits() const { return visits_; }
    // The simulated services the layer talks to.
    services::sim::SimulatedServices& sims() { return *sims_; }
    // The scene load count changes whenever a scene is built.
    size_t sceneLoads() const { return visits_.size(); }

    // An orderly end: the quit hooks run, the store is saved and the events file is closed.
    void Finish();
    // Empty while every line reached the log and events files, else the first failure.
    std::string outputError() const;

  private:
    // Facilities beyond the engine's own (simulated services, physics, navigation) are attached here,
    // before any scene is built.
    void InstallServices();

    SessionOptions options_;
    std::unique_ptr<engine::LineFile> eventsFile_;
    std::shared_ptr<engine::FileSink> fileSink_;
    std::shared_ptr<engine::LogSink> consoleSink_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<services::sim::SimulatedServices> sims_;
    std::unique_ptr<services::Services> registry_;
    std::vector<SceneVisit> visits_;
    std::unique_ptr<engine::RealTimeClock> realClock_;
    bool finished_ = false;
};
