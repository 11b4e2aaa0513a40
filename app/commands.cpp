#include "app/commands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "app/catalog.h"
#include "app/console.h"
#include "app/outcome.h"
#include "app/run_loop.h"
#include "app/simulated_screen.h"
#include "autopilot/hands.h"
#include "autopilot/level_player.h"
#include "autopilot/world.h"
#include "core/GameManager.h"
#include "engine/log.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "frontend/boot/SceneRequirements.h"
#include "gameplay/level/LevelController.h"
#include "services/sim/simulated_services.h"

namespace {

// Boots scene 0 and plays until the main menu (build index 1) is the active scene and has had its first
// frame, in which it initialises the ads layer. False when the run had to end first (a signal, a failed
// write).
bool BootToMainMenu(Session& s, RunLoop& loop) {
    s.Boot();
    auto& scenes = s.engine().scenes();
    if (loop.RunUntil([&] { return scenes.GetActiveScene().buildIndex == 1; }, kBootSeconds))
        return loop.Step();
    if (!loop.outputError().empty() || loop.stopSignal()) return false;
    throw std::runtime_error(s.engine().quitRequested() ? "the game quit before the main menu was reached"
                                                        : "the main menu was not reached within " +
                                                              SecondsText(kBootSeconds) + " s of start-up");
}

// Prints the closing line and gives the exit status; a failed write of the log or events file is
// reported as the error it is.
// The simulated time reported counts from `since`.
int Close(RunLoop& loop, const std::string& command, const std::string& reason, double since,
          std::ostream& out) {
    RunResult r = loop.Finish(reason);
    r.seconds -= since;
    out << r.ClosingLine(command) << std::endl;
    if (!loop.outputError().empty()) throw std::runtime_error(loop.outputError());
    return r.ExitStatus();
}

// The scene, mode and level a run plays: the flags first, then what the input file was written for.
struct Target {
    const CatalogScene* scene = nullptr;
    std::string mode;
    int level = 0;
};

Target ChooseTarget(const Catalog& catalog, const RunArgs& args, const InputScript& script) {
    const bool sceneFromFile = args.scene.empty();
    const std::string sceneText = sceneFromFile ? script.scene() : args.scene;
    if (sceneText.empty())
        throw UsageError("run needs --scene (or an input file that names its scene); scenes: " +
                         catalog.SceneList());
    Target t;
    t.scene = catalog.Find(sceneText);
    if (!t.scene)
        throw UsageError((sceneFromFile ? script.label() + ": " : std::string()) + "no scene " + sceneText +
                         " (scenes: " + catalog.SceneList() + ")");
    t.mode = args.mode.empty() ? script.mode() : args.mode;
    // A gameplay scene plays its own mode's levels unless told otherwise: --scene 6 --level 1 is Team 1.
    if (t.mode.empty()) t.mode = t.scene->levelMode;
    const bool levelFromFile = args.level == 0;
    t.level = levelFromFile ? script.level() : args.level;
    if (t.level > 0) {
        // Without a mode of its own a scene plays the run state's (Survival in a new process).
        const std::string mode = !t.mode.empty() ? t.mode : GameModeName(GameManager::Instance().gameMode);
        const CatalogScene* holder = !t.scene->levels.empty() ? t.scene : catalog.SceneOfMode(mode);
        if (holder && t.level > static_cast<int>(holder->levels.size()))
            throw UsageError((levelFromFile ? script.label() + ": level " : std::string("--level ")) +
                             std::to_string(t.level) + ": scene " + std::to_string(holder->buildIndex) +
                             " \"" + holder->name + "\" has " + holder->levelMode + " levels 1 to " +
                             std::to_string(holder->levels.size()));
    }
    return t;
}

// A click on a name no scene has would do nothing: refused before the run, with the target's buttons.
void CheckClicks(const Catalog& catalog, const Target& target, const InputScript& script) {
    for (const auto& [entry, name] : script.clicks()) {
        const std::string object = name.substr(name.rfind('/') + 1);
        if (catalog.HasButton(object)) continue;
        std::vector<std::string> here = target.scene->buttons;
        if (target.level > 0 && target.level <= static_cast<int>(target.scene->levels.size())) {
            const auto& own = target.scene->levels[static_cast<size_t>(target.level - 1)].buttons;
            here.insert(here.end(), own.begin(), own.end());
        }
        throw UsageError(script.label() + ": entry " + std::to_string(entry) +
                         ": no scene has a clickable button '" + name + "' (scene " +
                         std::to_string(target.scene->buildIndex) + "'s: " + CommaList(here) + ")");
    }
}

}  // namespace

void PrintStartup(std::ostream& out, Program& program) {
    for (const SceneVisit& v : program.session().visits()) {
        if (v.buildIndex != 1) continue;
        out << "start-up: main menu after " << SecondsText(v.atSeconds) << " s";
        const auto reported = program.sims().analyticsLog().last("firebase", "SDKStartTime");
        if (const auto* p = reported ? reported->param("Seconds") : nullptr)
            out << " (SDKStartTime " << p->value.dump() << " s)";
        out << std::endl;
        return;
    }
    out << "start-up: the main menu was not reached" << std::endl;
}

ProgramOptions ForTheExecutable(ProgramOptions o) {
    // The console shows game and layer log lines only with --verbose (Console::EchoLog).
    o.consoleWarnings = false;
    return o;
}

