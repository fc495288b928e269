// The designer's lab: simulated level plays per minute of wall time on four worker processes,
// every main and pool level with every skill band of content/data/lab.json, ten players each
// (the content read and the levels built once beforehand, as `stackrun --lab` does before it
// plays). The median of three runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "benchmarks/LevelRun.h"
#include "engine/app/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/lab/labPlays.h"
#include "game/lab/labWorkers.h"

namespace {

constexpr int kJobs = 4;
constexpr int kPlayersPerBand = 10;

void BM_LabThroughput(benchmark::State& state) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Log::setEcho(false);
    engine::Content content(STACKRUN_SOURCE_DIR "/content");
    engine::Content::setCurrent(&content);
    std::vector<std::string> errors;
    const auto lab = content.asset<labSO>("data/lab.json", &errors);
    std::vector<std::string> levels;
    for (const game::labLevel& l : game::progressionLevels(content, &errors))
        levels.push_back(l.name);
    if (!lab || !errors.empty() || levels.empty()) {
        state.SkipWithError("the lab's content does not load");
        return;
    }
    const std::vector<game::labPlay> plays = game::labPlays(levels, *lab, kPlayersPerBand, 1);
    std::vector<double> perMinute;
    std::size_t failed = 0;
    for (auto _ : state) {
        game::labWorkers workers(content, levels, *lab);
        workers.WarmUp();  // once per run of the lab, whatever its size
        const auto t0 = std::chrono::steady_clock::now();
        const auto results = workers.run(plays, kJobs);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (const auto& r : results) failed += r.failed ? 1 : 0;
        perMinute.push_back(static_cast<double>(plays.size()) * 60.0 / s);
    }
    engine::Content::setCurrent(nullptr);
    engine::Log::setEcho(true);
    if (failed > 0) state.SkipWithError("plays failed");
    state.counters["plays_per_minute"] = bench::median(perMinute);
    state.counters["plays"] = static_cast<double>(plays.size());
}
BENCHMARK(BM_LabThroughput)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
