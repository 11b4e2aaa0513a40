// The executable end to end, on fresh data folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/store.h"
#include "tests/harness/executable.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_harness::ExecutableResult;

// Every test starts the built executable and looks at what a user could see: exit status, stdout,
// stderr and the files left behind. Files a test makes go through Path, Write and Read into its
// own folder, and the helpers below pick out the lines that messages are compared with.
class CliTest : public testing_harness::ExecutableTest {
  protected:
    // `DIR` and `CONTENT` in a command line or message stand for the test's folder and the shipped content.
    std::string Expand(std::string text) const {
        // After each replacement the search starts again at the front of the text, so dir_ must
        // not contain "DIR" itself or the loop would not end. "DIR/tap.json" becomes the test
        // folder's path followed by "/tap.json".
        for (size_t p; (p = text.find("DIR")) != std::string::npos;) text.replace(p, 3, dir_);
        const std::string content = IRONVALE_CONTENT_DIR;
        for (size_t p; (p = text.find("CONTENT")) != std::string::npos;) text.replace(p, 7, content);
        return text;
    }
    // Text without a newline comes back whole: find gives npos, which substr takes as "up to the
    // end".
    static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
    // Trailing newlines are dropped first, so "a\nb\n" gives "b" and not the empty piece after the
    // last newline. Empty text gives an empty string.
    static std::string LastLine(const std::string& text) {
        std::string t = text;
        while (!t.empty() && t.back() == '\n') t.pop_back();
        const size_t nl = t.rfind('\n');
        return nl == std::string::npos ? t : t.substr(nl + 1);
    }
};

TEST_F(CliTest, EveryCommandHasHelpWithDefaultsAndExitStatuses) {
    // The empty entry asks for the top-level help; the others end in a space so that "--help" can
    // be appended directly.
    for (const char* cmd :
         {"", "autoplay ", "run ", "scenes ", "validate-content ", "prefs ", "check-config "}) {
        const Result r = Ironvale(std::string(cmd) + "--help");
        EXPECT_EQ(r.code, 0) << cmd;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << cmd;
    }
    const std::string top = Ironvale("--help").out;
    // The top-level help has to list the subcommands and explain the exit statuses, which scripts
    // depend on.
    EXPECT_NE(top.find("validate-content"), std::string::npos);
    EXPECT_NE(top.find("Exit status: 0 the level was won"), std::string::npos) << top;
    // Every flag of run says what it is when left out.
    const std::string run = Ironvale("run --help").out;
    std::istringstream lines(run);
    int flags = 0;
    for (std::string line; std::getline(lines, line);) {
        // Takes lines that start with two spaces and a long flag as flag entries. --help is left
        // out, since it has no default to state.
        if (line.rfind("  --", 0) != 0 || line.find("--help") != std::string::npos) continue;
        ++flags;
        std::string described = line;
        // A long description may put its default on the following line, so one more line is joined
        // on before the check. getline consumes that line, and the outer loop goes on after it.
        if (line.find("(default") == std::string::npos && std::getline(lines, line)) described += line;
        EXPECT_NE(described.find("(default"), std::string::npos) << described;
    }
    // Guards the loop above: if the help's layout changed and no line matched, its checks would
    // pass without having looked at a flag.
    EXPECT_GE(flags, 12) << run;
}

