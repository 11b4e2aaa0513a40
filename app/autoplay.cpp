/*
 * Picks the catalog's levels that match the mode and number flags, lets the autopilot play them on
 * a booted session, and turns what happened into text, JSON and an exit status. Each turn of the
 * main loop gives the player a frame and then the run loop a step. While that goes on, the
 * listener collects one row per finished level. Those rows are the shared state: the table, the
 * report and the exit status are worked out from them after the run loop has been finished.
 */
#include "app/autoplay.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "app/catalog.h"
#include "app/commands.h"
#include "app/console.h"
#include "app/outcome.h"
#include "app/run_loop.h"
#include "app/simulated_screen.h"
#include "autopilot/autopilot.h"
#include "core/Preferences.h"
#include "engine/real_time_clock.h"

namespace {

// Longest simulated run: a game that never ends still ends.
constexpr double kAutoplayMaxSeconds = 4 * 3600;

// This order is also the play order: Levels walks it and Autoplay only filters the result, so
// "--modes Sniper,Survival" still plays Survival first.
const char* const kModes[] = {"Survival", "Team", "Sniper"};

// Rounds to the given number of decimals: 12.34 with 1 decimal gives "12.3". Text beyond 31
// characters is cut to fit the buffer.
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Every level of every mode, in play order.
std::vector<autopilot::LevelTarget> Levels(const Catalog& catalog) {
    std::vector<autopilot::LevelTarget> out;
    for (const char* mode : kModes)
        if (const CatalogScene* scene = catalog.SceneOfMode(mode))
            for (const CatalogLevel& level : scene->levels) out.push_back({mode, level.number, level.title});
    return out;
}

// The map keeps its keys sorted, so {"b": 1, "a": 2} gives "a 2, b 1". A level without ads gives
// "-", so that the table column is not blank.
std::string AdsText(const std::map<std::string, int>& ads) {
    std::string s;
    for (const auto& [format, n] : ads) s += (s.empty() ? "" : ", ") + format + " " + std::to_string(n);
    return s.empty() ? "-" : s;
}

// The peak covers the whole process so far, not one level. The struct starts zeroed, so a failed
// call reports 0.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

// What the report keeps of each level, with the figures only the program can read: wall time and the
// coin balance.
struct Row {
    autopilot::LevelRecord record;
    double wallSeconds = 0;
    // The balance at the moment the level finished, not what that level earned.
    int coins = 0;
};

class Progress : public autopilot::Listener {
  public:
    explicit Progress(Console& console) : console_(console) {}

    // Total wall time so far, in seconds. Each call ends a lap and adds it to the total, so
    // callers must subtract two totals, as LevelFinished does, instead of reading a lap
    // themselves: a lap taken elsewhere would be lost from the sum.
    double WallSeconds() {
        wall_ += static_cast<double>(clock_.Lap()) * 1e-6;
        return wall_;
    }
    void LevelStarted(const autopilot::LevelRecord&) override { startedWall_ = WallSeconds(); }
    void LevelFinished(const autopilot::LevelRecord& r) override {
        // A level started at 12.50 s and finished at 15.00 s gets 2.50 s of wall time. The coins
        // are read here because later levels can change the balance.
        Row row{r, WallSeconds() - startedWall_, Preferences::Instance().Coins()};
        std::ostringstream line;
        line << "autoplay: " << r.target.mode << " " << r.target.level << " \"" << r.target.title
             << "\": " << autopilot::OutcomeName(r.outcome) << (r.reason.empty() ? "" : " (" + r.reason + ")")
             << ", " << r.tries << (r.tries == 1 ? " try, " : " tries, ") << Fixed(r.simulatedSeconds(), 1)
             << " s simulated, " << Fixed(row.wallSeconds, 2) << " s wall, " << row.coins << " coins";
        console_.Note(line.str());
        rows.push_back(std::move(row));
    }

    std::vector<Row> rows;

