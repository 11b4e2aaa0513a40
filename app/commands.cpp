#include "app/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "core/GameManager.h"
#include "engine/log.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "frontend/boot/SceneRequirements.h"
#include "services/sim/simulated_services.h"

namespace {

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

void PrintVisit(std::ostream& out, const SceneVisit& v) {
    out << "scene " << v.buildIndex << " \"" << v.name << "\" at " << Seconds(v.atSeconds) << " s\n";
}

// How long the splash scene took to open the main menu, and what the layer reported for it.
void PrintStartup(std::ostream& out, Session& s) {
    for (const SceneVisit& v : s.visits()) {
        if (v.buildIndex != 1) continue;
        out << "start-up: main menu after " << Seconds(v.atSeconds) << " s";
        const auto reported = s.sims().analyticsLog().last("firebase", "SDKStartTime");
        if (const auto* p = reported ? reported->param("Seconds") : nullptr)
            out << " (SDKStartTime " << p->value.dump() << " s)";
        out << "\n";
        return;
    }
    out << "start-up: the main menu was not reached\n";
}

// Boots scene 0 and runs until the main menu (build index 1) is the active scene and has had its first
// frame, in which it initialises the ads layer.
void BootToMainMenu(Session& s) {
    s.Boot();
    auto& scenes = s.engine().scenes();
    if (!s.RunUntil([&] { return scenes.GetActiveScene().buildIndex == 1; }, kBootSeconds))
        throw std::runtime_error(s.engine().quitRequested() ? "the game quit before the main menu was reached"
                                                            : "the main menu was not reached within " +
                                                                  Seconds(kBootSeconds) + " s of start-up");
    s.Step();
}

// The buttons autoplay taps, as a finger would: in the scene with that build index, once a visit, a
// while after the scene came up and no full-screen ad covered it, in this order. From the menu it plays
// Survival level 1 with the first character and gun.
struct AutoTap {
    int buildIndex;
    double afterSeconds;
    const char* button;
};
constexpr AutoTap kAutoTaps[] = {
    {1, 1.0, "PlayBtn"}, {2, 1.0, "ModeSurvival"}, {2, 1.5, "Level1"},
    {2, 2.0, "PlayBtn"}, {5, 1.0, "SelectBtn"},    {3, 1.0, "SelectBtn"},
};

// Where autoplay is in the taps of the current scene visit.
struct AutoTapper {
    size_t visit = 0;       // number of visits when the current one began
    size_t next = 0;        // index into kAutoTaps of the next tap to consider
    double clearSince = 0;  // when the screen was last uncovered by a full-screen ad

    // Taps the current scene's next button when it is due.
    void Step(Session& s) {
        if (s.sims().adOnScreen()) {
            clearSince = s.seconds();
            return;
        }
        if (s.visits().empty()) return;
        if (visit != s.visits().size()) visit = s.visits().size(), next = 0;
        const SceneVisit& current = s.visits().back();
        const double since = std::max(current.atSeconds, clearSince);
        for (; next < std::size(kAutoTaps); ++next) {
            const AutoTap& tap = kAutoTaps[next];
            if (tap.buildIndex != current.buildIndex) continue;
            if (s.seconds() - since < tap.afterSeconds) return;
            if (!ClickWidget(s.engine(), tap.button))
                engine::Log::Warning(std::string("autoplay: no button '") + tap.button + "' to tap");
        }
    }
};

engine::Scene ResolveScene(engine::SceneManager& scenes, const std::string& text) {
    int index = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    const bool numeric = ec == std::errc() && end == text.data() + text.size();
    if (numeric ? !scenes.Has(index) : !scenes.Has(text)) throw std::runtime_error("no scene " + text);
    return numeric ? engine::Scene{index, ""} : engine::Scene{-1, text};
}

}  // namespace

