#pragma once
// The executable's wiring: a session over the simulated services, scripted by a scenario file, with the
// services' analytics log streamed to the events file as it happens.
#include <functional>
#include <memory>
#include <string>

#include "engine/line_file.h"
#include "frontend/session/Session.h"
#include "services/sim/simulated_services.h"

class Program;

struct ProgramOptions : SessionOptions {
    std::string eventsFile;  // the simulated services' analytics log (JSON lines), as it happens
    std::string simFile;     // the simulated services' scenario; empty: the content's default one
    // Called after every frame, after the session's own onFrame (a window draws here).
    std::function<void(Program&)> onProgramFrame;
};

class Program {
  public:
    // Opens the events file (std::runtime_error) before anything runs; throws what Session throws, and
    // services::sim::ScenarioError for a scenario that does not read.
    explicit Program(const ProgramOptions& options);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Session& session() { return session_; }
    services::sim::SimulatedServices& sims() { return *sims_; }

    // The session's orderly end; then no service answers any more and the events file is closed.
    void Finish();
    // Empty while every line reached the log and events files, else the first failure.
    std::string outputError() const;

  private:
    static SessionOptions ForSession(const ProgramOptions& options, Program* self);

    std::unique_ptr<engine::LineFile> eventsFile_;
    std::function<void(Program&)> onFrame_;
    Session session_;
    // Goes before the session and the events file: its threads are joined while the engine still runs.
    std::unique_ptr<services::sim::SimulatedServices> sims_;
    bool finished_ = false;
};
