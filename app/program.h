#pragma once
// The executable's wiring: a session over the simulated services, scripted by a scenario file, and the
// services' analytics log written when the run ends.
#include <functional>
#include <memory>
#include <string>

#include "frontend/session/Session.h"
#include "services/sim/simulated_services.h"

class Program;

struct ProgramOptions : SessionOptions {
    std::string eventsFile;  // the simulated services' analytics log (JSON lines)
    std::string simFile;     // the simulated services' scenario; empty: the content's default one
    // Called after every frame, after the session's own onFrame (a window draws here).
    std::function<void(Program&)> onProgramFrame;
};

class Program {
  public:
    // Throws what Session throws, and services::sim::ScenarioError for a scenario that does not read.
    explicit Program(const ProgramOptions& options);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Session& session() { return session_; }
    services::sim::SimulatedServices& sims() { return *sims_; }

    // The session's orderly end; then no service answers any more and the analytics log is written.
    void Finish();

  private:
    static SessionOptions ForSession(const ProgramOptions& options, Program* self);

    std::string eventsFile_;
    std::function<void(Program&)> onFrame_;
    Session session_;
    // Goes before the session: its threads are joined while the engine still runs.
    std::unique_ptr<services::sim::SimulatedServices> sims_;
};
