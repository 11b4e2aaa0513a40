#include "frontend/session/Session.h"

#include <stdexcept>

#include "engine/physics/navigation.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "frontend/boot/SceneRequirements.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"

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
    // The log file is opened before anything runs, so that a bad path is refused at once.
    if (!options_.logFile.empty()) {
        fileSink_ = std::make_shared<engine::FileSink>(options_.logFile);
        engine::Log::AddSink(fileSink_);
    }
    if (options_.consoleWarnings) {
        consoleSink_ = std::make_shared<WarningsOnly>(std::make_shared<engine::ConsoleSink>());
        engine::Log::AddSink(consoleSink_);
    }
    store_ = OpenStore(options_);
    engine::EngineOptions eo;
    eo.seed = options_.seed;
    eo.store = store_;
    if (options_.realTime) eo.wallClock = std::make_shared<engine::SystemWallClock>();
    engine_ = std::make_unique<engine::Engine>(eo);
    PlaceholderReader::Instance().SetResourceLoader(PlaceholderReader::ContentDirectory(options_.contentDir));
    // Levels are baked once per content and kept in the user's cache; a session without a store file
    // writes no cache file either.
    if (!options_.memoryStore)
        engine::NavigationWorld::Of(*engine_).cacheFolder(engine::NavigationWorld::DefaultCacheFolder());
    engine::RegisterScenes(*engine_, options_.contentDir, scene_map::Requirements());
    engine_->scenes().SubscribeSceneLoaded([this](const engine::Scene& s) {
        visits_.push_back({s.buildIndex, s.name, seconds()});
        engine::Log::Debug("Scene " + std::to_string(s.buildIndex) + " '" + s.name + "' loaded");
    });
}

Session::~Session() {
    Vardenix::SetServices(nullptr);
    services_ = {};
    engine_.reset();
    // After the engine's teardown, whose destroy hooks may still write.
    try {
        store_->Save();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("The store could not be saved: ") + e.what());
    }
    if (fileSink_) engine::Log::RemoveSink(fileSink_);
    if (consoleSink_) engine::Log::RemoveSink(consoleSink_);
}

void Session::UseServices(services::Services services) {
    services_ = std::move(services);
    Vardenix::SetServices(&services_);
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
    // The player leaves the app before it closes, as on a phone.
    engine_->SetApplicationPause(true);
    engine_->Quit();
    store_->Save();
}

std::string Session::outputError() const {
    return fileSink_ ? fileSink_->error() : std::string();
}
