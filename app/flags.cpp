/*
 * Builds the validators that answer a bad option value with one plain message, and registers the
 * flags shared by the commands that play frames. A validator returns an empty string to accept a
 * value and the message to refuse it, which CLI11 then raises as a parse error. AddRunFlags binds
 * the options to the caller's structs by reference, so those structs must outlive the parse.
 */
#include "app/flags.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

CLI::Validator NumberFrom(double lo, double hi, const std::string& range) {
    // The lambda copies lo, hi and range because the validator is used after this call has
    // returned.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // strtod has to consume the whole text: "1.5x" stops at the x and is refused. Empty
            // text needs its own test, since there the end pointer already equals the end of the
            // text.
            const bool parsed = !text.empty() && end == text.c_str() + text.size();
            // strtod also accepts "nan", which would pass both range comparisons because each of
            // them is false for NaN.
            if (!parsed || !std::isfinite(v) || v < lo || v > hi) return range + ", got " + text;
            return {};
        },
        "", "");
}

CLI::Validator WholeNumberFrom(uint64_t lo, uint64_t hi, const std::string& range) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            uint64_t v = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // For an unsigned type from_chars takes no sign or leading space, and it reports
            // overflow through ec. "1e3" parses as 1 and is refused because the end is not
            // reached.
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
                return range + ", got " + text;
            return {};
        },
        "", "");
}

CLI::Validator ExistingFileCheck() {
    // The empty description keeps CLI11 from adding its own text to the type name in --help.
    return CLI::Validator(CLI::ExistingFile).description("");
}

CLI::Validator ExistingDirectoryCheck() {
    return CLI::Validator(CLI::ExistingDirectory).description("");
}

void AddRunFlags(CLI::App& cmd, SessionOptions& o, ConsoleFlags& console) {
    cmd.add_option("--data-dir", o.dataDir,
                   "Folder of the key-value store, created when missing (default: the user's data folder)")
        ->type_name("DIR");
    cmd.add_option("--log", o.logFile,
                   "Write every game and layer log line, with its frame and level, to FILE as it happens "
                   "(default: none)")
        ->type_name("FILE");
    cmd.add_option(
           "--events", o.eventsFile,
           "Write the simulated services' analytics log, with the ad networks' requests (JSON lines), "
           "to FILE as it happens (default: none)")
        ->type_name("FILE");
    cmd.add_option("--sim", o.simFile,
                   "Scenario of the simulated services, such as CONTENT/sim/offline.json (default: "
                   "CONTENT/sim/default.json)")
        ->type_name("FILE")
        ->check(ExistingFileCheck());
    cmd.add_option("--seed", o.seed, "Seed of the random generator (default: 1)")
        ->type_name("N")
        ->check(WholeNumberFrom(0, UINT64_MAX, "a whole number from 0 to " + std::to_string(UINT64_MAX)));
    cmd.add_option("--dt", o.dt, "Seconds of simulated time per frame (default: 1/60)")
        ->type_name("SECONDS")
        ->check(NumberFrom(0.0001, 1, "a frame delta in seconds from 0.0001 to 1"));
    // The default shown is read from contentDir now, so the caller must set it before registering
    // the flags.
    cmd.add_option("--content", o.contentDir, "Content folder (default: " + o.contentDir + ")")
        ->type_name("DIR")
        ->check(ExistingDirectoryCheck());
    cmd.add_flag("--progress", console.progress,
                 "Print a progress line on stderr about once a second even when it is not a terminal "
                 "(default: only on a terminal)");
    cmd.add_flag("--verbose", console.verbose,
                 "Also print every game and layer log line on stderr (default: off)");
}