  private:
    Console& console_;
    engine::RealTimeClock clock_;
    double wall_ = 0;
    double startedWall_ = 0;
};

void PrintTable(std::ostream& out, const std::vector<Row>& rows) {
    if (rows.empty()) return;
    // The width starts at 5, the length of the heading "title", and grows to the longest title in
    // bytes.
    size_t titleWidth = 5;
    for (const Row& r : rows) titleWidth = std::max(titleWidth, r.record.target.title.size());
    char line[512];
    std::snprintf(line, sizeof line, "%-8s %5s  %-*s  %-7s %5s %10s %8s %6s  %s\n", "mode", "level",
                  static_cast<int>(titleWidth), "title", "outcome", "tries", "simulated", "wall", "coins",
                  "ads");
    out << line;
    for (const Row& row : rows) {
        const autopilot::LevelRecord& r = row.record;
        std::snprintf(line, sizeof line, "%-8s %5d  %-*s  %-7s %5d %8.1f s %6.2f s %6d  %s",
                      r.target.mode.c_str(), r.target.level, static_cast<int>(titleWidth),
                      r.target.title.c_str(), autopilot::OutcomeName(r.outcome), r.tries,
                      r.simulatedSeconds(), row.wallSeconds, row.coins, AdsText(r.ads).c_str());
        // The reason goes straight to the stream, so its length is not bound by the line buffer.
        out << line << (r.reason.empty() ? "" : "  (" + r.reason + ")") << "\n";
    }
}

// Throws when the file cannot be opened: that leaves the stream in a failed state, the write then
// does nothing, and the check after it sees the failure.
void WriteReport(const std::string& file, uint64_t seed, const std::vector<Row>& rows, double simulated,
                 double wall, long peakKb) {
    nlohmann::json levels = nlohmann::json::array();
    for (const Row& row : rows) {
        const autopilot::LevelRecord& r = row.record;
        levels.push_back({{"mode", r.target.mode},
                          {"level", r.target.level},
                          {"title", r.target.title},
                          {"outcome", autopilot::OutcomeName(r.outcome)},
                          {"tries", r.tries},
                          {"simulated_seconds", r.simulatedSeconds()},
                          {"wall_seconds", row.wallSeconds},
                          {"coins", row.coins},
                          {"ads", r.ads},
                          {"reason", r.reason}});
    }
    // Lists of pairs that start with a string become JSON objects. This JSON type sorts its keys,
    // so the file shows them alphabetically and not in the order written here.
    const nlohmann::json report = {{"seed", seed},
                                   {"levels", levels},
                                   {"simulated_seconds", simulated},
                                   {"wall_seconds", wall},
                                   {"peak_rss_kb", peakKb}};
    std::ofstream f(file);
    f << report.dump(2) << "\n";
    if (!f) throw std::runtime_error("cannot write the report " + file);
}

}  // namespace

// Gives ascending numbers without duplicates: "7,1-3,2" becomes 1, 2, 3, 7. Empty text is an error
// here, so Autoplay tests for it first and takes it to mean every level.
std::vector<int> ParseLevelList(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    // The "<=" lets an empty last part through to be rejected: for "3," the second turn starts at
    // 2, the size of the text, and number() throws on "". After a proper last part, start is size
    // + 1 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        // Accepts digits up to the end of the string and a value of at least 1, so "3x", "0" and a
        // number too large for int throw. The message quotes the whole part, not just the half
        // that failed.
        auto number = [&](const std::string& s) {
            int v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || end != s.data() + s.size() || v < 1)
                throw std::invalid_argument("'" + part + "' is not a level number or a range like 1-5");
            return v;
        };
        // Splits at the first dash. "-5" fails on its empty left half, and "1-2-3" fails on "2-3".
        // Without a dash, substr up to npos takes the whole part and the range is one number long.
        const size_t dash = part.find('-');
        const int lo = number(part.substr(0, dash));
        const int hi = dash == std::string::npos ? lo : number(part.substr(dash + 1));
        if (hi < lo) throw std::invalid_argument("'" + part + "' runs backwards");
        for (int n = lo; n <= hi; ++n)
            if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
        start = comma + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void AddAutoplayFlags(CLI::App& cmd, AutoplayArgs& args) {
    cmd.add_option("--modes", args.modes,
                   "Modes to play, in the order Survival, Team, Sniper (default: all three)")
        ->type_name("MODE,...")
        ->delimiter(',')
        ->check(CLI::IsMember({"Survival", "Team", "Sniper"}));
    cmd.add_option("--levels", args.levels,
                   "Level numbers to play in each mode, such as 1-5, 3 or 1-3,7 (default: every level)")
        ->type_name("LEVELS")
        ->check(CLI::Validator(
            [](std::string& v) {
                try {
                    ParseLevelList(v);
                    return std::string();
                } catch (const std::invalid_argument& e) {
                    return std::string(e.what());
                }
            },
            "", ""));
    cmd.add_option("--until", args.until, "Stop once the main menu is up: menu (default: play the levels)")
        ->type_name("menu")
        ->check(CLI::IsMember({"menu"}));
    cmd.add_option("--tries", args.tries, "Tries of a level before going on to the next (default: 3)")
        ->type_name("N")
        ->check(WholeNumberFrom(1, 20, "a number of tries from 1 to 20"));
    cmd.add_option("--report", args.reportFile,
                   "Write the levels played and the run's figures as JSON to FILE (default: none)")
        ->type_name("FILE");
}

