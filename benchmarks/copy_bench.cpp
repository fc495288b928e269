#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/data/Content.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

enum class bnKind { dollar, euro, pound, ruble, yuan };

}  // namespace

ENGINE_ENUM_NAMES(bnKind, "dollar", "euro", "pound", "ruble", "yuan")

namespace {

// A renderer-like look on the banknote's model.
class bnLook : public Component {
    ENGINE_COMPONENT(bnLook)
public:
    MaterialRef material;
    bool castShadows = false;
    static void reflect(Reflector<bnLook>& r) {
        r.field("material", &bnLook::material).field("castShadows", &bnLook::castShadows);
    }
};

// The banknote's root component: eight authored fields, references into the copy.
class bnNote : public Component {
    ENGINE_COMPONENT(bnNote)
public:
    bnKind myMoneyType = bnKind::dollar;
    int value = 0;
    float height = 0.f;
    bool inStack = true;
    Ref<Object> model;
    Ref<bnLook> look;
    Color tint;
    std::string label;
    static void reflect(Reflector<bnNote>& r) {
        r.field("myMoneyType", &bnNote::myMoneyType)
            .field("value", &bnNote::value)
            .field("height", &bnNote::height)
            .field("inStack", &bnNote::inStack)
            .field("model", &bnNote::model)
            .field("look", &bnNote::look)
            .field("tint", &bnNote::tint)
            .field("label", &bnNote::label);
    }
};

// A stack grows by hundreds of banknotes in one frame: spawn 500 copies, then destroy them.
void BM_BanknoteCopy(benchmark::State& state) {
    registerEngineTypes();
    Types::component<bnLook>();
    Types::component<bnNote>();
    World world;
    Content content(std::string(STACKRUN_SOURCE_DIR) + "/tests/engine/data/fixtures/bench");
    std::vector<std::string> errors;
    Prefab note = content.prefab("templates/banknote.json", &errors);
    if (!note) {
        state.SkipWithError(errors.empty() ? "no template" : errors.front().c_str());
        return;
    }
    constexpr int kCopies = 500;
    std::vector<Object*> copies(kCopies);
    Object& stack = world.scene.create("stack");
    for (auto _ : state) {
        for (int i = 0; i < kCopies; ++i)
            copies[static_cast<std::size_t>(i)] = &note.spawn(&stack.node());
        benchmark::DoNotOptimize(copies.data());
        state.PauseTiming();
        for (Object* o : copies) world.scene.destroy(*o);
        world.scene.flushDestroyed();
        state.ResumeTiming();
    }
    state.counters["us_per_copy"] =
        benchmark::Counter(1e-6 * kCopies, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_BanknoteCopy)->Unit(benchmark::kMillisecond);

}  // namespace
