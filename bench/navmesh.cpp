// The navigation mesh of every shipped level that bakes one, as the level's NavMeshBaker asks for it:
// baked afresh, kept in this process's memory, and read back from a cache folder. Then the waves level
// played for 105 s as `ironvale run --scene 4 --level 3 --seconds 105` plays it (start-up included), as
// a multiple of real time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/GameManager.h"
#include "engine/physics/navigation.h"
#include "engine/scenedata/loader.h"
#include "frontend/session/Session.h"
#include "gameplay/enemies/Spawners.h"

namespace {

namespace fs = std::filesystem;

struct Level {
    int scene;
    GameManager::GameModes mode;
    int number;
    // Names the benchmark as well, so navmesh/S03/baked can be picked out with a filter.
    std::string name;  // "S03"
};

SessionOptions Options() {
    SessionOptions o;
    o.contentDir = IRONVALE_CONTENT_DIR;
    o.memoryStore = true;
    o.consoleWarnings = false;
    return o;
}

// A session on the main menu, then in the level's gameplay scene as level select leaves it.
void EnterLevel(Session& s, GameManager::GameModes mode, int number, int scene) {
    s.Boot();
    s.RunUntil([&] { return s.engine().scenes().GetActiveScene().buildIndex == 1; }, 60);
    s.Step();
    auto& gm = GameManager::Instance();
    // Mode, level and session are set after the menu has run and before the load, so the gameplay
    // scene finds them when it starts.
    gm.gameMode = mode;
    gm.CurrentLevel = number;
    gm.SessionStatus = 1;
    s.engine().scenes().LoadImmediately(scene);
}

// Times one Build() per iteration with the wanted source forced. An untimed build first fills the
// process memory and, for CacheFolder, the folder. Baked then forgets the memory before each build
// and names no folder; CacheFolder forgets it too, so the folder has to answer; Memory forgets
// nothing.
void Bake(benchmark::State& state, const Level& level, engine::NavMeshSource wanted) {
    Session s(Options());
    EnterLevel(s, level.mode, level.number, level.scene);
    s.RunFor(0.5);
    auto* baker = s.engine().FindObjectOfType<NavMeshBaker>();
    if (!baker) return state.SkipWithError("the level has no NavMeshBaker");
    const engine::NavMeshBuildSettings settings = baker->Settings();
    auto& world = engine::NavigationWorld::Of(s.engine());
    const std::string folder =
        (fs::temp_directory_path() / ("ironvale-bench-" + std::to_string(getpid()))).string();
    if (wanted == engine::NavMeshSource::CacheFolder) world.cacheFolder(folder);
    // Earlier runs in this process, or loading the level, may have left this mesh in memory.
    engine::NavigationWorld::ForgetBakes();
    world.Build(settings);  // what the memory and the folder then hold
    for (auto _ : state) {
        if (wanted != engine::NavMeshSource::Memory) engine::NavigationWorld::ForgetBakes();
        if (!world.Build(settings)) return state.SkipWithError("no mesh");
        // A mesh from another source would put its time under the wrong label, so the run is
        // reported as an error instead.
        if (world.source() != wanted) return state.SkipWithError("the mesh came from elsewhere");
    }
    state.counters["polygons"] = world.polygonCount();
    // For the other two sources nothing was set up here, and removing a path that does not exist
    // does nothing.
    fs::remove_all(folder);
}

void WavesLevelFor105Seconds(benchmark::State& state) {
    for (auto _ : state) {
        // Each pass has to bake the mesh again, as a new process would.
        engine::NavigationWorld::ForgetBakes();
        const auto start = std::chrono::steady_clock::now();
        Session s(Options());
        EnterLevel(s, GameManager::GameModes::Survival, 3, 4);
        s.RunFor(105);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Simulated seconds, menu included, over wall seconds, boot and bake included: 110
        // simulated in 10 real ones gives 11. Each pass overwrites the counter, so the last one is
        // reported.
        state.counters["x_real_time"] = s.seconds() / wall;
    }
}

// The shipped levels whose content holds a NavMeshBaker.
std::vector<Level> LevelsWithAMesh() {
    struct Mode {
        const char* folder;
        char letter;
        int scene;
        GameManager::GameModes mode;
        int count;
    };
    // Files are numbered from 1 to count in each folder; a level added to the content is looked at
    // only once its count here covers it.
    const Mode modes[] = {{"survival", 'S', 4, GameManager::GameModes::Survival, 12},
                          {"team", 'T', 6, GameManager::GameModes::Team, 10},
                          {"sniper", 'N', 7, GameManager::GameModes::Sniper, 10}};
    std::vector<Level> levels;
    for (const Mode& m : modes)
        for (int n = 1; n <= m.count; ++n) {
            char name[16], file[24];
            // 'S' and 3 give the name S03 and the file s03.json.
            std::snprintf(name, sizeof name, "%c%02d", m.letter, n);
            std::snprintf(file, sizeof file, "%c%02d.json", std::tolower(m.letter), n);
            std::ifstream in(std::string(IRONVALE_CONTENT_DIR) + "/levels/" + m.folder + "/" + file);
            std::stringstream text;
            text << in.rdbuf();
            // The raw text is searched, not parsed. The quotes make it match the whole string, and
            // a file that cannot be opened leaves the text empty and is passed over.
            if (text.str().find("\"NavMeshBaker\"") != std::string::npos)
                levels.push_back({m.scene, m.mode, n, name});
        }
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Level& level : LevelsWithAMesh()) {
        const std::pair<const char*, engine::NavMeshSource> sources[] = {
            {"baked", engine::NavMeshSource::Baked},
            {"memory", engine::NavMeshSource::Memory},
            {"cache_folder", engine::NavMeshSource::CacheFolder}};
        // Level and source are copied into the registration, since these loop variables are gone
        // by the time RunSpecifiedBenchmarks() runs it.
        for (const auto& [label, source] : sources)
            benchmark::RegisterBenchmark(("navmesh/" + level.name + "/" + label).c_str(), Bake, level, source)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("run/S03_105s", WavesLevelFor105Seconds)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