int Autoplay(const SessionOptions& options, const ConsoleFlags& flags, const AutoplayArgs& args,
             std::ostream& out) {
    autopilot::Options pilot;
    pilot.seed = options.seed;
    pilot.tries = args.tries;
    pilot.untilMenu = args.until == "menu";
    const std::vector<int> numbers = args.levels.empty() ? std::vector<int>() : ParseLevelList(args.levels);
    for (const autopilot::LevelTarget& t : Levels(Catalog::Read(options.contentDir))) {
        const bool modeAsked =
            args.modes.empty() || std::find(args.modes.begin(), args.modes.end(), t.mode) != args.modes.end();
        const bool levelAsked =
            numbers.empty() || std::find(numbers.begin(), numbers.end(), t.level) != numbers.end();
        if (modeAsked && levelAsked) pilot.levels.push_back(t);
    }
    // With --until menu no level has to match, since the run ends before levels are played.
    if (!pilot.untilMenu && pilot.levels.empty()) throw UsageError("no level matches --modes and --levels");

    InstallStopHandlers();
    Console console(flags.progress || Console::StderrIsTerminal());
    if (flags.verbose) console.EchoLog();
    Progress progress(console);
    // Takes a lap before the session is built, so that building and booting it count in the total
    // wall time.
    progress.WallSeconds();
    Session s(ForTheExecutable(options));
    RunLoop loop(s, out, console);
    SimulatedScreen screen(s.sims());
    autopilot::Autopilot player(s.engine(), screen, pilot, &progress);
    s.Boot();
    std::string ended;
    while (!player.finished()) {
        player.Frame();
        if (!loop.Step()) break;
        // The limit is in simulated seconds, 4 * 3600 = 14400, and is tested after a step, so the
        // run can pass it by up to one step.
        if (s.seconds() >= kAutoplayMaxSeconds) {
            ended = "time limit";
            break;
        }
    }
    // The run loop's own reason for stopping takes precedence over the time limit. The player must
    // be told before endReason() is read below, because Finish gets its closing reason from there.
    if (!loop.stopped().empty()) ended = loop.stopped();
    if (!ended.empty()) player.Stop(ended);
    const RunResult run = loop.Finish(player.endReason());
    const double simulated = run.seconds;
    const double wall = progress.WallSeconds();
    const long peak = PeakRssKb();

    PrintStartup(out, s);
    PrintTable(out, progress.rows);
    // These counts cover the levels the listener was told had finished, which can be fewer than
    // were asked for when a run is cut short.
    int won = 0;
    bool lost = false, undecided = false;
    for (const Row& row : progress.rows) {
        won += row.record.outcome == autopilot::Outcome::Won;
        lost = lost || row.record.outcome == autopilot::Outcome::Lost;
        undecided = undecided || row.record.outcome == autopilot::Outcome::None;
    }
    // The speed is simulated time over wall time: 300 s in 12 s prints 25x, and a wall time of 0
    // prints 0x.
    out << "autoplay: " << won << " of " << progress.rows.size() << " levels won, " << Fixed(simulated, 1)
        << " s simulated in " << Fixed(wall, 2) << " s (" << Fixed(wall > 0 ? simulated / wall : 0, 0)
        << "x), peak memory " << Fixed(static_cast<double>(peak) / 1024.0, 1) << " MB (" << run.endReason
        << ")" << std::endl;
    // Written before the error and status checks below, so a run that was stopped or lost still
    // leaves its report.
    if (!args.reportFile.empty())
        WriteReport(args.reportFile, options.seed, progress.rows, simulated, wall, peak);
    // The order sets the precedence: an output error first, then a stop signal, then the result of
    // the play.
    if (!loop.outputError().empty()) throw std::runtime_error(loop.outputError());
    if (run.stopSignal) return exit_status::kSignalBase + run.stopSignal;
    // Compares the text of the reason, so this wording has to stay the same as the autopilot's.
    if (pilot.untilMenu)
        return run.endReason == "reached the main menu" ? exit_status::kWon : exit_status::kUndecided;
    // One lost level outweighs undecided ones.
    if (lost) return exit_status::kLost;
    if (undecided) return exit_status::kUndecided;
    return exit_status::kWon;
}
