// The executable end to end, on fresh data folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ironvale-cli-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(Path(name)).parent_path());
        std::ofstream(Path(name)) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // `env`: variable settings put before the command ("NAME='value' ...").
    Result Ironvale(const std::string& args, const std::string& env = "") const {
        const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
        const std::string cmd =
            env + " '" + IRONVALE_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    }

    static std::string LastLine(const std::string& text) {
        std::string t = text;
        while (!t.empty() && t.back() == '\n') t.pop_back();
        const size_t nl = t.rfind('\n');
        return nl == std::string::npos ? t : t.substr(nl + 1);
    }

    std::string dir_;
};

TEST_F(CliTest, EveryCommandHasHelp) {
    for (const char* cmd : {"", "autoplay ", "run ", "validate-content ", "prefs ", "check-config "}) {
        const Result r = Ironvale(std::string(cmd) + "--help");
        EXPECT_EQ(r.code, 0) << cmd;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << cmd;
    }
    EXPECT_NE(Ironvale("--help").out.find("validate-content"), std::string::npos);
}

TEST_F(CliTest, ShippedContentValidates) {
    const Result r = Ironvale("validate-content");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "content OK: 11 scenes, 32 levels, " + r.out.substr(r.out.rfind(' ', r.out.size() - 12) + 1));
}

