#include "game/lab/labWorkers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/anim/ModelFile.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Content.h"
#include "game/flow/GameSetup.h"
#include "game/flow/bot.h"
#include "game/flow/levelStats.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Room for a play's events in its data directory, emptied for the next play.
void emptyDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
}

std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

int coreCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

labWorkers::labWorkers(engine::Content& content, std::vector<std::string> levels, const labSO& lab)
    : content_(content),
      levels_(std::move(levels)),
      fps_(std::max(1, lab.fps)),
      maxSeconds_(std::max(1.0, static_cast<double>(lab.maxSeconds))) {
    for (const skillBandSerialize& b : lab.bands) bandNames_.push_back(b.name);
}

// Everything a play reads from the content is read once here, before the workers are forked:
// the scene, the templates, every level, so no worker parses a file, and every worker starts
// from the same state.
void labWorkers::WarmUp() {
    if (warm_) return;
    warm_ = true;
    engine::Content::setCurrent(&content_);
    for (const std::string& level : levels_) {
        if (!forceLevel(level).empty()) continue;
        engine::World world;
        content_.install(world.scene);
        world.scene.load("main");
        world.frame(1.f / static_cast<float>(fps_));
    }
    clearForcedLevel();
    // Every model named so far is read now: the background reader must be idle when the
    // workers are forked, as they have no copy of it to finish a file it was reading.
    engine::ModelFile::finishReading();
    while (const auto model = engine::ModelFile::nextNamed()) model->model();
}

labWorkers::Result labWorkers::playHere(const labPlay& play, const std::string& dataDir) const {
    Result r;
    engine::Content::setCurrent(&content_);
    engine::Log::setClock(0.0);
    const std::string& level = levels_[play.level];
    if (!forceLevel(level).empty()) {
        r.failed = true;
        return r;
    }
    engine::Registry::renumberFree();
    engine::World world;
    world.storage.setDirectory(dataDir);
    world.storage.writeAtOnce = true;
    world.input.setScreenSize({1080.f, 1920.f});
    engine::Random::seed(play.seed);
    // The simulated device says who plays on it before anything else.
    using V = engine::AnalyticsValue;
    const std::string band = play.band >= 0 && play.band < static_cast<int>(bandNames_.size())
                                 ? bandNames_[static_cast<std::size_t>(play.band)]
                                 : std::string("?");
    world.services.analytics().report(
        "lab_player",
        {{"band", V(band)},
         {"player", V(std::int32_t{play.player})},
         {"reaction_ms",
          V(static_cast<std::int32_t>(std::lround(play.skill.reactionDelay * 1000.f)))},
         {"sway_mm", V(static_cast<std::int32_t>(std::lround(play.skill.steerNoise * 1000.f)))}});
    const engine::Handle<levelStats> stats = &startLevelStats(world);
    engine::Object& o = world.scene.create("bot");
    o.setDontDestroyOnLoad(true);
    o.add<bot>().SetSkill(play.skill, play.seed);
    content_.install(world.scene);
    world.scene.load("main");
    const auto frames = static_cast<long>(maxSeconds_ * fps_);
    const float dt = 1.f / static_cast<float>(fps_);
    auto ended = [&stats] { return stats.get() && stats.get()->reported; };
    for (long i = 0; i < frames && !ended(); ++i) world.frame(dt);
    if (!ended())
        // Still running when the time was up: the device says so, and it counts as a loss.
        world.services.analytics().report(
            "level_result", {{"level", V(level)},
                             {"win", V(false)},
                             {"timed_out", V(true)},
                             {"play_ms", V(static_cast<std::int32_t>(maxSeconds_ * 1000.0))}});
    r.lines = readLines(fs::path(dataDir) / "analytics.jsonl");
    return r;
}

std::vector<labWorkers::Result> labWorkers::run(const std::vector<labPlay>& plays, int jobs,
                                                const Progress& progress) {
    std::vector<Result> results(plays.size());
    if (plays.empty()) return results;
    WarmUp();
    jobs = std::clamp(jobs, 1, static_cast<int>(std::min<std::size_t>(plays.size(), 1024)));
    // The workers' devices live in memory where the system offers it: a won level's save is
    // flushed to the disk, which a simulated player need not wait for.
    std::error_code ec;
    const fs::path shm("/dev/shm");
    const fs::path base = fs::is_directory(shm, ec) && ::access("/dev/shm", W_OK) == 0
                              ? shm
                              : fs::temp_directory_path(ec);
    const fs::path root = base / ("stackrun-lab-" + std::to_string(static_cast<long>(::getpid())));
    fs::create_directories(root, ec);
    int ticks[2] = {-1, -1};  // a byte from a worker for each play it finished
    if (::pipe(ticks) != 0) {
        for (Result& r : results) r.failed = true;
        return results;
    }
    std::fflush(nullptr);  // nothing buffered is written twice by the workers
    std::vector<pid_t> workers;
    for (int k = 0; k < jobs; ++k) {
        const pid_t pid = ::fork();
        if (pid != 0) {
            if (pid > 0) workers.push_back(pid);
            continue;
        }
        // A worker: every jobs-th play, one after another, each on a device of its own.
        ::close(ticks[0]);
        engine::Log::setEcho(false);
        const fs::path device = root / ("device" + std::to_string(k));
        std::ofstream out(root / ("worker" + std::to_string(k)), std::ios::binary);
        for (std::size_t i = static_cast<std::size_t>(k); i < plays.size();
             i += static_cast<std::size_t>(jobs)) {
            emptyDirectory(device);
            const Result r = playHere(plays[i], device.string());
            out << "#play " << i << ' ' << (r.failed ? 1 : 0) << ' ' << r.lines.size() << '\n';
            for (const std::string& line : r.lines) out << line << '\n';
            out.flush();
            const char tick = 1;
            if (::write(ticks[1], &tick, 1) < 0) break;
        }
        ::_exit(out ? 0 : 3);
    }
    ::close(ticks[1]);
    std::size_t done = 0;
    char buffer[256];
    // A worker that finishes no play for this long is stuck: the workers are stopped and the
    // plays they did not report count as failed, so a run never hangs.
    constexpr auto kStuck = std::chrono::seconds(120);
    auto lastTick = std::chrono::steady_clock::now();
    for (;;) {
        pollfd p{ticks[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (std::chrono::steady_clock::now() - lastTick < kStuck) continue;
            for (const pid_t pid : workers) ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(ticks[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        lastTick = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < n; ++i)
            if (progress) progress(++done, plays.size());
    }
    ::close(ticks[0]);
    for (const pid_t pid : workers) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // What the workers wrote, in the order of the plays; a play no worker reported failed.
    std::vector<bool> seen(plays.size(), false);
    for (int k = 0; k < jobs; ++k) {
        std::ifstream in(root / ("worker" + std::to_string(k)), std::ios::binary);
        for (std::string head; std::getline(in, head);) {
            std::size_t index = 0, count = 0;
            int failed = 0;
            if (std::sscanf(head.c_str(), "#play %zu %d %zu", &index, &failed, &count) != 3 ||
                index >= plays.size())
                break;
            Result& r = results[index];
            r.failed = failed != 0;
            r.lines.clear();
            for (std::string line; r.lines.size() < count && std::getline(in, line);)
                r.lines.push_back(line);
            seen[index] = r.lines.size() == count;
        }
    }
    for (std::size_t i = 0; i < plays.size(); ++i)
        if (!seen[i]) results[i].failed = true;
    fs::remove_all(root, ec);
    return results;
}

}  // namespace game
