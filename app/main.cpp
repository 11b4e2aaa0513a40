// ironvale: the headless game. Frames have a fixed delta and nothing waits: simulated time runs as
// fast as the machine allows.
#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/autoplay.h"
#include "app/check_config.h"
#include "app/commands.h"
#include "app/flags.h"
#include "app/outcome.h"
#include "app/window_commands.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"

#ifndef IRONVALE_CONTENT_DIR
// A relative fallback, resolved against the working directory, for builds that do not define the
// folder themselves.
#define IRONVALE_CONTENT_DIR "content"
#endif

// Registers the subcommands, parses the command line, then dispatches to one command and maps its
// exceptions to exit statuses. CLI11 writes into the locals bound here, so they are declared in
// main's own scope and live through both parsing and dispatch. Several subcommands bind the same
// options, console and windowArgs, which works because one invocation runs just one of them.
int main(int argc, char** argv) {
    CLI::App app{"Ironvale, headless: scenes run on simulated time as fast as the machine allows."};
    // Exactly one subcommand is accepted; none at all, or two, is a parse error.
    app.require_subcommand(1);
    app.footer(ExitStatusHelp());
    // Replaces CLI11's own failure text with one line in the same "ironvale: ..." form as the
    // handlers below.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "ironvale: " + std::string(e.what()) + " (see --help)\n";
    });

    SessionOptions options;
    // Set before any flag is registered, because the help texts copy the current value as the
    // default.
    options.contentDir = IRONVALE_CONTENT_DIR;
    ConsoleFlags console;

    auto* autoplay = app.add_subcommand(
        "autoplay", "Play the whole game with the autopilot, from the splash screen through every level");
    AddRunFlags(*autoplay, options, console);
    AutoplayArgs autoplayArgs;
    AddAutoplayFlags(*autoplay, autoplayArgs);
    WindowArgs windowArgs;
    AddWindowFlags(*autoplay, windowArgs);

    RunArgs run;
    auto* runCmd =
        app.add_subcommand("run", "Boot to the main menu, then load a scene and play it for a while");
    // The scene has no check here, since whether an index or name exists depends on the content
    // folder, which is itself an option.
    runCmd
        ->add_option("--scene", run.scene,
                     "Build index or name of the scene to play (default: the input file's scene)")
        ->type_name("N|NAME");
    // IsMember compares the exact spelling, so "survival" is refused while "Survival" passes.
    runCmd
        ->add_option("--mode", run.mode,
                     "Game mode for a gameplay scene (default: the input file's, else the scene's own)")
        ->type_name("MODE")
        ->check(CLI::IsMember({"Survival", "Team", "Sniper", "CityMode"}));
    // The range starts at 1 because 0 in RunArgs means that no level was given.
    runCmd
        ->add_option("--level", run.level,
                     "Level number for a gameplay scene (default: the input file's, else the stored one)")
        ->type_name("N")
        ->check(WholeNumberFrom(1, 1000, "a level number from 1 (ironvale scenes lists them)"));
    runCmd->add_option("--seconds", run.seconds, "Simulated seconds to play the scene (default: 10)")
        ->type_name("SECONDS")
        ->check(NumberFrom(0, 360000, "a number of simulated seconds from 0 to 360000"));
    runCmd
        ->add_option("--input", run.inputFile,
                     "Timed axis, button and click events, JSON (see content/README.md; default: none)")
        ->type_name("FILE")
        ->check(ExistingFileCheck());
    AddRunFlags(*runCmd, options, console);
    AddWindowFlags(*runCmd, windowArgs);

    // Kept apart from run, so that the two commands do not share values or defaults.
    RunArgs playRun;
    auto* play = AddPlayCommand(app, playRun, windowArgs);
    AddRunFlags(*play, options, console);

    std::string sceneToList;
    auto* scenes = app.add_subcommand(
        "scenes",
        "List the scenes and the levels of each mode; with a scene, its levels and clickable buttons");
    scenes->alias("list");
    scenes->add_option("SCENE", sceneToList, "Build index or name of a scene (default: all of them)");
    scenes
        ->add_option("--content", options.contentDir, "Content folder (default: " + options.contentDir + ")")
        ->type_name("DIR")
        ->check(ExistingDirectoryCheck());

    auto* validate =
        app.add_subcommand("validate-content", "Load every scene, level and template and report all errors");
    validate
        ->add_option("--content", options.contentDir, "Content folder (default: " + options.contentDir + ")")
        ->type_name("DIR")
        ->check(ExistingDirectoryCheck());

    bool createStore = false;
    auto* prefs = app.add_subcommand("prefs", "Print every stored key and value");
    prefs
        ->add_option("--data-dir", options.dataDir,
                     "Folder of the key-value store (default: the user's data folder)")
        ->type_name("DIR");
    prefs->add_flag("--create", createStore,
                    "Make an empty store when the folder has none, instead of refusing (default: off)");

    std::string configFile;
    auto* checkConfig = app.add_subcommand(
        "check-config", "Read an ads configuration text as the layer would and report what it sets up");
    checkConfig->add_option("FILE", configFile, "The configuration text (JSON)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the failure message and returns CLI11's own code. That is 0 for
        // --help; every other code becomes 2, so that CLI11's numbers do not leak into the
        // documented statuses.
        return app.exit(e) == 0 ? 0 : exit_status::kUsage;
    }

    // The handlers go from specific to general. UsageError is a std::runtime_error, so placed
    // after std::exception it would not be reached, and refused arguments would exit with 1
    // instead of 2.
    try {
        // A subcommand converts to true when it was given on the command line. This one is
        // dispatched before the WindowFront below is built, because it receives windowArgs itself.
        if (*play) return Play(options, console, playRun, windowArgs, std::cout);
        // Named so that it lives until the try block is left and therefore spans whichever command
        // runs below. An exception from its constructor reaches the same handlers.
        const WindowFront window(options, windowArgs, false);
        if (*autoplay) return Autoplay(options, console, autoplayArgs, std::cout);
        if (*runCmd) return Run(options, console, run, std::cout);
        if (*scenes) return PrintScenes(options.contentDir, sceneToList, std::cout);
        if (*validate) return ValidateContentCommand(options.contentDir, std::cout, std::cerr);
        if (*prefs) return PrintPrefs(options.dataDir, createStore, std::cout);
        if (*checkConfig) return RunCheckConfig(configFile);
    } catch (const UsageError& e) {
        std::cerr << "ironvale: " << e.what() << "\n";
        return exit_status::kUsage;
    } catch (const engine::ContentError& e) {
        // Each collected error gets its own line first, and the summary comes last, where the user
        // sees it.
        for (const auto& err : e.errors()) std::cerr << err.ToString() << "\n";
        std::cerr << "ironvale: bad content: " << e.what() << "\n";
        return exit_status::kError;
    } catch (const engine::StoreError& e) {
        std::cerr << "ironvale: store: " << e.what() << "\n";
        return exit_status::kError;
    } catch (const std::exception& e) {
        std::cerr << "ironvale: " << e.what() << "\n";
        return exit_status::kError;
    }
    // Reached only when no branch above returned, for example after adding a subcommand without a
    // dispatch line.
    return exit_status::kError;
}
