#pragma once
// What the benchmarks that play real levels share: a headless bot run of a level as
// `stackrun --headless --bot --level NAME` starts it, in a data folder of its own made empty, and
// the calling thread's CPU time, which a machine busy with builds disturbs less than wall time.
#include <time.h>

#include <filesystem>
#include <string>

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

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace bench
