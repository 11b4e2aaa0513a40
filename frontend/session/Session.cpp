#include "frontend/session/Session.h"

#include <fstream>
#include <stdexcept>

#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "services/sim/simulated_services.h"

namespace {

// Passes warnings and errors on to another sink.
class WarningsOnly : public engine::LogSink {
  public:
    explicit WarningsOnly(std::shared_ptr<engine::LogSink> to) : to_(std::move(to)) {}
    void Write(const engine::LogLine& line) override {
        if (line.level != engine::LogLevel::Debug) to_->Write(line);
    }

  private:
    std::shared_ptr<engine::LogSink> to_;
};

std::shared_ptr<engine::KeyValueStore> OpenStore(const SessionOptions& o) {
    if (o.memoryStore) return std::make_shared<engine::KeyValueStore>();
    const std::string path = o.dataDir.empty() ? engine::KeyValueStore::DefaultPath()
                                               : engine::KeyValueStore::PathInDir(o.dataDir);
    return std::make_shared<engine::KeyValueStore>(path);
}

}  // namespace

Session::Session(SessionOptions options) : options_(std::move(options)) {
    if (!(options_.dt > 0)) throw std::invalid_argument("the frame delta must be above 0");
    // Both files are opened before anything runs, so that a bad path is refused at once.
    if (!options_.eventsFile.empty())
        eventsFile_ = std::make_unique<engine::LineFile>(options_.eventsFile, "the events file");
    if (!options_.logFile.empty()) {
        fileSink_ = std::make_shared<engine::FileSink>(options_.logFile);
        engine::Log::AddSink(fileSink_);
    }
    if (options_.consoleWarnings) {
        consoleSink_ = std::make_shared<WarningsOnly>(std::make_shared<engine::ConsoleSink>());
        engine::Log::AddSink(consoleSink_);
    }
    engine::EngineOptions eo;
    eo.seed = options_.seed;
    eo.store = OpenStore(options_);
    if (options_.realTime) eo.wallClock = std::make_shared<engine::SystemWallClock>();
    engine_ = std::make_unique<engine::Engine>(eo);
    InstallServices();
    engine::RegisterScenes(*engine_, options_.contentDir);
    engine_->scenes().SubscribeSceneLoaded([this](const engine::Scene& s) {
        visits_.push_back({s.buildIndex, s.name, seconds()});
        engine::Log::Debug("Scene " + std::to_string(s.buildIndex) + " '" + s.name + "' loaded");
    });
}

Session::~Session() {
    // The simulators answer through the engine: they go first.
    Vardenix::SetServices(nullptr);
    if (sims_) sims_->context().scheduler().joinThreads();
    sims_.reset();
    engine_.reset();
    if (fileSink_) engine::Log::RemoveSink(fileSink_);
    if (consoleSink_) engine::Log::RemoveSink(consoleSink_);
}

void Session::InstallServices() {
    sims_ = std::make_unique<services::sim::SimulatedServices>(*engine_);
    // Without a scenario of its own the run gets the shipped default one.
    const std::string scenario =
        options_.simFile.empty() ? options_.contentDir + "/sim/default.json" : options_.simFile;
    if (!options_.simFile.empty() || std::ifstream(scenario)) sims_->loadScenarioFile(scenario);
    if (eventsFile_)
        sims_->analyticsLog().onEvent([file = eventsFile_.get()](const services::sim::AnalyticsEvent& e) {
            file->Write(e.toJson().dump());
        });
    registry_ = std::make_unique<services::Services>(sims_->services());
    Vardenix::SetServices(registry_.get());
    PlaceholderReader::Instance().SetResourceLoader(PlaceholderReader::ContentDirectory(options_.contentDir));
}

void Session::Boot() {
    engine_->scenes().LoadImmediately(0);
    // The splash scene's first frame is the app's first moment: its start-up begins at time 0.
    engine_->FrameSeconds(0);
}

void Session::Step() {
    if (options_.realTime) {
        if (!realClock_) realClock_ = std::make_unique<engine::RealTimeClock>();
        // At least a millisecond: game code divides by the frame time.
        engine_->Frame(
            std::clamp<int64_t>(realClock_->Lap(), 1000, static_cast<int64_t>(kMaxRealFrame * 1e6)));
    } else {
        engine_->FrameSeconds(options_.dt);
    }
    if (options_.onFrame) options_.onFrame(*this);
}

void Session::RunFor(double s) {
    const double end = seconds() + s - options_.dt * 0.5;
    while (seconds() < end && !engine_->quitRequested()) Step();
}

bool Session::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
    const double end = seconds() + maxSeconds;
    while (!condition()) {
        if (seconds() >= end || engine_->quitRequested()) return false;
        Step();
    }
    return true;
}

void Session::Finish() {
    if (finished_) return;
    finished_ = true;
    engine_->Quit();
    engine_->store().Save();
    if (sims_) sims_->context().scheduler().joinThreads();
    if (eventsFile_) {
        sims_->analyticsLog().onEvent({});
        eventsFile_->Close();
    }
}

std::string Session::outputError() const {
    if (fileSink_)
        if (std::string e = fileSink_->error(); !e.empty()) return e;
    return eventsFile_ ? eventsFile_->error() : std::string();
}
