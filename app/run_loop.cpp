/*
 * Drives a session frame by frame and turns what happens into console lines and a RunResult. Step
 * applies input, runs one frame and then calls AfterFrame, which prints new scenes, watches the
 * level, shows progress and decides whether the run must stop. RunUntil and RunFor are loops over
 * Step, and a non-empty stopped_ ends them all. Finish closes the session and combines the last
 * level seen with the final time and coins.
 */
#include "app/run_loop.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/physics/navigation.h"
#include "gameplay/level/LevelManager.h"

namespace {

// Frames between two looks at the wall clock for the progress line.
constexpr int64_t kFramesPerClockRead = 32;
// The least real time between two progress lines. The clock is looked at only every 32nd frame, so
// the gap can be longer.
constexpr int64_t kProgressMillis = 1000;
// A navigation mesh build that takes longer than this is mentioned.
constexpr int64_t kSlowBuildMillis = 1000;

std::string SceneText(int index, const std::string& name) {
    return "scene " + std::to_string(index) + " \"" + name + "\"";
}

}  // namespace

// Laps are summed in microseconds and divided only on return. Two laps of 600 microseconds give 1
// ms, where adding rounded milliseconds would give 0.
int64_t RunLoop::WallMillis() {
    wallMicros_ += clock_.Lap();
    return wallMicros_ / 1000;
}

RunLoop::RunLoop(Session& session, std::ostream& out, Console& console)
    : session_(session), out_(out), console_(console), printedVisits_(session.visits().size()) {
    // A large level's navigation mesh takes a while on the first frame; the user is told why.
    engine::NavigationWorld::SetBuildObserver([this, started = int64_t{0}](bool finished) mutable {
        // Called with false when a build starts and with true when it ends; the mutable lambda
        // keeps the start time between the two calls.
        if (!finished) {
            started = WallMillis();
            console_.Progress("building the navigation mesh ...");
            return;
        }
        const int64_t took = WallMillis() - started;
        if (took >= kSlowBuildMillis)
            console_.Note("ironvale: building the navigation mesh took " + SecondsText(took / 1000.0) + " s");
    });
}

RunLoop::~RunLoop() {
    // The observer captures this loop, so it must be removed before the loop is gone.
    engine::NavigationWorld::SetBuildObserver({});
}

void RunLoop::UseInput(InputScript& script) {
    // Only the address is kept, so the script must outlive the steps that use it.
    input_ = &script;
    inputStart_ = session_.seconds();
}

bool RunLoop::Step() {
    // Once a stop reason is set, further calls run no frame, and the reason stays as it is.
    if (!stopped_.empty()) return false;
    if (input_) input_->Apply(session_.engine(), session_.seconds() - inputStart_);
    session_.Step();
    AfterFrame();
    return stopped_.empty();
}

bool RunLoop::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
    const double end = session_.seconds() + maxSeconds;
    // The condition is tested before the time limit, so one that already holds returns true
    // without running a frame, even when maxSeconds is 0.
    while (!condition()) {
        if (session_.seconds() >= end || !Step()) return false;
    }
    return true;
}

bool RunLoop::RunFor(double seconds) {
    // Half a frame is taken off to absorb rounding in the summed time. With dt 1/60, 10 s ends at
    // about 9.992: frame 599 (9.983) is still below it and frame 600 (10.000) is past it, so a sum
    // just under 10 does not cost an extra frame.
    const double end = session_.seconds() + seconds - session_.options().dt * 0.5;
    while (session_.seconds() < end)
        if (!Step()) return false;
    return true;
}

void RunLoop::AfterFrame() {
    if (input_)
        for (const auto& miss : input_->TakeMissedClicks()) console_.Note("ironvale: " + miss);
    const auto& visits = session_.visits();
    for (; printScenes_ && printedVisits_ < visits.size(); ++printedVisits_) {
        const SceneVisit& v = visits[printedVisits_];
        console_.ClearProgress();
        out_ << SceneText(v.buildIndex, v.name) << " at " << SecondsText(v.atSeconds) << " s" << std::endl;
    }
    // Runs before ShowProgress, which reads the level and mode that are refreshed here.
    WatchLevel();
    ShowProgress();

    // The first write failure is kept. Below, a failure takes precedence over a signal, and a
    // signal over the game quitting.
    if (!outputError_.empty()) return;
    if (std::string e = session_.outputError(); !e.empty()) {
        outputError_ = e;
        stopped_ = e;
    } else if (const int signal = StopSignal()) {
        stopSignal_ = signal;
        stopped_ = std::string("stopped by ") + SignalName(signal);
    } else if (session_.engine().quitRequested()) {
        stopped_ = "the game quit";
    }
}

void RunLoop::WatchLevel() {
    const size_t loads = session_.sceneLoads();
    if (loads != levelLookedAt_) {
        // A scene load replaces the level; the new scene's level is looked for once.
        levelLookedAt_ = loads;
        level_ = session_.engine().FindObjectOfType<LevelManager>();
        levelReported_ = false;
        // A scene without a level leaves last_ alone, so the closing line still reports the last
        // level played after a return to a menu.
        if (LevelManager* m = level_.get()) {
            const engine::Scene scene = session_.engine().scenes().GetActiveScene();
            last_ = RunResult{};
            last_.scene = scene.buildIndex;
            last_.sceneName = scene.name;
            last_.mode = GameModeName(GameManager::Instance().gameMode);
            last_.level = m->Current;
        }
    }
    LevelManager* m = level_.get();
    if (!m || levelReported_ || !m->outcomeDecided()) return;
    levelReported_ = true;
    // Anything decided that is not lost counts as won.
    last_.outcome = GameManager::Instance().IsLost() ? LevelOutcome::Lost : LevelOutcome::Won;
    console_.ClearProgress();
    out_ << last_.mode << " level " << last_.level << " " << OutcomeName(last_.outcome) << " at "
         << SecondsText(session_.seconds()) << " s" << std::endl;
}

void RunLoop::ShowProgress() {
    // The frame count is tested first, so that most frames do not read the real-time clock.
    if (!console_.progressShown() || ++framesSinceClock_ < kFramesPerClockRead) return;
    framesSinceClock_ = 0;
    const int64_t now = WallMillis();
    if (now - lastProgressMillis_ < kProgressMillis) return;
    lastProgressMillis_ = now;
    const engine::Scene scene = session_.engine().scenes().GetActiveScene();
    std::string line = SecondsText(session_.seconds()) + " s  " + SceneText(scene.buildIndex, scene.name);
    if (LevelManager* m = level_.get()) line += "  " + last_.mode + " level " + std::to_string(m->Current);
    console_.Progress(line);
}

RunResult RunLoop::Finish(const std::string& reason) {
    // The session is ended only once; a later call just builds the result again.
    if (!finished_) {
        finished_ = true;
        session_.Finish();
        if (outputError_.empty())
            if (std::string e = session_.outputError(); !e.empty()) outputError_ = e;
    }
    console_.ClearProgress();
    RunResult r = last_;
    // An empty mode means no level was seen, so the scene active at the end is reported instead.
    if (r.mode.empty()) {
        const engine::Scene scene = session_.engine().scenes().GetActiveScene();
        r.scene = scene.buildIndex;
        r.sceneName = scene.name;
    }
    r.seconds = session_.seconds();
    r.coins = Preferences::Instance().Coins();
    r.stopSignal = stopSignal_;
    // The reason for an early stop wins over the caller's.
    r.endReason = stopped_.empty() ? reason : stopped_;
    return r;
}
