// The worst single frame of the stack's heaviest bursts: a range add of 500 banknotes on a
// 500-banknote stack, and a currency-style motion of 1,000 banknotes, each run to its end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/flow/gameManager.h"
#include "game/flow/hapticManager.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/myDataFunc.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.f / 60;

// A world with the hero's managers, tween pool set up as the game does. Like the game's world
// it lives on across levels; each run gets a fresh hero.
struct Stage {
    engine::World world;
    engine::Content content{STACKRUN_SOURCE_DIR "/content"};
    std::shared_ptr<gameplaySettingsSO> settings = std::make_shared<gameplaySettingsSO>();
    std::shared_ptr<levelSO> level = std::make_shared<levelSO>();
    gameManager* gm = nullptr;
    hero* h = nullptr;

    Stage() {
        engine::registerEngineTypes();
        game::registerGameTypes();
        engine::Content::setCurrent(&content);
        settings->banknotPrefab = content.prefab("templates/banknote.json");
        settings->numbEffPrefab = content.prefab("templates/numberPrefab.json");
        settings->banknotHeight = 0.1f;
        settings->followSpeed = 10.f;
        settings->xMoveLimit = 4.f;
        settings->groupCount = 10;
        settings->banknotRandomXPosGroup = 0.05f;
        settings->banknotRandomYEulGroup = 5.f;
        settings->minSingleRandom = 3;
        settings->maxSingleRandom = 8;
        settings->maxThreshold = 100000;
        level->myMoneys.emplace_back();
        level->myMoneys.back().cashMaterial = std::make_shared<engine::Material>();
        engine::Object& m = world.scene.create("managers");
        auto& lm = m.add<levelManager>();
        gm = &m.add<gameManager>();
        m.add<inputManager>();
        m.add<uiManager>();
        m.add<hapticManager>();
        m.add<playerManager>();
        m.add<myDataFunc>().deleteFileOnStart = true;
        lm._gameplaySettingsSo = settings;
        lm.curLevel = level;
        gm->SetStartValues();
        world.frame(kFrame);
    }
    ~Stage() { engine::Content::setCurrent(nullptr); }

    void freshHero(int startCount) {
        if (h) world.scene.destroy(h->object());
        world.frame(kFrame);
        h = content.prefab("templates/hero.json").spawn().get<hero>();
        h->startBanknotCount = startCount;
        gm->_hero = h;
        h->Init();
        world.frame(kFrame);
    }

    // Runs `frames` frames after `burst` (timed with the first) and returns the worst, in ms.
    template <class F>
    double worstFrame(F burst, int frames) {
        double worst = 0.0;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            if (i == 0) burst();
            world.frame(kFrame);
            worst = std::max(worst,
                             std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        return worst;
    }
};

}  // namespace

static void BM_RangeAdd500(benchmark::State& state) {
    engine::Log::setEcho(false);
    Stage s;
    // The app's first burst of this size grows the pools once (about 2 ms); measured is every one
    // after.
    s.freshHero(500);
    s.worstFrame([&] { s.h->AddRangeBanknots(499, 500, "+500"); }, 60);
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        s.freshHero(500);
        state.ResumeTiming();
        // Rise (0.35 s), feedback and unlock (0.4 s), squash-and-stretch (0.9 s): one second.
        worst = std::max(worst, s.worstFrame([&] { s.h->AddRangeBanknots(499, 500, "+500"); }, 60));
        if (s.h->count() != 1000) state.SkipWithError("the range add did not land");
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_RangeAdd500)->Iterations(10)->Unit(benchmark::kMillisecond);

static void BM_CurrencyMotion1000(benchmark::State& state) {
    engine::Log::setEcho(false);
    Stage s;
    engine::MaterialRef euro = std::make_shared<engine::Material>();
    s.freshHero(1000);
    s.worstFrame([&] { s.h->AddRangeBanknots(999, 500, ""); }, 60);  // the pools grow once
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        s.freshHero(1000);
        state.ResumeTiming();
        // Each banknote: a delayed start, a hop path and a half turn, the colour change by name.
        worst =
            std::max(worst, s.worstFrame(
                                [&] {
                                    const int n = s.h->count();
                                    s.h->inCarusel = true;
                                    for (int i = 0; i < n; ++i)
                                        s.h->myBanknots[static_cast<std::size_t>(n - 1 - i)]
                                            ->MakeCurrencyVisualChange(
                                                euro, static_cast<float>(i) * 0.001f, 1.f);
                                    std::reverse(s.h->myBanknots.begin(), s.h->myBanknots.end());
                                },
                                50));
        if (s.h->inCarusel || s.world.tweens.activeCount() != 0)
            state.SkipWithError("the flip did not end");
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_CurrencyMotion1000)->Iterations(10)->Unit(benchmark::kMillisecond);
