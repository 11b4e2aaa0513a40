// The whole game as `ironvale autoplay` plays it, through the command's own code, on one core:
// simulated seconds per wall second (goal: 200 or more, so that the game plays in well under a
// minute) and the peak resident size (goal: 64 MB or less). Counters: sim_per_wall, simulated_s,
// wall_s, peak_mb, levels, won.
#include "app/autoplay.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

void BM_WholeGame(benchmark::State& state) {
    // One core: the one this thread runs on now.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    for (auto _ : state) {
        char folder[] = "/tmp/ironvale-bench-XXXXXX";
        const std::filesystem::path dir = mkdtemp(folder);
        SessionOptions options;
        options.contentDir = IRONVALE_CONTENT_DIR;
        options.dataDir = dir.string();
        AutoplayArgs args;
        args.reportFile = (dir / "report.json").string();
        std::ostringstream out;
        Autoplay(options, ConsoleFlags{}, args, out);
        std::ifstream in(args.reportFile);
        const nlohmann::json report = nlohmann::json::parse(in);
        std::filesystem::remove_all(dir);
        const double simulated = report["simulated_seconds"], wall = report["wall_seconds"];
        int won = 0;
        for (const auto& level : report["levels"]) won += level["outcome"] == "won";
        state.counters["sim_per_wall"] = simulated / wall;
        state.counters["simulated_s"] = simulated;
        state.counters["wall_s"] = wall;
        state.counters["peak_mb"] = report["peak_rss_kb"].get<double>() / 1024.0;
        state.counters["levels"] = static_cast<double>(report["levels"].size());
        state.counters["won"] = won;
    }
}
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
