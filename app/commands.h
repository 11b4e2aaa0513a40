#pragma once
// The executable's commands. Each returns the exit code; failures that end a command early are thrown
// and reported by main as one line.
#include <ostream>
#include <string>

#include "app/program.h"

struct RunArgs {
    std::string scene;      // build index or name
    std::string mode;       // game mode, for gameplay scenes
    int level = 0;          // level number, for gameplay scenes; 0: the scene's own choice
    double seconds = 10;    // simulated seconds to run the scene
    std::string inputFile;  // timed input events
};

// Simulated seconds the splash scene may take to open the main menu.
inline constexpr double kBootSeconds = 120;
// Autoplay ends after this long without a scene change.
inline constexpr double kAutoplayIdleSeconds = 30;
inline constexpr double kAutoplayMaxSeconds = 4 * 3600;

int Autoplay(const ProgramOptions& options, std::ostream& out);
int Run(const ProgramOptions& options, const RunArgs& args, std::ostream& out);
int ValidateContentCommand(const std::string& contentDir, std::ostream& out, std::ostream& err);
int PrintPrefs(const std::string& dataDir, std::ostream& out);
