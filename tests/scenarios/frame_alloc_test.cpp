// Frames without heap allocations: the bot plays a heavy level (gates that add hundreds of
// banknotes, piles, obstacles, a fly zone, finish gates and a shop) once to warm up (the pools,
// the lists and the buffers reach their size), then again; every frame of the second run, from
// its first second to the finale, allocates nothing, its bursts included.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "support/AllocCounter.h"

namespace {

using State = gameManager::State;

State gameState() {
    const gameManager* gm = gameManager::Instance.get();
    return gm ? gm->myState : State::wait;
}

struct SecondRun {
    int frames = 0;        // counted: from a second after the start to the finale's end
    int finaleFrames = 0;  // of those, past the finish line
    int peakStack = 0;
    std::vector<std::string> allocating;  // "frame N (t s): A allocations"
};

// A bot run of the level in a fresh world, with a data directory of its own.
class LevelRun {
public:
    explicit LevelRun(const std::string& level)
        : dir_(std::filesystem::temp_directory_path() /
               ("stackrun-alloc-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        engine::RunOptions o;
        o.headless = true;
        o.bot = true;
        o.level = level;
        o.contentDir = STACKRUN_SOURCE_DIR "/content";
        o.dataDir = (dir_ / "data").string();
        const engine::RunHooks hooks = game::runHooks();
        runner_ = std::make_unique<engine::Runner>(o, hooks);
        started_ = runner_->start();
    }
    ~LevelRun() {
        runner_->finish();
        std::filesystem::remove_all(dir_);
    }
    bool started() const { return started_; }
    engine::Runner& runner() { return *runner_; }
    int frames() const { return static_cast<int>(runner_->framesRun()); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Runner> runner_;
    bool started_ = false;
};

constexpr int kLimit = 200 * 60;

int stackCount() {
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    return h ? h->count() : 0;
}

SecondRun playTwice(const std::string& level) {
    LevelRun play(level);
    engine::Runner& runner = play.runner();
    SecondRun run;
    if (!play.started()) return run;
    engine::World& world = *runner.world();
    auto frames = [&] { return play.frames(); };
    while (frames() < kLimit && gameState() != State::win) runner.frame();  // the first run
    while (frames() < kLimit && gameState() != State::play)
        runner.frame();                                                // its results, the reload
    for (int i = 0; i < 60 && frames() < kLimit; ++i) runner.frame();  // the level's first second
    while (frames() < kLimit && gameState() == State::play) {
        engine_test::AllocCounter::start();
        runner.frame();
        const std::size_t n = engine_test::AllocCounter::stop();
        // The frame that ends the level writes the save and the analytics: not a play frame.
        if (gameState() != State::play) break;
        ++run.frames;
        if (const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr) {
            run.peakStack = std::max(run.peakStack, h->count());
            if (h->atTheFinish()) ++run.finaleFrames;
        }
        if (n > 0)
            run.allocating.push_back(fmt::format("frame {} ({:.2f} s): {} allocations", frames(),
                                                 world.time.unscaledTime, n));
    }
    return run;
}

}  // namespace

TEST(FrameAllocations, ASecondRunOfAHeavyLevelAllocatesInNoFrame) {
    const SecondRun run = playTwice("level6");
    EXPECT_GT(run.frames, 20 * 60) << "the second run is played through";
    EXPECT_GT(run.finaleFrames, 60) << "the finale is part of it";
    EXPECT_GT(run.peakStack, 500) << "a heavy level: its gates add hundreds of banknotes at once";
    std::string list;
    for (const auto& a : run.allocating) list += "\n  " + a;
    EXPECT_TRUE(run.allocating.empty()) << run.allocating.size() << " frames allocated:" << list;
}

// On the level's first run in a fresh world: the frame in which the big gate adds hundreds of
// banknotes finds the pools grown ahead of it (banknotes, tweens, lists, identities).
TEST(FrameAllocations, TheBigGateFrameOfAFirstRunAllocatesNothing) {
    LevelRun play("level6");
    ASSERT_TRUE(play.started());
    int added = 0;
    std::size_t allocations = 0;
    for (int before = stackCount(); play.frames() < kLimit && gameState() != State::win;) {
        engine_test::AllocCounter::start();
        play.runner().frame();
        const std::size_t n = engine_test::AllocCounter::stop();
        const int now = stackCount();
        if (now - before > added) {
            added = now - before;
            allocations = n;
        }
        before = now;
    }
    EXPECT_GE(added, 300) << "the gate's frame adds hundreds of banknotes at once";
    EXPECT_EQ(allocations, 0u);
}

// A level's first run in a fresh world, from the frame after the tap that starts it to its end:
// no frame allocates. Between them these levels hand out pooled copies as roots and under parents,
// cut banknotes to the scene's root, destroy objects standing in triggers, wake a page and
// subscribe to the touches first in play, and pulse the haptics: each of those finds its room made
// at load.
TEST(FrameAllocations, AFirstRunAllocatesInNoFrameOfPlay) {
    {
        // One level before them, as in the game: what a process keeps for reuse from level to
        // level (the blocks of the routines' frames) is warm, as it is for every level but the
        // first of a session.
        LevelRun before("level2");
        ASSERT_TRUE(before.started());
        while (before.frames() < kLimit && gameState() != State::win) before.runner().frame();
    }
    for (const char* level : {"level5", "tutorialGates", "cutterAlley"}) {
        SCOPED_TRACE(level);
        LevelRun play(level);
        ASSERT_TRUE(play.started());
        engine::World& world = *play.runner().world();
        play.runner().frame();  // the level's first frame
        std::vector<std::string> allocating;
        int frames = 0;
        bool tapped = false;
        while (play.frames() < kLimit) {
            engine_test::AllocCounter::start();
            play.runner().frame();
            const std::size_t n = engine_test::AllocCounter::stop();
            // The frame of the tap writes the start's analytics, as the frame that ends the level
            // writes the save and the analytics: neither is a frame of play.
            if (gameState() != State::play) {
                if (tapped) break;
                continue;
            }
            if (!tapped) {
                tapped = true;
                continue;
            }
            ++frames;
            if (n > 0)
                allocating.push_back(fmt::format("frame {} ({:.2f} s): {} allocations",
                                                 play.frames(), world.time.unscaledTime, n));
        }
        EXPECT_EQ(gameState(), State::win);
        EXPECT_GT(frames, 10 * 60) << "the level is played through";
        std::string list;
        for (const auto& a : allocating) list += "\n  " + a;
        EXPECT_TRUE(allocating.empty()) << allocating.size() << " frames allocated:" << list;
    }
}

// A level's first run in a fresh world: the banknote copies and the tween room the level can
// need are made before play starts (while its start page shows), sized from what the level
// places, its finish gates' multiplier included; play grows neither.
TEST(FrameAllocations, AFirstRunGrowsNoPoolDuringPlay) {
    for (const char* level : {"level6", "rangeGates", "finishPile"}) {
        SCOPED_TRACE(level);
        LevelRun play(level);
        ASSERT_TRUE(play.started());
        while (play.frames() < kLimit && gameState() != State::play) play.runner().frame();
        const engine::Prefab& banknotes = hero::settings().banknotPrefab;
        const std::size_t copies = banknotes.pooled(), room = engine::tweens().room();
        std::size_t mostCopies = copies, mostRoom = room;
        int peak = 0;
        while (play.frames() < kLimit && gameState() == State::play) {
            play.runner().frame();
            mostCopies = std::max(mostCopies, banknotes.pooled());
            mostRoom = std::max(mostRoom, engine::tweens().room());
            peak = std::max(peak, stackCount());
        }
        EXPECT_EQ(gameState(), State::win);
        EXPECT_GT(peak, 200) << "gates and piles grow the stack by hundreds";
        EXPECT_GE(copies, static_cast<std::size_t>(peak)) << "made before play";
        EXPECT_EQ(mostCopies, copies) << "no banknote copy is made during play";
        EXPECT_EQ(mostRoom, room) << "no tween room is made during play";
    }
}
