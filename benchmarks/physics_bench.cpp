#include <benchmark/benchmark.h>

#include "engine/app/World.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Counts trigger calls, so that every delivered call does a little work.
class TriggerCount : public Component {
    ENGINE_COMPONENT(TriggerCount)
public:
    int calls = 0;
    void onTriggerEnter(Object&) override { ++calls; }
    void onTriggerStay(Object&) override { ++calls; }
    void onTriggerExit(Object&) override { ++calls; }
};

constexpr int kVolumes = 500;
constexpr int kFalling = 500;
constexpr float kSpacing = 2.f;  // volumes along the track, one every 2 units
constexpr float kTrackLength = kVolumes * kSpacing;

// A track like a level's: volumes in three lanes along z, floor pieces under them, the hero's
// body running down the middle and cut banknotes dropping onto the floor all along it.
void buildTrack(World& world, Object*& hero) {
    for (int i = 0; i < 50; ++i) {
        Object& floor = world.scene.create("floor");
        floor.node().setPosition({0.f, -0.5f, (i + 0.5f) * kTrackLength / 50});
        floor.add<BoxCollider>().size = {8.f, 1.f, kTrackLength / 50};
    }
    for (int i = 0; i < kVolumes; ++i) {
        Object& v = world.scene.create("volume");
        v.node().setPosition({static_cast<float>(i % 3 - 1) * 2.f, 1.f, i * kSpacing});
        auto& c = v.add<BoxCollider>();
        c.isTrigger = true;
        c.size = {1.8f, 2.f, 0.5f};
        v.add<TriggerCount>();
    }
    for (int i = 0; i < kFalling; ++i) {
        Object& note = world.scene.create("banknote");
        note.setLayer(3);
        const float x = static_cast<float>((i * 7) % 11) * 0.6f - 3.f;
        note.node().setPosition(
            {x, 1.f + static_cast<float>(i % 17) * 0.3f, i * kTrackLength / kFalling});
        note.add<BoxCollider>().size = {0.4f, 0.05f, 0.2f};
        note.add<Rigidbody>().mass = 10.f;
    }
    hero = &world.scene.create("hero");
    hero->setLayer(10);
    hero->add<BoxCollider>().size = {1.f, 2.f, 1.f};
    hero->add<Rigidbody>().isKinematic = true;
    hero->add<TriggerCount>();
}

}  // namespace

static void BM_TriggerStep(benchmark::State& state) {
    World world;
    Object* hero = nullptr;
    buildTrack(world, hero);
    float z = 0.f;
    // Warm up: the banknotes land and the scratch buffers reach their size.
    for (int i = 0; i < 200; ++i) world.physics.step(0.02f);
    for (auto _ : state) {
        z = z + 0.2f > kTrackLength ? 0.f : z + 0.2f;
        hero->node().setPosition({0.f, 1.f, z});
        world.physics.step(0.02f);
    }
    state.counters["us_per_step"] = benchmark::Counter(
        1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pairs"] = static_cast<double>(world.physics.contactCount());
}
BENCHMARK(BM_TriggerStep);

namespace {

// Tearing down a scene of 100,000 roots: each root's removal takes the same short time
// whatever the count.
void BM_RootRemoval100000(benchmark::State& state) {
    constexpr int kRoots = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        for (int i = 0; i < kRoots; ++i) world->scene.create("root");
        state.ResumeTiming();
        world->scene.clear();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_root"] = benchmark::Counter(
        1e-6 * kRoots, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RootRemoval100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
