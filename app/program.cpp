#include "app/program.h"

#include <fstream>

Program::Program(const ProgramOptions& options) : eventsFile_(options.eventsFile), session_(options) {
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
