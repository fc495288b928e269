#include <benchmark/benchmark.h>

static void BM_TweenRunning(benchmark::State& state) {
    for (auto _ : state) {
    }
}
BENCHMARK(BM_TweenRunning);