int Autoplay(const SessionOptions& options, std::ostream& out) {
    Session s(options);
    s.Boot();
    size_t printed = 0;
    double lastChange = s.seconds();
    auto flush = [&] {
        for (; printed < s.visits().size(); ++printed) {
            PrintVisit(out, s.visits()[printed]);
            lastChange = s.visits()[printed].atSeconds;
        }
    };
    flush();
    std::string reason;
    AutoTapper tapper;
    while (reason.empty()) {
        tapper.Step(s);
        s.Step();
        flush();
        // The splash scene has time limits of its own, all within the boot allowance.
        const bool menuReached = std::any_of(s.visits().begin(), s.visits().end(),
                                             [](const SceneVisit& v) { return v.buildIndex == 1; });
        const double idleLimit = menuReached ? kAutoplayIdleSeconds : kBootSeconds;
        if (s.engine().quitRequested())
            reason = "the game quit";
        else if (s.seconds() - lastChange >= idleLimit)
            reason = "no scene change for " + Seconds(idleLimit) + " s";
        else if (s.seconds() >= kAutoplayMaxSeconds)
            reason = "time limit";
    }
    s.Finish();
    PrintStartup(out, s);
    out << "autoplay: ended after " << Seconds(s.seconds()) << " s (" << reason << ")\n";
    return 0;
}

int Run(const SessionOptions& options, const RunArgs& args, std::ostream& out) {
    InputScript script =
        args.inputFile.empty() ? InputScript::FromJson("[]", "input") : InputScript::FromFile(args.inputFile);
    Session s(options);
    BootToMainMenu(s);
    auto& scenes = s.engine().scenes();
    const engine::Scene target = ResolveScene(scenes, args.scene);
    // The chosen mode and level go into the run state before the scene reads them, as level select
    // would leave them.
    if (!args.mode.empty() || args.level > 0) {
        auto& gm = GameManager::Instance();
        if (!args.mode.empty()) {
            static const std::pair<const char*, GameManager::GameModes> kModes[] = {
                {"Survival", GameManager::GameModes::Survival},
                {"Team", GameManager::GameModes::Team},
                {"Sniper", GameManager::GameModes::Sniper},
                {"CityMode", GameManager::GameModes::CityMode}};
            bool known = false;
            for (const auto& [name, mode] : kModes)
                if (args.mode == name) {
                    gm.gameMode = mode;
                    known = true;
                }
            if (!known)
                throw std::runtime_error("unknown mode " + args.mode + " (Survival, Team, Sniper, CityMode)");
        }
        if (args.level > 0) gm.CurrentLevel = args.level;
        gm.SessionStatus = 1;
    }
    if (target.buildIndex >= 0)
        scenes.LoadImmediately(target.buildIndex);
    else
        scenes.LoadImmediately(target.name);
    const engine::Scene active = scenes.GetActiveScene();
    const double start = s.seconds();
    const double end = start + args.seconds - options.dt * 0.5;
    size_t printed = s.visits().size();
    while (s.seconds() < end && !s.engine().quitRequested()) {
        script.Apply(s.engine(), s.seconds() - start);
        s.Step();
        for (; printed < s.visits().size(); ++printed) PrintVisit(out, s.visits()[printed]);
    }
    const double ran = s.seconds() - start;
    s.Finish();
    out << "run: scene " << active.buildIndex << " \"" << active.name << "\" for " << Seconds(ran) << " s\n";
    return 0;
}

int ValidateContentCommand(const std::string& contentDir, std::ostream& out, std::ostream& err) {
    const engine::ContentReport report = engine::ValidateContent(contentDir, scene_map::Requirements());
    for (const auto& e : report.errors) err << e.ToString() << "\n";
    if (!report.errors.empty()) {
        err << "ironvale: validate-content: " << report.errors.size() << " error(s) in " << contentDir
            << "\n";
        return 1;
    }
    out << "content OK: " << report.scenes << " scenes, " << report.levels << " levels, " << report.templates
        << " templates\n";
    return 0;
}

int PrintPrefs(const std::string& dataDir, std::ostream& out) {
    const std::string path =
        dataDir.empty() ? engine::KeyValueStore::DefaultPath() : engine::KeyValueStore::PathInDir(dataDir);
    engine::KeyValueStore store(path);
    for (const auto& [key, value] : store.All()) {
        out << key << '\t';
        if (auto* i = std::get_if<int>(&value)) {
            out << "int\t" << *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, *f);
            out << "float\t" << std::string(buf, r.ptr);
        } else {
            out << "string\t" << std::get<std::string>(value);
        }
        out << '\n';
    }
    return 0;
}
