/*
 * Joins a session to the simulated services and, when asked, writes their analytics events to a
 * file. The constructor builds the services over the session's engine, loads a scenario and only
 * then hands them to the session. Finish ends the session first, then joins the service threads,
 * then closes the file.
 */
#include "app/program.h"

#include <fstream>

namespace {
std::unique_ptr<engine::LineFile> OpenEvents(const std::string& path) {
    return path.empty() ? nullptr : std::make_unique<engine::LineFile>(path, "the events file");
}
}  // namespace

SessionOptions Program::ForSession(const ProgramOptions& options, Program* self) {
    SessionOptions o = options;
    // self is still under construction here, so its pointer is only stored. onFrame_ is
    // initialised before session_, so the hook is already in place when the session receives this
    // callback.
    if (options.onProgramFrame)
        o.onFrame = [self, session = options.onFrame](Session& s) {
            if (session) session(s);
            self->onFrame_(*self);
        };
    return o;
}

Program::Program(const ProgramOptions& options)
    : eventsFile_(OpenEvents(options.eventsFile)),
      onFrame_(options.onProgramFrame),
      session_(ForSession(options, this)) {
    sims_ = std::make_unique<services::sim::SimulatedServices>(session_.engine());
    // Without a scenario of its own the run gets the shipped default one.
    const std::string scenario =
        options.simFile.empty() ? options.contentDir + "/sim/default.json" : options.simFile;
    // A missing default scenario is skipped, but a named one is always loaded, so that its failure
    // is reported.
    if (!options.simFile.empty() || std::ifstream(scenario)) sims_->loadScenarioFile(scenario);
    if (eventsFile_)
        sims_->analyticsLog().onEvent([file = eventsFile_.get()](const services::sim::AnalyticsEvent& e) {
            file->Write(e.toJson().dump());
        });
    session_.UseServices(sims_->services());
}

void Program::Finish() {
    if (finished_) return;
    finished_ = true;
    session_.Finish();
    sims_->context().scheduler().joinThreads();
    if (eventsFile_) {
        // The callback holds a raw pointer to the file, so it is detached before the file is
        // closed.
        sims_->analyticsLog().onEvent({});
        eventsFile_->Close();
    }
}

std::string Program::outputError() const {
    if (std::string e = session_.outputError(); !e.empty()) return e;
    return eventsFile_ ? eventsFile_->error() : std::string();
}
