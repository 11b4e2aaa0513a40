/*
 * Turns the result of a run into text and into a process exit status. ClosingLine and ExitStatus
 * both read an empty mode as "no level was played", so whoever fills in a RunResult must set mode
 * whenever there was a level.
 */
#include "app/outcome.h"

#include <cstdio>

const char* OutcomeName(LevelOutcome outcome) {
    switch (outcome) {
        case LevelOutcome::Won:
            return "won";
        case LevelOutcome::Lost:
            return "lost";
        case LevelOutcome::None:
            break;
    }
    return "none";
}

const char* ExitStatusHelp() {
    return "Exit status: 0 the level was won (or no level was played; autoplay: every level asked for), 3 "
           "lost, 4 neither won nor lost when the run ended, 1 an error, 2 a refused command line, 130/143 "
           "stopped by SIGINT/SIGTERM.";
}

std::string SecondsText(double seconds) {
    char buf[32];
    // Rounds to three decimals, so 12.3456 gives "12.346"; snprintf cuts off text that would not
    // fit the buffer.
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

std::string RunResult::ClosingLine(const std::string& command) const {
    std::string line = command + ": scene " + std::to_string(scene) + " \"" + sceneName + "\", ";
    line += mode.empty() ? std::string("no level") : mode + " level " + std::to_string(level);
    line += std::string(", ") + OutcomeName(outcome) + ", " + SecondsText(seconds) + " s, " +
            std::to_string(coins) + " coins";
    if (!endReason.empty()) line += " (" + endReason + ")";
    return line;
}

int RunResult::ExitStatus() const {
    // A signal outranks the outcome: SIGINT is 2, so the status is 128 + 2 = 130 even after a won
    // level.
    if (stopSignal) return exit_status::kSignalBase + stopSignal;
    switch (outcome) {
        case LevelOutcome::Won:
            return exit_status::kWon;
        case LevelOutcome::Lost:
            return exit_status::kLost;
        case LevelOutcome::None:
            break;
    }
    return mode.empty() ? exit_status::kWon : exit_status::kUndecided;
}
