#pragma once
// The executable's commands. Each returns the exit status (app/outcome.h); failures that end a command
// early are thrown and reported by main as one line: UsageError for arguments the content refuses,
// anything else as an error.
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/flags.h"
#include "frontend/session/Session.h"

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct RunArgs {
    std::string scene;      // build index or name; empty: the input file's
    std::string mode;       // game mode; empty: the input file's, else the scene's own choice
    int level = 0;          // level number; 0: the input file's, else the scene's own choice
    double seconds = 10;    // simulated seconds to run the scene
    std::string inputFile;  // timed input events
};

// Simulated seconds the splash scene may take to open the main menu.
inline constexpr double kBootSeconds = 120;

// The session options every playing command runs with (game and layer log lines reach the console
// only with --verbose).
SessionOptions ForTheExecutable(SessionOptions options);
// How long the splash scene took to open the main menu, and what the layer reported for it.
void PrintStartup(std::ostream& out, Session& session);
int Run(const SessionOptions& options, const ConsoleFlags& console, const RunArgs& args, std::ostream& out);
// Boots the splash scene and plays until the run ends (the game quits, a signal, a failed write), then
// prints `command`'s closing line: for front-ends that decide the end themselves (the window).
int PlayUntilItEnds(const SessionOptions& options, const ConsoleFlags& console, const std::string& command,
                    std::ostream& out);
int ValidateContentCommand(const std::string& contentDir, std::ostream& out, std::ostream& err);
// Without `create`, a data folder that does not exist is refused instead of getting an empty store.
int PrintPrefs(const std::string& dataDir, bool create, std::ostream& out);
// `scene` empty: every scene and the levels of each mode; else that scene's levels and buttons.
int PrintScenes(const std::string& contentDir, const std::string& scene, std::ostream& out);
