#pragma once
// The frame loop every playing command shares. After each frame it prints new scenes and decided
// levels, shows progress, and stops early on SIGINT/SIGTERM, on a failed write of the log or events
// file, or when the game quits. It keeps what the closing line reports.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "app/console.h"
#include "app/outcome.h"
#include "engine/object.h"
#include "engine/real_time_clock.h"
#include "frontend/session/Session.h"

class LevelManager;

class RunLoop {
  public:
    RunLoop(Session& session, std::ostream& out, Console& console);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Whether scene loads are printed (from the next frame on; loads so far are skipped).
    void PrintScenes(bool on) {
        printScenes_ = on;
        printedVisits_ = session_.visits().size();
    }
    // Input applied before each frame, its times counted from now.
    void UseInput(InputScript& script);

    // One frame. False when the run must end now (see stopped()).
    bool Step();
    // Frames until the condition holds (true), or the run must end or `maxSeconds` pass (false).
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds);
    // Frames for `seconds` of simulated time; false when the run had to end first.
    bool RunFor(double seconds);

    // Why the run must end early, empty while it may go on.
    const std::string& stopped() const { return stopped_; }
    // A failed write of the log or events file (also in stopped()).
    const std::string& outputError() const { return outputError_; }
    // The signal that ended the run, or 0.
    int stopSignal() const { return stopSignal_; }

    // Ends the session (quit hooks, store saved, files closed) and fills in what the closing line
    // reports. `reason` is used when the run did not end early.
    RunResult Finish(const std::string& reason);

  private:
    void AfterFrame();
    void WatchLevel();
    void ShowProgress();
    // Real time since the loop began, read only through the engine's real-time clock (progress and
    // slow builds; the game never sees it).
    int64_t WallMillis();

    Session& session_;
    std::ostream& out_;
    Console& console_;
    InputScript* input_ = nullptr;
    double inputStart_ = 0;
    size_t printedVisits_ = 0;
    bool printScenes_ = true;
    std::string stopped_, outputError_;
    int stopSignal_ = 0;
    bool finished_ = false;

    // The level being played: watched from its scene's load on.
    engine::Ref<LevelManager> level_;
    size_t levelLookedAt_ = 0;  // scene loads seen when the level was last looked for
    bool levelReported_ = false;
    RunResult last_;  // the last level played, or nothing

    engine::RealTimeClock clock_;
    int64_t wallMicros_ = 0;
    int64_t lastProgressMillis_ = 0;
    int64_t framesSinceClock_ = 0;
};