int PlayUntilItEnds(const ProgramOptions& options, const ConsoleFlags& flags, const std::string& command,
                    std::ostream& out) {
    InstallStopHandlers();
    Console console(flags.progress || Console::StderrIsTerminal());
    if (flags.verbose) console.EchoLog();
    Program program(ForTheExecutable(options));
    Session& s = program.session();
    RunLoop loop(program, out, console);
    s.Boot();
    while (loop.Step()) {
    }
    return Close(loop, command, "", 0, out);
}

int Run(const ProgramOptions& options, const ConsoleFlags& flags, const RunArgs& args, std::ostream& out) {
    InputScript script;
    try {
        script = args.inputFile.empty() ? InputScript::FromJson("[]", "input")
                                        : InputScript::FromFile(args.inputFile);
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
    if (!args.inputFile.empty() && !args.recordFile.empty())
        throw UsageError("--input and --record-input: the autopilot plays a recorded run by itself");
    const Catalog catalog = Catalog::Read(options.contentDir);
    const Target target = ChooseTarget(catalog, args, script);
    CheckClicks(catalog, target, script);

    InstallStopHandlers();
    Console console(flags.progress || Console::StderrIsTerminal());
    if (flags.verbose) console.EchoLog();
    Program program(ForTheExecutable(options));
    Session& s = program.session();
    RunLoop loop(program, out, console);
    loop.PrintScenes(false);
    if (!BootToMainMenu(s, loop)) return Close(loop, "run", "", 0, out);

    // The chosen mode and level go into the run state before the scene reads them, as level select
    // would leave them.
    if (!target.mode.empty() || target.level > 0) {
        auto& gm = GameManager::Instance();
        if (!target.mode.empty()) {
            const auto mode = GameModeFromName(target.mode);
            if (!mode)
                throw UsageError("unknown mode " + target.mode + " (Survival, Team, Sniper, CityMode)");
            gm.gameMode = *mode;
        }
        if (target.level > 0) gm.CurrentLevel = target.level;
        gm.SessionStatus = 1;
    }
    s.engine().scenes().LoadImmediately(target.scene->buildIndex);
    loop.PrintScenes(true);
    const double start = s.seconds();
    if (args.recordFile.empty()) {
        loop.UseInput(script);
        loop.RunFor(args.seconds);
        return Close(loop, "run", "", start, out);
    }
    // The autopilot plays the level; what its hands do is kept as an input file that replays the run.
    SimulatedScreen screen(program.sims());
    autopilot::World world(s.engine(), screen);
    autopilot::Hands hands(s.engine(), screen);
    hands.Record([&] { return s.seconds() - start; });
    autopilot::LevelPlayer player(world, hands);
    const double end = start + args.seconds - s.options().dt * 0.5;
    while (s.seconds() < end) {
        player.Frame();
        if (!loop.Step()) break;
    }
    const int status = Close(loop, "run", "", start, out);
    std::ofstream file(args.recordFile);
    file << "{\"scene\": " << target.scene->buildIndex;
    if (!target.mode.empty()) file << ", \"mode\": \"" << target.mode << "\"";
    if (target.level > 0) file << ", \"level\": " << target.level;
    file << ",\n \"_note\": \"played by the autopilot (ironvale run --record-input)\",\n \"events\": [\n"
         << hands.RecordedEntries() << "\n]}\n";
    if (!file) throw std::runtime_error("cannot write " + args.recordFile);
    return status;
}

int ValidateContentCommand(const std::string& contentDir, std::ostream& out, std::ostream& err) {
    const engine::ContentReport report =
        engine::ValidateContent(contentDir, scene_map::Requirements(), &LevelController::Describe);
    for (const auto& e : report.errors) err << e.ToString() << "\n";
    if (!report.errors.empty()) {
        err << "ironvale: validate-content: " << report.errors.size() << " error(s) in " << contentDir
            << "\n";
        return exit_status::kError;
    }
    for (const auto& l : report.levelReports)
        out << l.mode << " " << l.number << " " << l.id << " \"" << l.title << "\": " << l.summary << "\n";
    out << "content OK: " << report.scenes << " scenes, " << report.levels << " levels, " << report.templates
        << " templates\n";
    return 0;
}

int PrintPrefs(const std::string& dataDir, bool create, std::ostream& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!create && !dataDir.empty() && !fs::is_directory(dataDir, ec))
        throw std::runtime_error("prefs: no data folder " + dataDir +
                                 " (a run creates it; --create makes an empty store there)");
    const std::string path = dataDir.empty() ? engine::KeyValueStore::DefaultPath(create)
                                             : engine::KeyValueStore::PathInDir(dataDir, create);
    // Reading never makes a store: a folder that holds none has no keys.
    if (!create && !fs::exists(path, ec)) return 0;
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

int PrintScenes(const std::string& contentDir, const std::string& scene, std::ostream& out) {
    const Catalog catalog = Catalog::Read(contentDir);
    if (scene.empty()) {
        catalog.PrintOverview(out);
        return 0;
    }
    const CatalogScene* s = catalog.Find(scene);
    if (!s) throw UsageError("no scene " + scene + " (scenes: " + catalog.SceneList() + ")");
    catalog.PrintScene(*s, out);
    return 0;
}
