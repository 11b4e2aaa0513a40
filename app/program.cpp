#include "app/program.h"

#include <fstream>

SessionOptions Program::ForSession(const ProgramOptions& options, Program* self) {
    SessionOptions o = options;
    if (options.onProgramFrame)
        o.onFrame = [self, session = options.onFrame](Session& s) {
            if (session) session(s);
            self->onFrame_(*self);
        };
    return o;
}

Program::Program(const ProgramOptions& options)
    : eventsFile_(options.eventsFile), onFrame_(options.onProgramFrame), session_(ForSession(options, this)) {
    sims_ = std::make_unique<services::sim::SimulatedServices>(session_.engine());
    // Without a scenario of its own the run gets the shipped default one.
    const std::string scenario =
        options.simFile.empty() ? options.contentDir + "/sim/default.json" : options.simFile;
    if (!options.simFile.empty() || std::ifstream(scenario)) sims_->loadScenarioFile(scenario);
    session_.UseServices(sims_->services());
}

void Program::Finish() {
    session_.Finish();
    sims_->context().scheduler().joinThreads();
    if (!eventsFile_.empty()) sims_->analyticsLog().save(eventsFile_);
}
