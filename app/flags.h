#pragma once
// The executable's flags: every number with its real range and a plain message, and the flags that
// every command playing frames shares.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "frontend/session/Session.h"

// What a playing command shows beyond its own lines.
struct ConsoleFlags {
    bool progress = false;  // progress lines even when stderr is not a terminal
    bool verbose = false;   // every game and layer log line on stderr too
};

// A number from `lo` to `hi`; NaN and infinities are refused with "<range>, got <text>", where `range`
// says what is expected ("a number of seconds from 0 to 360000").
CLI::Validator NumberFrom(double lo, double hi, const std::string& range);
// A whole number in digits from `lo` to `hi` (no sign, no exponent).
CLI::Validator WholeNumberFrom(uint64_t lo, uint64_t hi, const std::string& range);

// An existing file or folder; the option's own type name (FILE, DIR) says which in --help.
CLI::Validator ExistingFileCheck();
CLI::Validator ExistingDirectoryCheck();

// --data-dir, --log, --events, --sim, --seed, --dt, --content, --progress, --verbose.
void AddRunFlags(CLI::App& cmd, SessionOptions& options, ConsoleFlags& console);
