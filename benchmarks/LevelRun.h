#pragma once
// What the benchmarks that play real levels share: a headless bot run of a level as
// `stackrun --headless --bot --level NAME` starts it, in a data folder of its own made empty, and
// the calling thread's CPU time, which a machine busy with builds disturbs less than wall time,
// and the median of repeated figures, which one slowed run does not move.
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Runner.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"

namespace bench {

inline engine::RunOptions botRun(const std::string& level, const char* dataFolder) {
    engine::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.level = level;
    o.contentDir = STACKRUN_SOURCE_DIR "/content";
    o.dataDir = (std::filesystem::temp_directory_path() / dataFolder).string();
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
    return o;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace bench
