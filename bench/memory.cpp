// Memory over an hour of simulated play in a gameplay scene: the player walks, turns, aims and fires,
// and retries the level whenever it is won or lost. Survival level 3 holds waves of gunmen on a
// navigation mesh; level 2 is lost to its timer every minute, so the scene reloads sixty times. The
// resident size is sampled every simulated minute; after the first minutes (meshes built, pools filled)
// it should stay flat. Counters: rss_warm_mb at 6 minutes, rss_end_mb at 60, growth_kb between them,
// peak_mb over the whole run, retries, and what the simulated services keep for queries (events and
// calls, a few per level played: about 15 KB a level).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/GameManager.h"
#include "frontend/session/Session.h"
#include "gameplay/level/LevelManager.h"
#include "services/sim/simulated_services.h"

namespace {

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Moves, turns, aims and fires in a four-second cycle.
void Steer(engine::Input& in, double t) {
    const int phase = static_cast<int>(t) % 4;
    in.SetAxis("Vertical", phase == 0 ? 1.0f : (phase == 2 ? -1.0f : 0.0f));
    in.SetAxis("Horizontal", phase == 1 ? 0.5f : 0.0f);
    in.SetAxis("Mouse X", phase == 3 ? 0.5f : 0.0f);
    in.SetButton("Fire1", phase >= 2);
    in.SetButton("Aim", phase == 3);
}

void BM_GameplayHourMemory(benchmark::State& state) {
    for (auto _ : state) {
        engine::ProcessStatics::ResetAll();  // each level starts as a fresh process would
        SessionOptions o;
        o.contentDir = IRONVALE_CONTENT_DIR;
        o.memoryStore = true;
        o.consoleWarnings = false;
        Session s(o);
        s.Boot();
        if (!s.RunUntil([&] { return s.engine().scenes().GetActiveScene().buildIndex == 1; }, 120)) {
            state.SkipWithError("the main menu was not reached");
            return;
        }
        auto& gm = GameManager::Instance();
        gm.gameMode = GameManager::GameModes::Survival;
        gm.CurrentLevel = static_cast<int>(state.range(0));
        gm.SessionStatus = 1;
        s.engine().scenes().LoadImmediately(4);

        const double start = s.seconds();
        double warm = 0, peak = 0, decidedAt = -1;
        int retries = 0, minute = 0;
        while (s.seconds() - start < 3600) {
            const double t = s.seconds() - start;
            Steer(s.engine().input(), t);
            LevelManager* level = LevelManager::Instance();
            if (level && level->outcomeDecided() && decidedAt < 0) decidedAt = t;
            if (decidedAt >= 0 && t - decidedAt > 3) {
                for (const char* retry : {"RetryBtn", "FinalRetryBtn", "FailedRetryBtn"})
                    if (ClickWidget(s.engine(), retry)) {
                        ++retries;
                        break;
                    }
                decidedAt = -1;
            }
            s.Step();
            if (t >= minute * 60.0) {
                const double rss = ResidentMegabytes();
                if (minute == 6) warm = rss;
                if (minute >= 1) peak = std::max(peak, rss);
                ++minute;
            }
        }
        const double end = ResidentMegabytes();
        state.counters["rss_warm_mb"] = warm;
        state.counters["rss_end_mb"] = end;
        state.counters["growth_kb"] = (std::max(peak, end) - warm) * 1024;
        state.counters["peak_mb"] = std::max(peak, end);
        state.counters["retries"] = retries;
        state.counters["events"] = static_cast<double>(s.sims().analyticsLog().events().size());
        state.counters["calls"] = static_cast<double>(s.sims().context().calls().calls().size());
        state.counters["visits"] = static_cast<double>(s.visits().size());
        s.Finish();
    }
}
BENCHMARK(BM_GameplayHourMemory)->ArgName("level")->Arg(3)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