TEST_F(CliTest, ShippedContentValidatesAndEveryLevelIsSummedUp) {
    const Result r = Ironvale("validate-content");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string last = LastLine(r.out);
    // The scene and level counts are fixed, but the last part is copied from the line itself, so
    // its number is free to change. With a last part of eleven characters, position size - 12 is
    // the space in front of it; with a longer number, rfind walks back to that space.
    EXPECT_EQ(last,
              "content OK: 11 scenes, 32 levels, " + last.substr(last.rfind(' ', last.size() - 12) + 1));
    // One line per level before it, in scene order, with what the level counts at the start and its time.
    std::istringstream lines(r.out);
    std::string line;
    // Counts the lines in front of the closing one; the loop stops when it meets the text of the
    // closing line.
    int levels = 0;
    while (std::getline(lines, line) && line != last) ++levels;
    EXPECT_EQ(levels, 32);
    // The samples cover the singular and plural of "objective" and both a timed and an untimed
    // level. Each ends in a newline, so nothing may follow the time on its line.
    for (const char* expected : {"Survival 10 S10 \"Stronghold\": 4 objectives, 240 s\n",
                                 "Team 2 T02 \"Checkpoint Bravo\": 1 objective, untimed\n",
                                 "Team 5 T05 \"Radio Station\": 6 objectives, 180 s\n",
                                 "Sniper 5 N05 \"Clock Tower\": 5 objectives, 120 s\n"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
}

TEST_F(CliTest, BrokenContentIsReportedWithTheFile) {
    // Works on a copy, so the shipped content stays as it is for the other tests.
    fs::copy(IRONVALE_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
    // This one file holds two faults: the misspelt field "txt", and no LevelSelect component
    // anywhere in the scene. Both must be reported by the same command, so checking can't stop at
    // the first.
    Write(
        "content/scenes/2_levelselection.json",
        R"({"format": "scene/1", "name": "LevelSelection", "buildIndex": 2, "objects": [{"id": "A", "c": [{"type": "Text", "txt": ""}]}]})");
    const Result r = Ironvale("validate-content --content '" + Path("content") + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("scenes/2_levelselection.json: A: Text.txt: unknown field 'txt' of Text"),
              std::string::npos)
        << r.err;
    EXPECT_NE(
        r.err.find("scenes/2_levelselection.json: the scene has no enabled LevelSelect on an active object"),
        std::string::npos)
        << r.err;
    // rfind with position 0 can match only at the start of the string, so this is a "starts with"
    // test. It is used that way throughout the file.
    EXPECT_EQ(LastLine(r.err).rfind("ironvale: validate-content: 2 error(s)", 0), 0u) << r.err;
}

// The object with that id among a content file's objects and their children.
nlohmann::json* FindObject(nlohmann::json& objects, const std::string& id) {
    // Searches depth first: an object's children are looked through before its next sibling. The
    // pointer leads into the caller's document, so a change made through it changes that document.
    // An object without an id is read as having an empty one, and an id that isn't there gives
    // nullptr.
    for (auto& o : objects) {
        if (o.value("id", "") == id) return &o;
        if (o.contains("children"))
            if (auto* found = FindObject(o["children"], id)) return found;
    }
    return nullptr;
}

// Content that used to pass validation and then misbehave in play: level geometry beyond the world's
// size, an enemy far beyond its range (both undefined behaviour in the navigation mesh's build), a
// splash scene without the ads layer (a wait for a main menu that never came). validate-content refuses
// each, and so does the game when it loads the scene.
TEST_F(CliTest, ContentTheGameCannotRunIsRefusedBeforeItPlays) {
    // One broken edit of the shipped content. edit changes the parsed file in place and is a plain
    // function pointer, so the lambdas in the table can't capture anything. error is looked for in
    // the output of both commands, and run holds the arguments of a game run that loads the broken
    // file.
    struct Case {
        const char* name;
        const char* file;
        void (*edit)(nlohmann::json& doc);
        const char* error;
        const char* run;
    };
    // The edits dereference what FindObject returns, so the ids "Ground" and "W1a" must exist in
    // the level file. The expected messages show numbers as the JSON library prints them: the
    // double 1e9 appears as 1000000000.0, while the integers 0 and 40 stay bare.
    const Case cases[] = {
        {"huge ground", "levels/survival/s03.json",
         [](nlohmann::json& doc) {
             (*FindObject(doc["objects"], "Ground"))["c"][0]["size"] = {1e30, 1, 1e30};
         },
         "levels/survival/s03.json: Terrain/Ground: BoxCollider.size: expected numbers from -100000 to "
         "100000 (the "
         "world's range), got [1e+30,1,1e+30]",
         "run --scene 4 --mode Survival --level 3 --seconds 5"},
        {"far enemy", "levels/survival/s03.json",
         [](nlohmann::json& doc) {
             (*FindObject(doc["objects"], "W1a"))["t"]["pos"] = {1e9, 0, 40};
         },
         "levels/survival/s03.json: Wave1/W1a: t.pos: expected numbers from -100000 to 100000 (the world's "
         "range), got [1000000000.0,0,40]",
         "run --scene 4 --mode Survival --level 3 --seconds 5"},
        {"splash without the layer", "scenes/0_splash.json",
         [](nlohmann::json& doc) {
             for (auto& o : doc["objects"]) {
                 // For an object without "c" this inserts a null, over which the loop below makes
                 // no passes.
                 auto& c = o["c"];
                 for (auto it = c.begin(); it != c.end(); ++it)
                     if ((*it)["type"] == "Vardenix") {
                         // Erasing from the array invalidates the iterator the loop runs on, so
                         // the edit returns at once instead of going on to the next element.
                         c.erase(it);
                         return;
                     }
             }
         },
         "scenes/0_splash.json: the scene has no enabled Vardenix on an active object: the ads layer starts "
         "up "
         "from it and opens the main menu",
         "run --scene 1 --seconds 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh copy. The folder still holds the previous case's edit, and
        // fs::copy without an overwrite option fails on files that already exist. On the first
        // pass there is nothing to remove, which is not an error.
        fs::remove_all(Path("content"));
        fs::copy(IRONVALE_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
        nlohmann::json doc = nlohmann::json::parse(Read(Path("content/") + c.file));
        c.edit(doc);
        // The edited document replaces the copied file before either command runs, so both see the
        // same broken content.
        Write(std::string("content/") + c.file, doc.dump());

        // First the validator on its own: it must find the fault without playing the level.
        const Result check = Ironvale("validate-content --content '" + Path("content") + "'");
        EXPECT_EQ(check.code, 1);
        EXPECT_NE(check.err.find(c.error), std::string::npos) << check.err;

        // Then the game itself on the same folder. It must stop with the validator's message
        // behind its own "bad content" prefix.
        const Result run = Ironvale(std::string(c.run) + " --content '" + Path("content") + "' --data-dir '" +
                                    Path("data") + "'");
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("ironvale: bad content: "), std::string::npos) << run.err;
        // "runtime error" is the wording of UndefinedBehaviorSanitizer's reports. In a build with
        // that sanitizer, a bad number that got as far as the arithmetic would show up here.
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    }
}

TEST_F(CliTest, JsonSyntaxErrorsAreReportedAndTheOtherFilesStillChecked) {
    fs::copy(IRONVALE_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
    // Three different syntax errors, placed in a scene, a level and a template. In "{," the parser
    // stops at the comma in column 2, and in "[1,]" at the bracket in column 4, which are the
    // columns expected below.
    Write("content/scenes/2_levelselection.json", "{,");
    Write("content/levels/survival/s03.json", "{\"format\": ");
    Write("content/templates/unlock_next_level.json", "[1,]");
    // A later scene with a fault of its own is still reached.
    const std::string team = Read(Path("content/scenes/6_gameplayteam.json"));
    // Cuts the text at its last closing brace and adds one more key with a new brace. The file is
    // still well-formed JSON, so its error must come from the check of its fields and not from the
    // parser.
    Write("content/scenes/6_gameplayteam.json", team.substr(0, team.rfind('}')) + R"(, "surplus": 1})");
    const Result r = Ironvale("validate-content --content '" + Path("content") + "'");
    EXPECT_EQ(r.code, 1);
    for (const char* file :
         {"scenes/2_levelselection.json: invalid JSON: parse error at line 1, column 2",
          "levels/survival/s03.json: invalid JSON: parse error at line 1",
          "templates/unlock_next_level.json: invalid JSON: parse error at line 1, column 4",
          "scenes/6_gameplayteam.json: "})
        EXPECT_NE(r.err.find(file), std::string::npos) << file << "\n" << r.err;
    // One error for each of the four damaged files. The exact count also shows that the unreadable
    // files don't cause further complaints elsewhere.
    EXPECT_EQ(LastLine(r.err), "ironvale: validate-content: 4 error(s) in " + Path("content")) << r.err;
}

TEST_F(CliTest, RunThenPrefsOnAFreshDataFolder) {
    // Events carry the time in seconds at which they are due. The second click is the one checked
    // afterwards, through the IsAutoFire value in the store; the third entry shows that one event
    // can hold a button and an axis together.
    Write("input.json", R"([{"t": 0.5, "click": "SettingsBtn"}, {"t": 1.0, "click": "AutoFireToggle"},
                            {"t": 1.5, "press": "Jump", "axis": {"Vertical": 1}}])");
    const std::string data = Path("data");
    // This has to come before the run, because the run creates the data folder.
    const Result none = Ironvale("prefs --data-dir '" + data + "'");
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "ironvale: prefs: no data folder " + data +
                            " (a run creates it; --create makes an empty store there)\n");
    // A mistyped path must not leave an empty store behind that later looks like a real one.
    EXPECT_FALSE(fs::exists(data)) << "reading makes no store";

    // The scene is given by its name, which contains spaces, so it needs quotes inside the command
    // line as the paths do.
    const Result run =
        Ironvale("run --scene 'baked scene mainmenu' --seconds 2 --input '" + Path("input.json") +
                 "' --data-dir '" + data + "' --log '" + Path("log.txt") + "'");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "run: scene 1 \"baked scene mainmenu\", no level, none, 2.000 s, 0 coins\n");
    EXPECT_EQ(run.err, "") << "nothing the user must act on";

    const Result prefs = Ironvale("prefs --data-dir '" + data + "'");
    EXPECT_EQ(prefs.code, 0) << prefs.err;
    // prefs prints a line per value with its name, type and value separated by tabs. IsAutoFire is
    // 1 because of the click at one second.
    EXPECT_NE(prefs.out.find("IsAutoFire\tint\t1\n"), std::string::npos) << prefs.out;
    EXPECT_NE(prefs.out.find("SDKsessionNumber\tint\t1\n"), std::string::npos)
        << "the start-up counts the run";

    // The layer's warnings went to the log, not to the console.
    const std::string log = Read(Path("log.txt"));
    // The splash scene comes first, at time 0, although the command asked for the main menu: the
    // run goes through the start-up before it gets to the requested scene.
    EXPECT_NE(log.find("0 debug Scene 0 'Splash' loaded\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" debug Scene 1 'baked scene mainmenu' loaded\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" warning Vardenix: "), std::string::npos) << log;

    // With --create, a missing folder is no longer an error: the command exits with 0 and prints
    // nothing, as the new store has no values.
    const Result empty = Ironvale("prefs --create --data-dir '" + Path("other") + "'");
    EXPECT_EQ(empty.code, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
}

TEST_F(CliTest, VerboseShowsTheLogOnStderr) {
    // No log file is named here; --verbose sends the same messages to stderr, with the level in
    // brackets instead of behind a time as in the log file.
    const Result r = Ironvale("run --scene 1 --seconds 1 --verbose --data-dir '" + Path("data") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("[warning] Vardenix: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[debug] Scene 1 'baked scene mainmenu' loaded\n"), std::string::npos) << r.err;
}

TEST_F(CliTest, SurvivalFlowPausesRetriesWhilePausedAndLeavesForTheMenu) {
    const std::string data = Path("data");
    // The clicks come from an input file in the shipped content, so this test also fails if that
    // file no longer fits the scene.
    const Result run = Ironvale(
        "run --scene 4 --mode Survival --level 1 --seconds 25 --input '" + std::string(IRONVALE_CONTENT_DIR) +
        "/input/survival_flow.json' --data-dir '" + data + "' --log '" + Path("log.txt") + "'");
    // The retry from the pause panel, then the main menu: the level was left neither won nor lost. The
    // times follow the start-up on the default simulator scenario, which opens the main menu after its
    // launch app-open ad.
    EXPECT_EQ(run.code, 4) << run.err;
    // The scene lines and the closing line count from different moments. The menu opens at 28.651
    // s although the run lasts 25.000 s, because the scene times include the start-up. Leaving for
    // the menu therefore comes 28.651 - 17.667 = 10.984 s after the gameplay scene opened.
    EXPECT_EQ(run.out,
              "scene 4 \"GamePlay\" at 17.667 s\n"
              "scene 1 \"baked scene mainmenu\" at 28.651 s\n"
              "run: scene 4 \"GamePlay\", Survival level 1, none, 25.000 s, 0 coins\n");
    const std::string log = Read(Path("log.txt"));
    // Each name is searched for from the start of the log, so this loop shows that the four events
    // happened but not their order.
    for (const char* line : {"GamePlay_LevelPause_Survival", "GamePlay_Resume_Survival",
                             "GamePlay_Retry_Survival", "GamePlay_MainMenu_Survival"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The level retried while paused plays its opening cutscene to the end again.
    const size_t retry = log.find("GamePlay_Retry_Survival");
    // The search starts at the retry. The same line from the level's first start stands earlier in
    // the log and would otherwise satisfy the check.
    EXPECT_NE(log.find("GamePlay_ActiveLevel_Survival", retry), std::string::npos);
}

// Played twice: the first run bakes the level's navigation mesh into the cache folder, the second reads
// it back, and the two runs are the same to the last log line.
TEST_F(CliTest, WavesLevelIsWonByShootingWithAFreshAndAKeptNavigationMesh) {
    // Both runs share this cache folder but have data folders of their own, so the navigation mesh
    // is what the first run passes on to the second. It also keeps the test away from the user's
    // real cache.
    const std::string cache = "XDG_CACHE_HOME='" + Path("cache") + "'";
    std::string firstLog;
    // The order matters: "fresh" must run first, on an empty cache, so that "kept" finds a mesh to
    // read.
    for (const std::string run : {"fresh", "kept"}) {
        SCOPED_TRACE(run);
        const std::string data = Path(run), logFile = Path(run + ".log");
        const Result r =
            Ironvale("run --scene 4 --mode Survival --level 3 --seconds 38 --input '" +
                         std::string(IRONVALE_CONTENT_DIR) + "/input/s03_waves.json' --data-dir '" + data +
                         "' --log '" + logFile + "'",
                     cache);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string log = Read(logFile);
        size_t downs = 0;
        // Counts matches by searching again from one character after the last. The "W" limits the
        // count to enemies whose name starts with it, like W1a in this level's file.
        for (size_t p = log.find("Enemy down: W"); p != std::string::npos;
             p = log.find("Enemy down: W", p + 1))
            ++downs;
        EXPECT_EQ(downs, 12u);
        EXPECT_NE(log.find("GamePlay_LevelComplete_Survival"), std::string::npos);
        // The folder is new in both passes, so the coins start from the same point. With a shared
        // folder, the second run would add its coins to those of the first.
        const Result prefs = Ironvale("prefs --data-dir '" + data + "'");
        EXPECT_NE(prefs.out.find("coins\tint\t1800\n"), std::string::npos) << prefs.out;
        // The mesh's line says where it came from; every other line is the same in both runs.
        const size_t mesh = log.find(" debug Navigation mesh: ");
        ASSERT_NE(mesh, std::string::npos);
        const size_t end = log.find('\n', mesh);
        // The text is cut out from the mesh message to the end of its line, so the words looked
        // for can't be found elsewhere in the log.
        EXPECT_NE(
            log.substr(mesh, end - mesh).find(run == "fresh" ? ", baked" : ", read from the cache folder"),
            std::string::npos)
            << log.substr(mesh, end - mesh);
        // Joins the log back together without the message. The cut starts after the line's time,
        // so the time stays in the comparison and must be equal in both runs as well.
        const std::string rest = log.substr(0, mesh) + log.substr(end);
        if (firstLog.empty())
            firstLog = rest;
        else
            EXPECT_EQ(rest, firstLog);
    }
    size_t files = 0;
    // Adds 1 for each file with the mesh extension. A total of one means the second run reused the
    // stored mesh instead of writing another under a new name.
    for (const auto& f : fs::directory_iterator(Path("cache/ironvale/navmesh")))
        files += f.path().extension() == ".navmesh";
    EXPECT_EQ(files, 1u);
}

// The autopilot's run is written as an input file, and that file plays the same run again: the same
// kills in the same frames and the same outcome.
TEST_F(CliTest, ARecordedAutopilotRunReplaysTheSameRun) {
    const std::string recorded = Path("recorded.json");
    // No input file is given, so the autopilot plays, and what it does is recorded. The run must
    // be won, which gives the replay an outcome worth comparing.
    const Result first =
        Ironvale("run --scene 4 --mode Survival --level 3 --seconds 35 --record-input '" + recorded +
                 "' --data-dir '" + Path("d1") + "' --log '" + Path("l1.txt") + "'");
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    // The command names no scene, mode or level: the replay has to take them from the recorded
    // file.
    const Result again = Ironvale("run --seconds 35 --input '" + recorded + "' --data-dir '" + Path("d2") +
                                  "' --log '" + Path("l2.txt") + "'");
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(LastLine(again.out), LastLine(first.out));
    // Collects the kill lines of one log. Whole lines are kept, including the time in front, so
    // equal results mean the same kills in the same order at the same times.
    auto downs = [&](const std::string& file) {
        std::string out;
        std::istringstream lines(Read(Path(file)));
        for (std::string line; std::getline(lines, line);)
            if (line.find(" Enemy down: ") != std::string::npos) out += line + "\n";
        return out;
    };
    // Two logs without a kill would also compare equal, so the first one must contain at least
    // one.
    EXPECT_FALSE(downs("l1.txt").empty());
    EXPECT_EQ(downs("l2.txt"), downs("l1.txt"));

    // Playing an input file and recording one in the same run is refused as a usage error, with
    // status 2.
    const Result both = Ironvale("run --scene 4 --level 3 --input '" + recorded + "' --record-input '" +
                                 Path("other.json") + "'");
    EXPECT_EQ(both.code, 2) << both.err;
}

TEST_F(CliTest, TrainingIsPlayedThroughToTheCharacterSelection) {
    // Scene 8 is played without a level number, and the expected status is 0, as for other runs
    // that end with no level being played.
    const Result run =
        Ironvale("run --scene 8 --seconds 30 --input '" + std::string(IRONVALE_CONTENT_DIR) +
                 "/input/training.json' --data-dir '" + Path("data") + "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    // Loading the character selection is the sign that the training was finished, and the log line
    // shows that the pickup on the way was collected.
    EXPECT_NE(run.out.find("scene 5 \"VehicleSelection\" at "), std::string::npos) << run.out;
    EXPECT_NE(Read(Path("log.txt")).find(" debug Ammo Picked\n"), std::string::npos);
}

TEST_F(CliTest, OpeningCutsceneWritesItsSubtitleToTheLog) {
    // Eight seconds are enough for the cutscene but not for the level, hence the status 4 for a
    // level still undecided.
    const Result run = Ironvale("run --scene 4 --level 1 --seconds 8 --data-dir '" + Path("data") +
                                "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(run.code, 4) << "the level is still playing when the run ends\n" << run.err;
    const std::string log = Read(Path("log.txt"));
    // Remembers where the subtitle stands, so the search for the level's start below begins after
    // it and checks the order as well.
    const size_t subtitle = log.find(" debug S01Subtitle: 0400 hours.");
    ASSERT_NE(subtitle, std::string::npos) << log;
    EXPECT_NE(log.find("GamePlay_ActiveLevel_Survival", subtitle), std::string::npos) << "the level follows";
}

TEST_F(CliTest, TheDailyRewardIsClaimedAndDoubledThenNotDueAgainTheSameDay) {
    const std::string data = Path("data");
    const std::string input = std::string(IRONVALE_CONTENT_DIR) + "/input/daily_reward.json";
    const Result run =
        Ironvale("run --scene 1 --seconds 16 --input '" + input + "' --data-dir '" + data + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const Result prefs = Ironvale("prefs --data-dir '" + data + "'");
    // The balance and the day count are read back through a separate command, so they must have
    // reached the store on disk and not just the running game.
    EXPECT_NE(prefs.out.find("coins\tint\t200\n"), std::string::npos) << prefs.out;
    EXPECT_NE(prefs.out.find("continuesDaysPlaying\tint\t1\n"), std::string::npos) << prefs.out;
    // Each run starts at the same simulated hour: the second one finds today claimed.
    const Result again =
        Ironvale("run --scene 1 --seconds 16 --input '" + input + "' --data-dir '" + data + "'");
    EXPECT_NE(again.err.find("no clickable button 'Day1'"), std::string::npos) << again.err;
    // The balance is still 200, so the second run's attempt added nothing.
    EXPECT_NE(Ironvale("prefs --data-dir '" + data + "'").out.find("coins\tint\t200\n"), std::string::npos);
}

TEST_F(CliTest, TheLevelCompleteOfferIsTakenAndDeclinedWithNoFill) {
    const std::string content = IRONVALE_CONTENT_DIR;
    // The text ends inside an open quote: each use below must add the name of its input file and
    // the closing quote.
    const std::string level = "run --scene 4 --mode Survival --level 10 --seconds 22 --input '" + content;
    // This run and the next have separate data folders, so neither balance includes coins from the
    // other.
    const Result taken = Ironvale(level + "/input/s10_coin_offer.json' --data-dir '" + Path("taken") + "'");
    ASSERT_EQ(taken.code, 0) << taken.err;
    EXPECT_NE(Ironvale("prefs --data-dir '" + Path("taken") + "'").out.find("coins\tint\t1100\n"),
              std::string::npos)
        << "four soldiers and the video";

    // The simulator scenario without ad fill makes the rewarded video fail, so this run goes
    // through the failed video first and the decline after it.
    const Result declined =
        Ironvale(level + "/input/s10_coin_decline.json' --sim '" + content +
                 "/sim/no_fill.json' --data-dir '" + Path("declined") + "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(declined.code, 0) << declined.err;
    EXPECT_EQ(declined.err.find("no clickable button"), std::string::npos) << "No thanks closed the panel";
    // The same level without the offer ends at 600 coins against 1100 above, so the video is worth
    // 500 and the kills the rest.
    EXPECT_NE(Ironvale("prefs --data-dir '" + Path("declined") + "'").out.find("coins\tint\t600\n"),
              std::string::npos);
    const std::string log = Read(Path("log.txt"));
    const size_t failed =
        log.find("AdStatus AdFailedToShow: Placeholder: Reward: SubPlaceholder: RewardLevelComplete");
    ASSERT_NE(failed, std::string::npos) << "the countdown asked for the video";
    // Searches from the failed video on, so the request for the interstitial has to come after it
    // in the log.
    EXPECT_NE(
        log.find("AdStatus AdRequest: Placeholder: LevelComplete: SubPlaceholder: level_complete", failed),
        std::string::npos)
        << "then the decline went on to the interstitial";
}

TEST_F(CliTest, AutoplayGoesFromTheMenuThroughTheSelectionScreensIntoTheLevelAndBack) {
    // Plays one level from a fresh start, with no input file: the autopilot does the tapping.
    // Stdout, stderr, the log and the report are all checked from this single run, as it is a long
    // one.
    const Result r = Ironvale("autoplay --modes Survival --levels 1 --data-dir '" + Path("data") +
                              "' --log '" + Path("log.txt") + "' --report '" + Path("report.json") + "'");
    // Play is tapped a second after the menu comes up and the app-open ads over it have closed; level
    // select follows its half-second background load.
    const std::string menuLine = "scene 1 \"baked scene mainmenu\" at ",
                      selectLine = "scene 2 \"LevelSelection\" at ";
    const size_t menu = r.out.find(menuLine), select = r.out.find(selectLine);
    // These must stop the test on failure, because the positions are used below to cut out the
    // times.
    ASSERT_NE(menu, std::string::npos) << r.out;
    ASSERT_NE(select, std::string::npos) << r.out;
    // The output has to begin with the splash scene at time 0; nothing may be printed before it.
    EXPECT_EQ(r.out.rfind("scene 0 \"Splash\" at 0.000 s\n", 0), 0u) << r.out;
    // The number follows directly after the prefix, and stod stops reading at the space in front
    // of the "s".
    const double menuAt = std::stod(r.out.substr(menu + menuLine.size()));
    const double selectAt = std::stod(r.out.substr(select + selectLine.size()));
    // One second before the tap and half a second of loading make 1.5 s. The 0.02 allows for the
    // frame steps and the rounding in the printed times, and the upper bound catches a menu that
    // hangs.
    EXPECT_GE(selectAt - menuAt, 1.5 - 0.02) << r.out;
    EXPECT_LT(selectAt - menuAt, 10.0) << r.out;
    // Then Survival level 1 through both selection screens, and back to the menu once it is done.
    const size_t characters = r.out.find("scene 5 \"VehicleSelection\" at ", select),
                 guns = r.out.find("scene 3 \"GunSelection\" at ", characters),
                 level = r.out.find("scene 4 \"GamePlay\" at ", guns), back = r.out.find(menuLine, level);
    EXPECT_NE(characters, std::string::npos) << r.out;
    EXPECT_NE(guns, std::string::npos) << r.out;
    EXPECT_NE(level, std::string::npos) << r.out;
    EXPECT_NE(back, std::string::npos) << r.out;
    // The default simulator scenario shows the launch app-open ad, and the menu follows its close.
    EXPECT_NE(Read(Path("log.txt")).find("Call sent to Show MainMenu from OnAdFullScreenContentClosed\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("start-up: main menu after "), std::string::npos) << r.out;
    // A line for the level on stderr and nothing else, a row of the table, and the exit status says
    // whether it was won.
    std::istringstream errLines(r.err);
    int levelLines = 0;
    for (std::string line; std::getline(errLines, line);) {
        // The comparison gives 1 for a line that starts with the level's name and 0 for others, so
        // the sum is the number of such lines.
        levelLines += line.rfind("autoplay: Survival 1 \"", 0) == 0;
        // Besides the autopilot's own lines, one other is accepted: the notice about the time
        // spent building the navigation mesh.
        EXPECT_TRUE(line.rfind("autoplay: ", 0) == 0 ||
                    line.rfind("ironvale: building the navigation mesh took ", 0) == 0)
            << line;
    }
    EXPECT_EQ(levelLines, 1) << r.err;
    // The newline in front ties the text to the start of a line, so it has to be a row of the
    // table.
    EXPECT_NE(r.out.find("\nSurvival     1  "), std::string::npos) << r.out;
    EXPECT_EQ(LastLine(r.out).rfind("autoplay: ", 0), 0u) << r.out;
    const nlohmann::json report = nlohmann::json::parse(Read(Path("report.json")));
    // Exactly one entry must exist before the first one is read below.
    ASSERT_EQ(report["levels"].size(), 1u) << report.dump();
    // The test doesn't require a win. It requires that the exit status and the report agree: 0 if
    // the level was won, 4 otherwise.
    EXPECT_EQ(r.code, report["levels"][0]["outcome"] == "won" ? 0 : 4) << r.out << r.err;
}

TEST_F(CliTest, AutoplayIsTheSameGameForTheSameSeed) {
    // Level 7 is reached through six skip videos, both selection screens and the offers on the way.
    auto play = [&](const std::string& run) {
        // The run's name is used for the data folder and for all its output files, so the two
        // plays share nothing but their arguments.
        return Ironvale("autoplay --modes Survival --levels 7 --seed 5 --data-dir '" + Path(run) +
                        "' --log '" + Path(run + ".log") + "' --events '" + Path(run + ".events") +
                        "' --report '" + Path(run + ".json") + "'");
    };
    const Result first = play("first"), second = play("second");
    EXPECT_EQ(first.code, second.code);
    const std::string log = Read(Path("first.log")), events = Read(Path("first.events"));
    // Shows that locked levels were really skipped by tapping the button, and not that the level
    // was opened directly.
    EXPECT_NE(log.find("autopilot: tap UnlockNextLevel"), std::string::npos) << log;
    // The whole logs are compared, so a difference in a single message or time is enough to fail.
    EXPECT_EQ(log, Read(Path("second.log")));
    EXPECT_EQ(events, Read(Path("second.events")));
    // Equal but empty event files would prove nothing about the two runs.
    EXPECT_FALSE(events.empty());
    // The report: the run's figures and one entry per level, with its ads by format.
    const nlohmann::json report = nlohmann::json::parse(Read(Path("first.json")));
    EXPECT_EQ(report["seed"], 5);
    // These are checked for their type alone, since time and memory use depend on the machine.
    for (const char* key : {"simulated_seconds", "wall_seconds", "peak_rss_kb"})
        EXPECT_TRUE(report[key].is_number()) << key << " in " << report.dump();
    ASSERT_EQ(report["levels"].size(), 1u);
    const nlohmann::json& level = report["levels"][0];
    for (const char* key :
         {"mode", "level", "title", "outcome", "tries", "simulated_seconds", "wall_seconds", "coins", "ads"})
        EXPECT_TRUE(level.contains(key)) << key << " in " << level.dump();
    EXPECT_EQ(level["mode"], "Survival");
    EXPECT_EQ(level["level"], 7);
    // Reaching level 7 means skipping levels 1 to 6, so six rewarded videos are the minimum.
    // Offers taken on the way can add more, which is why this is not an exact count.
    EXPECT_GE(level["ads"]["rewarded"].get<int>(), 6) << "a skip video for each locked level before it";
    // Only the wall clock differs.
    nlohmann::json again = nlohmann::json::parse(Read(Path("second.json")))["levels"][0];
    // A copy, because level is a const reference into the report and the field has to be removed
    // for the comparison.
    nlohmann::json once = level;
    once.erase("wall_seconds");
    again.erase("wall_seconds");
    // With the wall clock gone, the rest of the entry must match field by field, including the
    // coins, tries and ads.
    EXPECT_EQ(once, again);
}

// Arguments that autoplay must refuse, with a part of the message that tells the user which one
// was at fault.
struct BadAutoplayFlag {
    const char* args;
    const char* message;
};

TEST_F(CliTest, AutoplayRefusesWhatItCannotPlay) {
    // The cases range from values that can't be read to one that can: "--modes Team --levels 11"
    // is well formed and fails when it is matched against the levels there are. In "2,x" the first
    // number is valid, and the message must name the other.
    for (const BadAutoplayFlag& c :
         {BadAutoplayFlag{"--levels 0", "'0' is not a level number"},
          BadAutoplayFlag{"--levels 5-3", "'5-3' runs backwards"},
          BadAutoplayFlag{"--levels 2,x", "'x' is not a level number"},
          BadAutoplayFlag{"--modes Survival,CityMode", "CityMode"}, BadAutoplayFlag{"--until level", "level"},
          BadAutoplayFlag{"--tries 0", "--tries"},
          BadAutoplayFlag{"--modes Team --levels 11", "no level matches"}}) {
        const Result r = Ironvale(std::string("autoplay ") + c.args + " --data-dir '" + Path("data") + "'");
        // Accepts any status but 0; the exact statuses of refused commands are checked in the
        // failure cases further down.
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(CliTest, AutoplayUntilTheMenuStopsThere) {
    const Result r = Ironvale("autoplay --until menu --data-dir '" + Path("data") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("scene 1 \"baked scene mainmenu\" at "), std::string::npos) << r.out;
    // Level select is the next scene after the menu, so its absence shows that Play was not
    // tapped.
    EXPECT_EQ(r.out.find("scene 2 "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("autoplay: Survival"), std::string::npos) << r.err;
    EXPECT_NE(LastLine(r.out).find("(reached the main menu)"), std::string::npos) << r.out;
}

TEST_F(CliTest, AutoplayReachesTheMenuOnEveryShippedScenario) {
    // Goes through the folder instead of a list, so a scenario added to the shipped content is
    // tested without an edit here.
    for (const auto& entry : fs::directory_iterator(std::string(IRONVALE_CONTENT_DIR) + "/sim")) {
        // The file's name without its extension names the run's data folder and events file, which
        // keeps the scenarios apart, and selects the extra checks below.
        const std::string name = entry.path().stem().string();
        const Result r = Ironvale("autoplay --until menu --sim '" + entry.path().string() + "' --data-dir '" +
                                  Path(name) + "' --events '" + Path(name + ".events") + "'");
        EXPECT_EQ(r.code, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find("start-up: main menu after "), std::string::npos) << name << ": " << r.out;
        if (name == "offline") {
            // The age answer, 0.3 s before Firebase and 0.5 s before the hand-over, each to the frame.
            EXPECT_NE(r.out.find("start-up: main menu after 1.017 s\n"), std::string::npos) << r.out;
        }
        // The events carry every request an ad network received: an adult's run reaches MAX, a child's
        // never does, nor does any revenue or report of it.
        const std::string events = Read(Path(name + ".events"));
        if (name == "default") {
            EXPECT_NE(events.find("{\"service\":\"max\",\"event\":\"initializeSdk\""), std::string::npos);
        }
        if (name == "child") {
            // Shows that ad requests do appear in this file. Without it, the missing entries
            // checked next could simply mean that nothing was recorded.
            EXPECT_NE(events.find("{\"service\":\"admob\""), std::string::npos);
            // Looks for the service itself and for the name as a quoted value in two spellings, so
            // an event of another service that mentions the network is found too.
            for (const char* max : {"\"service\":\"max\"", "\"Max\"", "\"max\"", "AppLovin"})
                EXPECT_EQ(events.find(max), std::string::npos) << max << " in " << events;
        }
    }
}

TEST_F(CliTest, AutoplayChainsTheAppOpenAdsAndFailsTheLoadingBannerOverToAdmob) {
    // Through the menu's loading screen into Survival level 1.
    const Result r = Ironvale("autoplay --modes Survival --levels 1 --data-dir '" + Path("data") +
                              "' --log '" + Path("log.txt") + "' --sim '" +
                              std::string(IRONVALE_CONTENT_DIR) + "/sim/banner_failover.json'");
    // Won, lost and still undecided are all accepted: this test is about the ads shown on the way,
    // not about how the level ends.
    ASSERT_TRUE(r.code == 0 || r.code == 3 || r.code == 4) << r.code << ": " << r.err;
    const std::string log = Read(Path("log.txt"));
    // The lines follow the fail-over: two app-open ads closed, a banner tried on the first
    // network, its failure, then the banner loaded through AdMob. Each is searched for separately,
    // so their order isn't checked.
    for (const char* line : {
             " warning Vardenix: MultipleOpenAds : App open 1 ad full screen content closed.\n",
             " warning Vardenix: MultipleOpenAds : App open 2 ad full screen content closed.\n",
             " debug Vardenix: MaxBanner : Creating and Showing New Max Big Banner\n",
             " warning Vardenix: MaxBanner : Big Banner Ads Failed to Show for Max Trying Admob.\n",
             " debug Vardenix: AdmobBanner : BigBannerHandleAdLoaded event received Network: AB\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(CliTest, MainMenuInputOpensTheDialogsAndTheLinks) {
    // No --seconds is given; the run ends because the last clicks quit the game.
    const Result r =
        Ironvale("run --scene 1 --input '" + std::string(IRONVALE_CONTENT_DIR) +
                 "/input/main_menu.json' --data-dir '" + Path("data") + "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The closing line must say that the game quit, so a run that merely came to its end would
    // fail.
    EXPECT_EQ(r.out,
              "run: scene 1 \"baked scene mainmenu\", no level, none, 8.017 s, 0 coins (the game quit)\n")
        << "the exit dialog's Yes quits";
    const std::string log = Read(Path("log.txt"));
    const std::string sdk = " debug Vardenix: Vardenix : SDK VERSION: Vardenix_7.20\n";
    ASSERT_NE(log.find(sdk), std::string::npos) << log;
    // The second search starts one character after the first match, so it finds only a repeated
    // line. Going from scene to scene must not start the layer again.
    EXPECT_EQ(log.find(sdk, log.find(sdk) + 1), std::string::npos) << "the layer is initialised once";
    size_t opened = 0;
    // Counts every opened link, including repeated ones, which the search for each address below
    // can't do.
    for (size_t at = log.find("Platform: opened URL "); at != std::string::npos;
         at = log.find("Platform: opened URL ", at + 1))
        ++opened;
    EXPECT_EQ(opened, 5u) << "three links and the promotion in each of two exit dialogs";
    // The newline added to each address means that it must end there; a longer address with the
    // same beginning is not accepted.
    for (const char* url : {"https://play.google.com/store/apps/developer?id=Ironvale+Games",
                            "https://play.google.com/store/apps/details?id=com.ironvale.game",
                            "https://ironvale.example/privacy-policy"})
        EXPECT_NE(log.find(std::string("Platform: opened URL ") + url + "\n"), std::string::npos) << url;
    EXPECT_EQ(r.err, "") << "every click found its button";
}

// One mode's way through the selection screens. file is the input file with its clicks. gun is the
// number expected in the log, and 1 also tells the test that the mode has no gun screen.
struct SelectRun {
    const char* mode;
    const char* file;
    const char* scene;  // the gameplay scene's line
    int gun;
};

// GoogleTest finds this by the type of its argument and uses it to show the parameter in its
// output; without it, a struct is printed as raw bytes.
void PrintTo(const SelectRun& c, std::ostream* os) {
    *os << c.mode;
}

class SelectRunTest : public CliTest, public ::testing::WithParamInterface<SelectRun> {};

// A player with 1500 coins picks the mode and level 1, unlocks the second character with the offered
// video, buys the second gun (Sniper has no gun screen) and lands in the mode's gameplay scene.
TEST_P(SelectRunTest, PicksTheModeUnlocksBuysAndLandsInItsLevel) {
    const SelectRun& c = GetParam();
    const std::string data = Path("data");
    // The folder must exist before the store is created in it, as no run has made it yet.
    fs::create_directories(data);
    {
        // The block closes the store before the executable opens the same file, so the two don't
        // hold it at the same time.
        engine::KeyValueStore store(engine::KeyValueStore::PathInDir(data));
        store.SetInt("coins", 1500);
        store.Save();
    }
    const Result run =
        Ironvale("run --scene 2 --seconds 30 --input '" + std::string(IRONVALE_CONTENT_DIR) + "/input/" +
                 c.file + "' --data-dir '" + data + "' --log '" + Path("log.txt") + "'");
    // The run ends while level 1 is still being played.
    ASSERT_EQ(run.code, 4) << run.err;
    const bool sniper = c.gun == 1;
    const size_t characters = run.out.find("scene 5 \"VehicleSelection\" at ");
    const size_t guns = run.out.find("scene 3 \"GunSelection\" at ");
    const size_t level = run.out.find(c.scene);
    ASSERT_NE(characters, std::string::npos) << run.out;
    ASSERT_NE(level, std::string::npos) << run.out;
    // Without a gun screen there is no position to compare, so here its line must be missing
    // altogether.
    if (sniper) {
        EXPECT_EQ(guns, std::string::npos) << run.out;
    } else {
        // A missing gun screen fails here too: npos is the largest possible value, so it can't be
        // less than the level's position.
        EXPECT_LT(characters, guns) << run.out;
        EXPECT_LT(guns, level) << run.out;
    }
    EXPECT_EQ(run.err.find("no clickable button"), std::string::npos) << run.err;
    const std::string log = Read(Path("log.txt"));
    // The log shows the choices the game took over: level 1, the second character, and the gun for
    // this mode.
    EXPECT_NE(log.find(" debug level select: 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" debug character: 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" debug gun: " + std::to_string(c.gun) + "\n"), std::string::npos) << log;

    const std::string prefs = Ironvale("prefs --data-dir '" + data + "'").out;
    EXPECT_NE(prefs.find("Chractor2\tint\t1\n"), std::string::npos) << "unlocked by the video\n" << prefs;
    // Compares two yes-or-no values: the second gun must be in the store for each mode except
    // Sniper.
    EXPECT_EQ(prefs.find("Gun2\tint\t1\n") != std::string::npos, !sniper) << prefs;
    // The gun costs all 1500 coins, so the other modes end at 0. Sniper keeps its 1500, which also
    // shows that the character was paid for by the video and not with coins.
    EXPECT_NE(prefs.find(sniper ? "coins\tint\t1500\n" : "coins\tint\t0\n"), std::string::npos) << prefs;
}

// Survival and CityMode share the gameplay scene and differ in the input file. The last argument
// makes the mode part of the test's name, so modes must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, SelectRunTest,
    ::testing::Values(SelectRun{"Survival", "select_survival.json", "scene 4 \"GamePlay\" at ", 2},
                      SelectRun{"Team", "select_team.json", "scene 6 \"GamePlayTeam\" at ", 2},
                      SelectRun{"Sniper", "select_sniper.json", "scene 7 \"GamePlaySniper\" at ", 1},
                      SelectRun{"CityMode", "select_citymode.json", "scene 4 \"GamePlay\" at ", 2}),
    [](const auto& info) { return std::string(info.param.mode); });

TEST_F(CliTest, ScenesListsTheScenesTheLevelsAndAScenesButtons) {
    const Result all = Ironvale("scenes");
    EXPECT_EQ(all.code, 0) << all.err;
    // The spaces in front belong to the listing's columns, so a change in the alignment fails this
    // test as well.
    for (const char* line : {"  0  Splash\n", "  4  GamePlay  (Survival, levels 1-12)\n",
                             "  7  GamePlaySniper  (Sniper, levels 1-10)\n",
                             "Team levels (scene 6 \"GamePlayTeam\"):\n", "   1  Ride Out\n"})
        EXPECT_NE(all.out.find(line), std::string::npos) << line << all.out;
    // A scene given by its name lists that scene alone: a heading with its content file, then the
    // buttons an input file may click.
    const Result menu = Ironvale("list 'baked scene mainmenu'");
    EXPECT_EQ(menu.code, 0) << menu.err;
    EXPECT_EQ(FirstLine(menu.out), "Scene 1 \"baked scene mainmenu\" (scenes/1_mainmenu.json)");
    for (const char* line : {"Clickable buttons:\n", "  PlayBtn\n", "  AutoFireToggle\n"})
        EXPECT_NE(menu.out.find(line), std::string::npos) << line << menu.out;
}

TEST_F(CliTest, AnInputFileNamesTheSceneModeAndLevelItWasWrittenFor) {
    // The events list is empty, so all that the file contributes is the scene, the mode and the
    // level.
    Write("team3.json", R"({"scene": "GamePlayTeam", "mode": "Team", "level": 3, "events": []})");
    const Result r =
        Ironvale("run --seconds 1 --input '" + Path("team3.json") + "' --data-dir '" + Path("data") + "'");
    EXPECT_EQ(LastLine(r.out), "run: scene 6 \"GamePlayTeam\", Team level 3, none, 1.000 s, 0 coins")
        << r.err;
    // The flags win over the file.
    const Result flags = Ironvale("run --seconds 1 --level 2 --input '" + Path("team3.json") +
                                  "' --data-dir '" + Path("data") + "'");
    EXPECT_EQ(LastLine(flags.out), "run: scene 6 \"GamePlayTeam\", Team level 2, none, 1.000 s, 0 coins")
        << flags.err;
    // Without a mode from the file or the flags, a gameplay scene plays its own mode's levels.
    const Result own = Ironvale("run --seconds 1 --scene 7 --level 2 --data-dir '" + Path("data") + "'");
    EXPECT_EQ(LastLine(own.out), "run: scene 7 \"GamePlaySniper\", Sniper level 2, none, 1.000 s, 0 coins")
        << own.err;
}

// The exit status tells the outcome of the level played last.
struct OutcomeCase {
    const char* name;
    const char* args;
    int code;
    // Compared as a prefix, so a case can stop in front of figures it doesn't want to fix, as
    // "won, " does with the time.
    const char* closing;  // start of the closing line
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class CliOutcomeTest : public CliTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CliOutcomeTest, ClosingLineAndExitStatus) {
    // The data folder is added here, so the table's commands need not name one, and each case
    // starts with an empty store.
    const Result r = Ironvale(Expand(GetParam().args) + " --data-dir '" + Path("data") + "'");
    EXPECT_EQ(r.code, GetParam().code) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out).rfind(GetParam().closing, 0), 0u) << r.out;
}

// The statuses seen here are 0 for a level won, 3 for one lost, 4 for one still being played, and
// 0 again when the scene has no level. The timer case runs for 160 simulated seconds to let the
// level's time run out.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Won",
                    "run --scene 6 --mode Team --level 3 --seconds 45 --input CONTENT/input/t03_rescue.json",
                    0, "run: scene 6 \"GamePlayTeam\", Team level 3, won, "},
        OutcomeCase{"LostOnTheTimer", "run --scene 4 --mode Survival --level 6 --seconds 160", 3,
                    "run: scene 4 \"GamePlay\", Survival level 6, lost, 160.003 s, 0 coins"},
        OutcomeCase{"StillPlaying", "run --scene 4 --level 4 --seconds 1", 4,
                    "run: scene 4 \"GamePlay\", Survival level 4, none, 1.000 s, 0 coins"},
        OutcomeCase{"NoLevel", "run --scene 2 --seconds 1", 0,
                    "run: scene 2 \"LevelSelection\", no level, none"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// A refused or failed command: its exit status and the first line it writes on stderr.
struct BadRun {
    const char* name;
    const char* args;
    int code;
    // May contain DIR, which is expanded like the arguments, because many messages repeat the path
    // they were given.
    const char* message;  // start of the first line of stderr
};

void PrintTo(const BadRun& c, std::ostream* os) {
    *os << c.name;
}

class CliFailureTest : public CliTest, public ::testing::WithParamInterface<BadRun> {};

// All the files are written for every case, though a case uses one of them at most. That keeps the
// table down to a command, a status and a message, and each file has a single fault for its case
// to meet.
TEST_P(CliFailureTest, ExitStatusAndFirstLine) {
    Write("tap.json", R"([{"t": 1, "tap": "Jump"}])");
    Write("misspelt_button.json", R"([{"t": 1, "press": "Jmup"}])");
    Write("misspelt_axis.json", R"([{"t": 1, "axis": {"Vertcal": 1}}])");
    // The first of the two buttons is spelt correctly, so the message has to pick out the second.
    Write("misspelt_click.json", R"({"scene": 4, "events": [{"t": 1, "click": ["PauseBtn", "PausBtn"]}]})");
    Write("level13.json", R"({"scene": 4, "level": 13, "events": []})");
    // The file has the store's name but plain text inside, so it exists and opening it as a store
    // must fail.
    Write("corrupt/prefs.sqlite", "this is not a store");
    Write("config.json", R"({"Menu": {"Inter": {"Enabled": true,}}})");
    fs::create_directories(Path("folder"));
    const Result r = Ironvale(Expand(GetParam().args));
    EXPECT_EQ(r.code, GetParam().code) << r.err;
    // Only the start of the first line is compared; lists of known names and system details may
    // follow.
    EXPECT_EQ(FirstLine(r.err).rfind(Expand(GetParam().message), 0), 0u) << r.err;
}

// Status 2 goes with refused arguments and input files, status 1 with logs, stores and configs
// that fail when used. 18446744073709551616 is one more than the largest 64-bit unsigned number,
// so it must be refused rather than wrap round to 0. /dev/full can be opened but fails every write
// with "No space left on device", which tests the writing apart from the opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailureTest,
    ::testing::Values(
        BadRun{"NoCommand", "", 2, "ironvale: A subcommand is required"},
        BadRun{"UnknownScene", "run --scene 42", 2, "ironvale: no scene 42 (scenes: 0 Splash, 1 baked scene"},
        BadRun{"NoScene", "run", 2, "ironvale: run needs --scene (or an input file that names its scene)"},
        BadRun{"LevelZero", "run --scene 4 --level 0", 2,
               "ironvale: --level: a level number from 1 (ironvale scenes lists them), got 0"},
        BadRun{"LevelPastTheLast", "run --scene 4 --level 13", 2,
               "ironvale: --level 13: scene 4 \"GamePlay\" has Survival levels 1 to 12"},
        BadRun{"LevelPastTheLastInTheFile", "run --input DIR/level13.json", 2,
               "ironvale: DIR/level13.json: level 13: scene 4 \"GamePlay\" has Survival levels 1 to 12"},
        BadRun{"SecondsNaN", "run --scene 1 --seconds nan", 2,
               "ironvale: --seconds: a number of simulated seconds from 0 to 360000, got nan"},
        BadRun{"SecondsNegative", "run --scene 1 --seconds -1", 2,
               "ironvale: --seconds: a number of simulated seconds from 0 to 360000, got -1"},
        BadRun{"SeedNegative", "run --scene 1 --seed -1", 2,
               "ironvale: --seed: a whole number from 0 to 18446744073709551615, got -1"},
        BadRun{"SeedTwoToThe64", "run --scene 1 --seed 18446744073709551616", 2,
               "ironvale: --seed: a whole number from 0 to 18446744073709551615, got 18446744073709551616"},
        BadRun{"SeedExpression", "run --scene 1 --seed 2^64", 2, "ironvale: --seed: a whole number from 0"},
        BadRun{"ZeroFrameDelta", "run --scene 1 --dt 0", 2,
               "ironvale: --dt: a frame delta in seconds from 0.0001 to 1, got 0"},
        BadRun{"TinyFrameDelta", "run --scene 1 --dt 1e-9", 2,
               "ironvale: --dt: a frame delta in seconds from 0.0001 to 1, got 1e-9"},
        BadRun{"FrameDeltaNaN", "run --scene 1 --dt nan", 2, "ironvale: --dt: a frame delta in seconds"},
        BadRun{"MissingInput", "run --scene 1 --input DIR/none.json", 2,
               "ironvale: --input: File does not exist: DIR/none.json"},
        BadRun{"MissingScenario", "autoplay --sim DIR/none.json", 2, "ironvale: --sim: File does not exist"},
        BadRun{"UnknownInputKey", "run --scene 1 --input DIR/tap.json", 2,
               "ironvale: DIR/tap.json: entry 0: unknown key 'tap'"},
        BadRun{"UnknownButton", "run --scene 4 --input DIR/misspelt_button.json", 2,
               "ironvale: DIR/misspelt_button.json: entry 0: press: unknown button 'Jmup' (known: Fire1, "
               "Fire2, Jump, "},
        BadRun{"UnknownAxis", "run --scene 4 --input DIR/misspelt_axis.json", 2,
               "ironvale: DIR/misspelt_axis.json: entry 0: unknown axis 'Vertcal' (known: Horizontal, "
               "Vertical, Mouse X, Mouse Y, Fire1, Joystick Move X, Joystick Move Y)"},
        BadRun{"UnknownClick", "run --input DIR/misspelt_click.json", 2,
               "ironvale: DIR/misspelt_click.json: entry 0: no scene has a clickable button 'PausBtn' (scene "
               "4's: AimBtn, "},
        BadRun{"LogIntoAFolder", "run --scene 1 --log DIR/folder", 1,
               "ironvale: cannot open the log file DIR/folder: Is a directory"},
        BadRun{"EventsInAMissingFolder", "run --scene 1 --events DIR/none/events.jsonl", 1,
               "ironvale: cannot open the events file DIR/none/events.jsonl: No such file or directory"},
        BadRun{"LogOnAFullDevice", "run --scene 1 --log /dev/full --data-dir DIR/data", 1,
               "ironvale: cannot write the log file /dev/full: No space left on device"},
        BadRun{"EventsOnAFullDevice", "run --scene 1 --events /dev/full --data-dir DIR/data", 1,
               "ironvale: cannot write the events file /dev/full: No space left on device"},
        BadRun{"CorruptStore", "prefs --data-dir DIR/corrupt", 1, "ironvale: store: "},
        BadRun{"PrefsOfNoFolder", "prefs --data-dir DIR/none", 1, "ironvale: prefs: no data folder DIR/none"},
        BadRun{"ScenesOfNoScene", "scenes 42", 2, "ironvale: no scene 42"},
        BadRun{"UnreadableConfig", "check-config DIR/config.json", 1,
               "Unable to Read Remote Json for Placeholders. Trying Local Now."},
        BadRun{"MissingConfig", "check-config DIR/none.json", 2,
               "ironvale: check-config: cannot read DIR/none.json"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST_F(CliTest, UnreadableConfigNamesTheFileAndWhereItFails) {
    // The stray comma is character 36 and the brace after it character 37, where the parser
    // expects another key; that is the column in the message.
    Write("config.json", "{\"Menu\": {\"Inter\": {\"Enabled\": true,}}}");
    const Result r = Ironvale("check-config '" + Path("config.json") + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(LastLine(r.err), "ironvale: check-config: " + Path("config.json") +
                                   ": not JSON: parse error at line 1, column 37: syntax error while parsing "
                                   "object key - unexpected '}'; expected string literal")
        << r.err;
    // Well-formed JSON of the wrong shape: there is no column to report, so the message names the
    // key instead.
    Write("config.json", R"({"Menu": 5})");
    EXPECT_EQ(LastLine(Ironvale("check-config '" + Path("config.json") + "'").err),
              "ironvale: check-config: " + Path("config.json") + ": Menu: expected an object");
}

// ---------------------------------------------------------------- a run stopped by a signal

// Starts the executable with stderr on a pipe, so that the test can wait for its progress lines.
class RunningIronvale {
  public:
    // Starts the program with stdout in a file and stderr on a pipe. If the pipe or the fork
    // fails, the object still exists, so callers must ask started() before using it.
    RunningIronvale(const std::string& args, const std::string& outFile) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Makes the pipe the child's stderr. Both original descriptors can then be closed, as
            // the copy stays open.
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            // exec makes the program take the shell's place, so pid_ is the program's own process.
            // Otherwise a signal would reach the shell instead.
            const std::string cmd =
                "exec '" + std::string(IRONVALE_BINARY) + "' " + args + " >'" + outFile + "'";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            // Reached only if the shell can't be started. _exit leaves without running the exit
            // handlers and buffer flushes inherited from the test process, and 127 is the usual
            // status for a command that wasn't found.
            _exit(127);
        }
        // The parent must give up its writing end: while it is open, ReadLine would wait for ever
        // after the child has ended instead of seeing the end of the pipe.
        close(fds[1]);
        err_ = fdopen(fds[0], "r");
    }
    ~RunningIronvale() {
        // A negative status_ means that Wait hasn't collected the child yet. A test that stops
        // early would otherwise leave a run of 100000 simulated seconds behind; waiting after the
        // kill also removes its process entry.
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (err_) fclose(err_);
    }
    // The next line on stderr; empty at its end.
    std::string ReadLine() {
        char buf[4096];
        // fgets keeps the newline, so a blank line comes back as "\n" and an empty string can only
        // mean the end or a pipe that wasn't opened. A line longer than the buffer arrives in
        // pieces.
        return err_ && fgets(buf, sizeof buf, err_) ? std::string(buf) : std::string();
    }
    // Needs a started child: with pid_ still at -1, kill would address every process the user may
    // signal.
    void Signal(int signal) const { kill(pid_, signal); }
    int Wait() {
        int status = 0;
        // A program that ended by itself gives its status, 0 to 255. One killed by a signal gives
        // 256, which no exit status can equal.
        if (waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
        return status_;
    }
    bool started() const { return pid_ > 0 && err_; }

  private:
    pid_t pid_ = -1;
    FILE* err_ = nullptr;
    // Stays -1 until Wait has collected the child; the destructor goes by that.
    int status_ = -1;
};

TEST_F(CliTest, EventsAndLogAreCompleteAfterSigtermInTheMiddleOfARun) {
    // The time limit is far beyond what the test waits for, so the signal is what ends the run.
    // --progress supplies the lines on stderr that the test waits for.
    RunningIronvale run("run --scene 4 --level 4 --seconds 100000 --progress --data-dir '" + Path("data") +
                            "' --events '" + Path("events.jsonl") + "' --log '" + Path("log.txt") + "'",
                        Path("stdout.txt"));
    ASSERT_TRUE(run.started());
    // Progress lines come about once a second of wall time; the first one inside the level will do.
    std::string line;
    // Reads past the start-up's lines until one shows the level. An empty line means that the
    // program ended first, which the check below reports.
    while (!(line = run.ReadLine()).empty() &&
           line.find("scene 4 \"GamePlay\"  Survival level 4") == std::string::npos) {
    }
    ASSERT_FALSE(line.empty()) << "the run ended before its level was shown";

    // Written as they happen: the start-up's events are in the file while the run goes on.
    EXPECT_NE(Read(Path("events.jsonl")).find("\"event\":\"LevelStart\""), std::string::npos);
    run.Signal(SIGTERM);
    // 128 + 15 = 143 is the shell's convention for a run ended by SIGTERM. Wait returns it only if
    // the program caught the signal and exited by itself; dying from the signal would give 256.
    EXPECT_EQ(run.Wait(), 128 + SIGTERM);

    const std::string events = Read(Path("events.jsonl"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), '\n') << "no line cut short";
    std::istringstream in(events);
    size_t count = 0;
    // Each line must be a complete JSON document of its own, so a line cut off or mixed with
    // another would be rejected.
    for (std::string l; std::getline(in, l); ++count) EXPECT_TRUE(nlohmann::json::accept(l)) << l;
    // Makes sure the loop had lines to check: the start-up and the level's start write several.
    EXPECT_GT(count, 5u);
    const std::string log = Read(Path("log.txt"));
    EXPECT_NE(log.find(" debug Scene 4 'GamePlay' loaded\n"), std::string::npos);
    const std::string out = Read(Path("stdout.txt"));
    // How far the simulation got depends on the machine, so the comparison stops before the time.
    EXPECT_EQ(LastLine(out).rfind("run: scene 4 \"GamePlay\", Survival level 4, none, ", 0), 0u) << out;
    // The summary is still printed after the signal and says what stopped the run.
    EXPECT_NE(LastLine(out).find(" coins (stopped by SIGTERM)"), std::string::npos) << out;
    // The store was saved the ordinary way: the start-up counted the session.
    EXPECT_NE(Ironvale("prefs --data-dir '" + Path("data") + "'").out.find("SDKsessionNumber\tint\t1\n"),
              std::string::npos);
}

}  // namespace
