// Every main and pool level's first run, as `stackrun --headless --bot --level NAME` plays it in a
// fresh world: everything a level can need is made while it loads, so no frame after its first
// waits on a reader or grows a pool. The figures are over the frames of all the levels after their
// first: the worst frame and the 99th percentile (the thread's CPU time, the median of three runs
// of the set), and the heap allocations of the frames of play: the 99th percentile and the most
// any one frame made. Play frames are those after the tap that starts the run up to the frame
// that ends it: the start page before the tap may still be making the level's copies, the tap's
// frame writes the level's start to the analytics file and the last frame writes the save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "benchmarks/LevelRun.h"
#include "engine/app/FrameProfile.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "game/flow/gameManager.h"

namespace {

using GameState = gameManager::State;
constexpr int kFirstRunFrameLimit = 240 * 60;

std::size_t allocationsSoFar() {
    return engine::FrameProfile::allocationCounter ? engine::FrameProfile::allocationCounter() : 0;
}

GameState firstRunState() {
    const gameManager* gm = gameManager::Instance.get();
    return gm ? gm->myState : GameState::wait;
}

// The names of the main and pool levels, from the authored progression.
std::vector<std::string> levelNames() {
    std::vector<std::string> names;
    std::ifstream in(STACKRUN_SOURCE_DIR "/content/data/progression.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return names;
    for (const char* list : {"allLevelsMain", "levelsRandom"})
        for (const auto& level : j["fields"][list]) {
            std::string n = level.get<std::string>();
            n = n.substr(n.find_last_of('/') + 1);
            names.push_back(n.substr(0, n.rfind(".json")));
        }
    return names;
}

struct LevelFigures {
    std::vector<double> frameMs;               // every frame after the level's first, up to its end
    std::vector<std::size_t> playAllocations;  // every frame of play
    std::size_t worstAllocations = 0;
    std::string worstAllocationLevel;
    std::string worstFrameLevel;
    double worstFrame = 0.0;
};

bool playFirstRun(const std::string& level, LevelFigures& out, benchmark::State& state) {
    engine::Runner runner(bench::botRun(level, "stackrun-bench-first-run"), game::runHooks());
    if (!runner.start()) {
        state.SkipWithError((level + " did not start").c_str());
        return false;
    }
    engine::Log::setEcho(false);
    runner.frame();  // the level's first frame: its copies, buffers and models are made here
    bool played = false;
    while (static_cast<int>(runner.framesRun()) < kFirstRunFrameLimit) {
        const std::size_t a = allocationsSoFar();
        const double t0 = bench::threadCpuSeconds();
        runner.frame();
        const double ms = (bench::threadCpuSeconds() - t0) * 1e3;
        // Read before this loop's own lists grow.
        const std::size_t made = allocationsSoFar() - a;
        const GameState s = firstRunState();
        const bool tapped = !played && s == GameState::play;
        if (s == GameState::play) played = true;
        // The frame that ends the level writes the save and the analytics: not a play frame.
        if (played && s != GameState::play) break;
        out.frameMs.push_back(ms);
        if (ms > out.worstFrame) {
            out.worstFrame = ms;
            out.worstFrameLevel = level;
        }
        // Play makes nothing.
        if (!played || tapped) continue;
        out.playAllocations.push_back(made);
        if (made > out.worstAllocations) {
            out.worstAllocations = made;
            out.worstAllocationLevel = level;
        }
    }
    runner.finish();
    engine::Log::setEcho(true);
    return true;
}

void BM_LevelFirstRuns(benchmark::State& state) {
    const std::vector<std::string> levels = levelNames();
    if (levels.empty()) {
        state.SkipWithError("no levels in the progression");
        return;
    }
    std::vector<double> worst, p99;
    std::size_t allocationsP99 = 0;
    std::size_t allocationsWorst = 0;
    std::string worstLevel, allocationLevel;
    for (auto _ : state) {
        LevelFigures f;
        for (const std::string& level : levels)
            if (!playFirstRun(level, f, state)) return;
        std::vector<double> sorted = f.frameMs;
        std::sort(sorted.begin(), sorted.end());
        worst.push_back(sorted.back());
        p99.push_back(sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size()))]);
        std::sort(f.playAllocations.begin(), f.playAllocations.end());
        if (!f.playAllocations.empty())
            allocationsP99 = std::max(allocationsP99,
                                      f.playAllocations[static_cast<std::size_t>(
                                          0.99 * static_cast<double>(f.playAllocations.size()))]);
        if (f.worstAllocations >= allocationsWorst) {
            allocationsWorst = f.worstAllocations;
            allocationLevel = f.worstAllocationLevel;
        }
        worstLevel = f.worstFrameLevel;
    }
    state.counters["worst_frame_ms"] = bench::median(worst);
    state.counters["p99_frame_ms"] = bench::median(p99);
    state.counters["max_frame_allocations"] = static_cast<double>(allocationsWorst);
    state.counters["p99_frame_allocations"] = static_cast<double>(allocationsP99);
    state.counters["levels"] = static_cast<double>(levels.size());
    state.SetLabel("worst frame in " + worstLevel + ", most allocations in " +
                   (allocationLevel.empty() ? std::string("none") : allocationLevel));
}
BENCHMARK(BM_LevelFirstRuns)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