TEST_F(CliTest, BrokenContentIsReportedWithTheFile) {
    fs::copy(IRONVALE_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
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
    EXPECT_EQ(LastLine(r.err).rfind("ironvale: validate-content: 2 error(s)", 0), 0u) << r.err;
}

// The object with that id among a content file's objects and their children.
nlohmann::json* FindObject(nlohmann::json& objects, const std::string& id) {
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
    struct Case {
        const char* name;
        const char* file;
        void (*edit)(nlohmann::json& doc);
        const char* error;
        const char* run;
    };
    const Case cases[] = {
        {"huge ground", "levels/survival/s03.json",
         [](nlohmann::json& doc) {
             (*FindObject(doc["objects"], "Ground"))["c"][0]["size"] = {1e30, 1, 1e30};
         },
         "levels/survival/s03.json: Ground: BoxCollider.size: expected numbers from -100000 to 100000 (the "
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
                 auto& c = o["c"];
                 for (auto it = c.begin(); it != c.end(); ++it)
                     if ((*it)["type"] == "Vardenix") {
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
        fs::remove_all(Path("content"));
        fs::copy(IRONVALE_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
        nlohmann::json doc = nlohmann::json::parse(Read(Path("content/") + c.file));
        c.edit(doc);
        Write(std::string("content/") + c.file, doc.dump());

        const Result check = Ironvale("validate-content --content '" + Path("content") + "'");
        EXPECT_EQ(check.code, 1);
        EXPECT_NE(check.err.find(c.error), std::string::npos) << check.err;

        const Result run = Ironvale(std::string(c.run) + " --content '" + Path("content") + "' --data-dir '" +
                                    Path("data") + "'");
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("ironvale: bad content: "), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    }
}

TEST_F(CliTest, RunThenPrefsOnAFreshDataFolder) {
    Write("input.json", R"([{"t": 0.5, "click": "SettingsBtn"}, {"t": 1.0, "click": "AutoFireToggle"},
                            {"t": 1.5, "press": "Jump", "axis": {"Vertical": 1}}])");
    const std::string data = Path("data");
    EXPECT_EQ(Ironvale("prefs --data-dir '" + data + "'").out, "") << "a fresh store is empty";

    const Result run =
        Ironvale("run --scene 'baked scene mainmenu' --seconds 2 --input '" + Path("input.json") +
                 "' --data-dir '" + data + "' --log '" + Path("log.txt") + "'");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "run: scene 1 \"baked scene mainmenu\" for 2.000 s\n");

    const Result prefs = Ironvale("prefs --data-dir '" + data + "'");
    EXPECT_EQ(prefs.code, 0) << prefs.err;
    EXPECT_NE(prefs.out.find("IsAutoFire\tint\t1\n"), std::string::npos) << prefs.out;
    EXPECT_NE(prefs.out.find("SDKsessionNumber\tint\t1\n"), std::string::npos)
        << "the start-up counts the run";

    const std::string log = Read(Path("log.txt"));
    EXPECT_NE(log.find("0 debug Scene 0 'Splash' loaded\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" debug Scene 1 'baked scene mainmenu' loaded\n"), std::string::npos) << log;
}

TEST_F(CliTest, RunsAGameplaySceneByIndex) {
    const Result r =
        Ironvale("run --scene 4 --seconds 1 --dt 0.05 --seed 7 --data-dir '" + Path("data") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "run: scene 4 \"GamePlay\" for 1.000 s\n");
}

TEST_F(CliTest, SurvivalFlowPausesRetriesWhilePausedAndLeavesForTheMenu) {
    const std::string data = Path("data");
    const Result run = Ironvale(
        "run --scene 4 --mode Survival --level 1 --seconds 25 --input '" + std::string(IRONVALE_CONTENT_DIR) +
        "/input/survival_flow.json' --data-dir '" + data + "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    // The retry from the pause panel, then the main menu. The times follow the start-up on the default
    // simulator scenario, which opens the main menu after its launch app-open ad.
    EXPECT_EQ(run.out,
              "scene 4 \"GamePlay\" at 17.667 s\n"
              "scene 1 \"baked scene mainmenu\" at 28.651 s\n"
              "run: scene 4 \"GamePlay\" for 25.000 s\n");
    const std::string log = Read(Path("log.txt"));
    for (const char* line : {"GamePlay_LevelPause_Survival", "GamePlay_Resume_Survival",
                             "GamePlay_Retry_Survival", "GamePlay_MainMenu_Survival"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The level retried while paused plays its opening cutscene to the end again.
    const size_t retry = log.find("GamePlay_Retry_Survival");
    EXPECT_NE(log.find("GamePlay_ActiveLevel_Survival", retry), std::string::npos);
}

// Played twice: the first run bakes the level's navigation mesh into the cache folder, the second reads
// it back, and the two runs are the same to the last log line.
TEST_F(CliTest, WavesLevelIsWonByShootingWithAFreshAndAKeptNavigationMesh) {
    const std::string cache = "XDG_CACHE_HOME='" + Path("cache") + "'";
    std::string firstLog;
    for (const std::string run : {"fresh", "kept"}) {
        SCOPED_TRACE(run);
        const std::string data = Path(run), logFile = Path(run + ".log");
        const Result r =
            Ironvale("run --scene 4 --mode Survival --level 3 --seconds 28 --input '" +
                         std::string(IRONVALE_CONTENT_DIR) + "/input/s03_waves.json' --data-dir '" + data +
                         "' --log '" + logFile + "'",
                     cache);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string log = Read(logFile);
        size_t downs = 0;
        for (size_t p = log.find("Enemy down: W"); p != std::string::npos;
             p = log.find("Enemy down: W", p + 1))
            ++downs;
        EXPECT_EQ(downs, 5u);
        EXPECT_NE(log.find("GamePlay_LevelComplete_Survival"), std::string::npos);
        const Result prefs = Ironvale("prefs --data-dir '" + data + "'");
        EXPECT_NE(prefs.out.find("coins\tint\t750\n"), std::string::npos) << prefs.out;
        // The mesh's line says where it came from; every other line is the same in both runs.
        const size_t mesh = log.find(" debug Navigation mesh: ");
        ASSERT_NE(mesh, std::string::npos);
        const size_t end = log.find('\n', mesh);
        EXPECT_NE(
            log.substr(mesh, end - mesh).find(run == "fresh" ? ", baked" : ", read from the cache folder"),
            std::string::npos)
            << log.substr(mesh, end - mesh);
        const std::string rest = log.substr(0, mesh) + log.substr(end);
        if (firstLog.empty())
            firstLog = rest;
        else
            EXPECT_EQ(rest, firstLog);
    }
    size_t files = 0;
    for (const auto& f : fs::directory_iterator(Path("cache/ironvale/navmesh")))
        files += f.path().extension() == ".navmesh";
    EXPECT_EQ(files, 1u);
}

TEST_F(CliTest, AutoplayGoesFromTheMenuIntoALevelAndStopsWhenNoSceneFollows) {
    const Result r = Ironvale("autoplay --data-dir '" + Path("data") + "' --log '" + Path("log.txt") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    // Play is tapped a second after the menu comes up and the app-open ads over it have closed; level
    // select follows its half-second background load.
    const std::string menuLine = "scene 1 \"baked scene mainmenu\" at ",
                      selectLine = "scene 2 \"LevelSelection\" at ";
    const size_t menu = r.out.find(menuLine), select = r.out.find(selectLine);
    ASSERT_NE(menu, std::string::npos) << r.out;
    ASSERT_NE(select, std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("scene 0 \"Splash\" at 0.000 s\n", 0), 0u) << r.out;
    const double menuAt = std::stod(r.out.substr(menu + menuLine.size()));
    const double selectAt = std::stod(r.out.substr(select + selectLine.size()));
    EXPECT_GE(selectAt - menuAt, 1.5 - 0.02) << r.out;
    EXPECT_LT(selectAt - menuAt, 10.0) << r.out;
    // Then Survival level 1 with the first character and gun, through both selection screens.
    const size_t characters = r.out.find("scene 5 \"VehicleSelection\" at ", select),
                 guns = r.out.find("scene 3 \"GunSelection\" at ", characters),
                 level = r.out.find("scene 4 \"GamePlay\" at ", guns);
    EXPECT_NE(characters, std::string::npos) << r.out;
    EXPECT_NE(guns, std::string::npos) << r.out;
    EXPECT_NE(level, std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("autoplay: no button"), std::string::npos) << r.err;
    // The default simulator scenario shows the launch app-open ad, and the menu follows its close.
    EXPECT_NE(Read(Path("log.txt")).find("Call sent to Show MainMenu from OnAdFullScreenContentClosed\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("start-up: main menu after "), std::string::npos) << r.out;
    EXPECT_EQ(LastLine(r.out).rfind("autoplay: ended after ", 0), 0u) << r.out;
}

TEST_F(CliTest, AutoplayReachesTheMenuOnEveryShippedScenario) {
    for (const auto& entry : fs::directory_iterator(std::string(IRONVALE_CONTENT_DIR) + "/sim")) {
        const std::string name = entry.path().stem().string();
        const Result r = Ironvale("autoplay --sim '" + entry.path().string() + "' --data-dir '" + Path(name) +
                                  "' --events '" + Path(name + ".events") + "'");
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
            EXPECT_NE(events.find("{\"service\":\"admob\""), std::string::npos);
            for (const char* max : {"\"service\":\"max\"", "\"Max\"", "\"max\"", "AppLovin"})
                EXPECT_EQ(events.find(max), std::string::npos) << max << " in " << events;
        }
    }
}

TEST_F(CliTest, AutoplayChainsTheAppOpenAdsAndFailsTheLoadingBannerOverToAdmob) {
    const Result r = Ironvale("autoplay --data-dir '" + Path("data") + "' --log '" + Path("log.txt") +
                              "' --sim '" + std::string(IRONVALE_CONTENT_DIR) + "/sim/banner_failover.json'");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = Read(Path("log.txt"));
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
    const Result r =
        Ironvale("run --scene 1 --input '" + std::string(IRONVALE_CONTENT_DIR) +
                 "/input/main_menu.json' --data-dir '" + Path("data") + "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "run: scene 1 \"baked scene mainmenu\" for 8.017 s\n") << "the exit dialog's Yes quits";
    const std::string log = Read(Path("log.txt"));
    const std::string sdk = " debug Vardenix: Vardenix : SDK VERSION: Vardenix_7.20\n";
    ASSERT_NE(log.find(sdk), std::string::npos) << log;
    EXPECT_EQ(log.find(sdk, log.find(sdk) + 1), std::string::npos) << "the layer is initialised once";
    size_t opened = 0;
    for (size_t at = log.find("Platform: opened URL "); at != std::string::npos;
         at = log.find("Platform: opened URL ", at + 1))
        ++opened;
    EXPECT_EQ(opened, 5u) << "three links and the promotion in each of two exit dialogs";
    for (const char* url : {"https://play.google.com/store/apps/developer?id=Ironvale+Games",
                            "https://play.google.com/store/apps/details?id=com.ironvale.game",
                            "https://ironvale.example/privacy-policy"})
        EXPECT_NE(log.find(std::string("Platform: opened URL ") + url + "\n"), std::string::npos) << url;
    EXPECT_EQ(r.err.find("input: no clickable button"), std::string::npos) << r.err;
}

struct SelectRun {
    const char* mode;
    const char* file;
    const char* scene;  // the gameplay scene's line
    int gun;
};

void PrintTo(const SelectRun& c, std::ostream* os) {
    *os << c.mode;
}

class SelectRunTest : public CliTest, public ::testing::WithParamInterface<SelectRun> {};

// A player with 1500 coins picks the mode and level 1, unlocks the second character with the offered
// video, buys the second gun (Sniper has no gun screen) and lands in the mode's gameplay scene.
TEST_P(SelectRunTest, PicksTheModeUnlocksBuysAndLandsInItsLevel) {
    const SelectRun& c = GetParam();
    const std::string data = Path("data");
    fs::create_directories(data);
    {
        engine::KeyValueStore store(engine::KeyValueStore::PathInDir(data));
        store.SetInt("coins", 1500);
        store.Save();
    }
    const Result run =
        Ironvale("run --scene 2 --seconds 30 --input '" + std::string(IRONVALE_CONTENT_DIR) + "/input/" +
                 c.file + "' --data-dir '" + data + "' --log '" + Path("log.txt") + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const bool sniper = c.gun == 1;
    const size_t characters = run.out.find("scene 5 \"VehicleSelection\" at ");
    const size_t guns = run.out.find("scene 3 \"GunSelection\" at ");
    const size_t level = run.out.find(c.scene);
    ASSERT_NE(characters, std::string::npos) << run.out;
    ASSERT_NE(level, std::string::npos) << run.out;
    if (sniper) {
        EXPECT_EQ(guns, std::string::npos) << run.out;
    } else {
        EXPECT_LT(characters, guns) << run.out;
        EXPECT_LT(guns, level) << run.out;
    }
    EXPECT_EQ(run.err.find("input: no clickable button"), std::string::npos) << run.err;
    const std::string log = Read(Path("log.txt"));
    EXPECT_NE(log.find(" debug level select: 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" debug character: 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" debug gun: " + std::to_string(c.gun) + "\n"), std::string::npos) << log;

    const std::string prefs = Ironvale("prefs --data-dir '" + data + "'").out;
    EXPECT_NE(prefs.find("Chractor2\tint\t1\n"), std::string::npos) << "unlocked by the video\n" << prefs;
    EXPECT_EQ(prefs.find("Gun2\tint\t1\n") != std::string::npos, !sniper) << prefs;
    EXPECT_NE(prefs.find(sniper ? "coins\tint\t1500\n" : "coins\tint\t0\n"), std::string::npos) << prefs;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectRunTest,
    ::testing::Values(SelectRun{"Survival", "select_survival.json", "scene 4 \"GamePlay\" at ", 2},
                      SelectRun{"Team", "select_team.json", "scene 6 \"GamePlayTeam\" at ", 2},
                      SelectRun{"Sniper", "select_sniper.json", "scene 7 \"GamePlaySniper\" at ", 1},
                      SelectRun{"CityMode", "select_citymode.json", "scene 4 \"GamePlay\" at ", 2}),
    [](const auto& info) { return std::string(info.param.mode); });

struct BadRun {
    const char* name;
    const char* args;
    const char* reason;  // start of the last line of stderr
};

void PrintTo(const BadRun& c, std::ostream* os) {
    *os << c.name;
}

class CliFailureTest : public CliTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(CliFailureTest, EndsNonZeroWithAOneLineReason) {
    Write("bad_input.json", R"([{"t": 1, "tap": "Jump"}])");
    Write("corrupt/prefs.sqlite", "this is not a store");
    std::string args = GetParam().args;
    for (size_t p; (p = args.find("DIR")) != std::string::npos;) args.replace(p, 3, dir_);
    std::string reason = GetParam().reason;
    for (size_t p; (p = reason.find("DIR")) != std::string::npos;) reason.replace(p, 3, dir_);
    const Result r = Ironvale(args);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(LastLine(r.err).rfind(reason, 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailureTest,
    ::testing::Values(BadRun{"UnknownScene", "run --scene 42 --data-dir DIR/data", "ironvale: no scene 42"},
                      BadRun{"BadInput", "run --scene 1 --input DIR/bad_input.json --data-dir DIR/data",
                             "ironvale: DIR/bad_input.json: entry 0: unknown key 'tap'"},
                      BadRun{"ZeroFrameDelta", "run --scene 1 --dt 0",
                             "ironvale: --dt: the frame delta is above 0"},
                      BadRun{"NoCommand", "", "ironvale: A subcommand is required"},
                      BadRun{"CorruptStore", "prefs --data-dir DIR/corrupt", "ironvale: store: "}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

}  // namespace
