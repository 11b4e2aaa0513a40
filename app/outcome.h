#pragma once
// How a run ended, as the closing line every playing command prints and as the exit status. Shared by
// every command that plays frames (run, autoplay and what comes after them).
#include <string>

enum class LevelOutcome { None, Won, Lost };
const char* OutcomeName(LevelOutcome outcome);  // "none", "won", "lost"

// The executable's exit statuses.
namespace exit_status {
inline constexpr int kWon = 0;           // the level was won, or no level was played
inline constexpr int kError = 1;         // content, store or an output file failed
inline constexpr int kUsage = 2;         // the command line was refused
inline constexpr int kLost = 3;          // the level was lost
inline constexpr int kUndecided = 4;     // a level was being played, neither won nor lost at the end
inline constexpr int kSignalBase = 128;  // + the signal: stopped by SIGINT (130) or SIGTERM (143)
}  // namespace exit_status

// The text of --help's exit status section and the README's.
const char* ExitStatusHelp();

struct RunResult {
    int scene = -1;  // the last level's scene; without a level, the scene the run ended in
    std::string sceneName;
    std::string mode;  // empty when no level was played
    int level = 0;
    LevelOutcome outcome = LevelOutcome::None;
    double seconds = 0;  // simulated
    int coins = 0;       // the stored balance at the end
    int stopSignal = 0;  // the signal that ended the run early, or 0
    std::string endReason;

    // `command: scene 4 "GamePlay", Survival level 1, won, 105.002 s, 200 coins (reason)`
    std::string ClosingLine(const std::string& command) const;
    int ExitStatus() const;
};

// Seconds as the executable prints them ("12.345").
std::string SecondsText(double seconds);
