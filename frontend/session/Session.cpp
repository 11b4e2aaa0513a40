#include "frontend/session/Session.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/physics/navigation.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/boot/SceneRequirements.h"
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
    // Levels are baked once per content and kept in the user's cache; a session without a store file
    // writes no cache file either.
    if (!options_.memoryStore)
        engine::NavigationWorld::Of(*engine_).cacheFolder(engine::NavigationWorld::DefaultCacheFolder());
    InstallServices();
    engine::RegisterScenes(*engine_, options_.contentDir, scene_map::Requirements());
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
    if (sims_ && !options_.eventsFile.empty()) sims_->analyticsLog().save(options_.eventsFile);
}

// ---------------------------------------------------------------- input

namespace {

std::vector<std::string> Names(const nlohmann::json& v, const std::string& where) {
    if (v.is_string()) return {v.get<std::string>()};
    if (v.is_array() &&
        std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_string(); }))
        return v.get<std::vector<std::string>>();
    throw std::runtime_error(where + ": expected a name or a list of names");
}

engine::GameObject* FindByPath(engine::Engine& engine, const std::string& path) {
    const size_t slash = path.find('/');
    engine::GameObject* root = engine.Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

}  // namespace

InputScript InputScript::FromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the input file " + path);
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), path);
}

InputScript InputScript::FromJson(const std::string& text, const std::string& label) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(label + ": invalid JSON: " + e.what());
    }
    if (!doc.is_array()) throw std::runtime_error(label + ": expected a list of timed entries");
    InputScript script;
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        const std::string where = label + ": entry " + std::to_string(i);
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0)
            throw std::runtime_error(where + ": expected {\"t\": seconds, ...}");
        Entry entry;
        entry.t = e["t"].get<double>();
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            if (k == "t") continue;
            if (k == "axis") {
                if (!it->is_object()) throw std::runtime_error(where + ": \"axis\" is {\"Name\": value}");
                for (auto a = it->begin(); a != it->end(); ++a) {
                    if (!a->is_number())
                        throw std::runtime_error(where + ": axis " + a.key() + " needs a number");
                    entry.axes.emplace_back(a.key(), a->get<float>());
                }
            } else if (k == "press") {
                entry.press = Names(*it, where + ": press");
            } else if (k == "hold") {
                entry.hold = Names(*it, where + ": hold");
            } else if (k == "release") {
                entry.release = Names(*it, where + ": release");
            } else if (k == "click") {
                entry.click = Names(*it, where + ": click");
            } else {
                throw std::runtime_error(where + ": unknown key '" + k +
                                         "' (t, axis, press, hold, release, click)");
            }
        }
        script.entries_.push_back(std::move(entry));
    }
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.t < b.t; });
    return script;
}

void InputScript::Apply(engine::Engine& engine, double seconds) {
    auto& input = engine.input();
    while (next_ < entries_.size() && entries_[next_].t <= seconds + 1e-9) {
        const Entry& e = entries_[next_++];
        for (const auto& [name, value] : e.axes) input.SetAxis(name, value);
        for (const auto& n : e.press) input.TapButton(n);
        for (const auto& n : e.hold) input.SetButton(n, true);
        for (const auto& n : e.release) input.SetButton(n, false);
        for (const auto& n : e.click)
            if (!ClickWidget(engine, n)) engine::Log::Warning("input: no clickable button '" + n + "'");
    }
}

bool ClickWidget(engine::Engine& engine, const std::string& nameOrPath) {
    engine::GameObject* go = FindByPath(engine, nameOrPath);
    if (!go) return false;
    if (auto* b = go->GetComponent<engine::Button>()) return b->Click();
    if (auto* t = go->GetComponent<engine::Toggle>()) return t->Click();
    return false;
}
