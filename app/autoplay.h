#pragma once
// `ironvale autoplay`: the whole game played by the autopilot, from the splash screen through every
// level asked for, with a line per level on standard error, a closing table and an optional JSON report.
#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/flags.h"
#include "frontend/session/Session.h"

struct AutoplayArgs {
    std::vector<std::string> modes;  // empty: every mode with levels of its own
    std::string levels;              // "1-5", "3", "1-3,7"; empty: all
    std::string until;               // "menu": stop at the main menu
    std::string reportFile;          // JSON report
    int tries = 3;                   // per level
};

void AddAutoplayFlags(CLI::App& cmd, AutoplayArgs& args);

// Exit status (app/outcome.h): 0 only when every level asked for was won (with --until menu: when the
// menu was reached), 3 when a level was lost, 4 when one ended neither won nor lost.
int Autoplay(const SessionOptions& options, const ConsoleFlags& console, const AutoplayArgs& args,
             std::ostream& out);

// Level numbers from a list of numbers and ranges ("1-5", "3", "1-3,7"); throws std::invalid_argument
// naming the part that does not read.
std::vector<int> ParseLevelList(const std::string& text);
