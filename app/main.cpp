// ironvale: the headless game. Frames have a fixed delta and nothing waits: simulated time runs as
// fast as the machine allows.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/check_config.h"
#include "app/commands.h"
#include "app/window_commands.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"

#ifndef IRONVALE_CONTENT_DIR
#define IRONVALE_CONTENT_DIR "content"
#endif

namespace {

void AddRunFlags(CLI::App& cmd, ProgramOptions& o) {
    cmd.add_option("--data-dir", o.dataDir,
                   "Folder of the key-value store (default: the user's data folder)");
    cmd.add_option("--log", o.logFile, "Write every engine log line, with its frame and level, to FILE");
    cmd.add_option(
        "--events", o.eventsFile,
        "Write the simulated services' analytics log, with the ad networks' requests (JSON lines), to FILE");
    cmd.add_option("--sim", o.simFile, "Scenario of the simulated services")->check(CLI::ExistingFile);
    cmd.add_option("--seed", o.seed, "Seed of the random generator")->capture_default_str();
    cmd.add_option("--dt", o.dt, "Seconds of simulated time per frame")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& v) {
                double d = 0;
                const bool ok = CLI::detail::lexical_cast(v, d) && d > 0 && d <= 1;
                return ok ? std::string() : "the frame delta is above 0 and at most 1 second, got " + v;
            },
            "SECONDS"));
    cmd.add_option("--content", o.contentDir, "Content folder")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ironvale, headless: scenes run on simulated time as fast as the machine allows."};
    app.require_subcommand(1);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "ironvale: " + std::string(e.what()) + " (see --help)\n";
    });

    ProgramOptions options;
    options.contentDir = IRONVALE_CONTENT_DIR;

    auto* autoplay =
        app.add_subcommand("autoplay", "Boot the splash scene and play until no further scene is reached");
    AddRunFlags(*autoplay, options);
    WindowArgs windowArgs;
    AddWindowFlags(*autoplay, windowArgs);

    RunArgs run;
    auto* runCmd =
        app.add_subcommand("run", "Boot to the main menu, then load a scene and run it for a while");
    runCmd->add_option("--scene", run.scene, "Build index or name of the scene to run")->required();
    runCmd->add_option("--mode", run.mode, "Game mode for a gameplay scene")
        ->check(CLI::IsMember({"Survival", "Team", "Sniper", "CityMode"}));
    runCmd->add_option("--level", run.level, "Level number for a gameplay scene")->check(CLI::PositiveNumber);
    runCmd->add_option("--seconds", run.seconds, "Simulated seconds to run the scene")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    runCmd->add_option("--input", run.inputFile, "Timed axis, button and click events (JSON)")
        ->check(CLI::ExistingFile);
    AddRunFlags(*runCmd, options);
    AddWindowFlags(*runCmd, windowArgs);

    RunArgs playRun;
    auto* play = AddPlayCommand(app, playRun, windowArgs);
    AddRunFlags(*play, options);

    auto* validate =
        app.add_subcommand("validate-content", "Load every scene, level and template and report all errors");
    validate->add_option("--content", options.contentDir, "Content folder")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);

    auto* prefs = app.add_subcommand("prefs", "Print every stored key and value");
    prefs->add_option("--data-dir", options.dataDir,
                      "Folder of the key-value store (default: the user's data folder)");

    std::string configFile;
    auto* checkConfig = app.add_subcommand(
        "check-config", "Read an ads configuration text as the layer would and report what it sets up");
    checkConfig->add_option("FILE", configFile, "The configuration text (JSON)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    try {
        if (*play) return Play(options, playRun, windowArgs, std::cout);
        const WindowFront window(options, windowArgs, false);
        if (*autoplay) return Autoplay(options, std::cout);
        if (*runCmd) return Run(options, run, std::cout);
        if (*validate) return ValidateContentCommand(options.contentDir, std::cout, std::cerr);
        if (*prefs) return PrintPrefs(options.dataDir, std::cout);
        if (*checkConfig) return RunCheckConfig(configFile);
    } catch (const engine::ContentError& e) {
        for (const auto& err : e.errors()) std::cerr << err.ToString() << "\n";
        std::cerr << "ironvale: bad content: " << e.what() << "\n";
        return 1;
    } catch (const engine::StoreError& e) {
        std::cerr << "ironvale: store: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "ironvale: " << e.what() << "\n";
        return 1;
    }
    return 1;
}
