// Reading models as the game does: the hero from its cooked file, every model the heaviest
// level names (the level whose models' cooked files are the most bytes), and, for comparison,
// the hero imported from its glTF file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/CookedModel.h"
#include "engine/anim/Gltf.h"
#include "engine/anim/ModelFile.h"

using namespace engine;

namespace {

const std::string kContent = STACKRUN_SOURCE_DIR "/content/";

void BM_ReadHeroCooked(benchmark::State& state) {
    const std::string path = cookedPathOf(kContent + "models/hero/hero.glb");
    for (auto _ : state) {
        std::string problem;
        auto m = readCookedModel(path, problem);
        if (!m) state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(m.get());
    }
    state.counters["us_per_read"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHeroCooked);

void BM_ReadHeroGltf(benchmark::State& state) {
    const std::string path = kContent + "models/hero/hero.glb";
    for (auto _ : state) {
        std::string problem;
        auto m = loadGltf(path, problem);
        benchmark::DoNotOptimize(m.get());
    }
    state.counters["us_per_read"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHeroGltf);

// The models a level names: every ".glb" in the files reachable from the main scene and the
// level's own data, not following the other levels.
std::set<std::string> modelsOf(const std::string& level) {
    static const std::regex ref(R"re("([^"]+\.(json|glb))")re");
    std::set<std::string> seen, models;
    std::vector<std::string> todo = {"scenes/main.json", level};
    while (!todo.empty()) {
        const std::string file = todo.back();
        todo.pop_back();
        if (!seen.insert(file).second) continue;
        std::ifstream in(kContent + file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), ref), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (name.ends_with(".glb"))
                models.insert(name);
            else if (name != level && !name.starts_with("data/levels/") &&
                     !name.starts_with("data/progression"))
                todo.push_back(name);
        }
    }
    return models;
}

void BM_ReadHeaviestLevelModels(benchmark::State& state) {
    std::string heaviest;
    std::set<std::string> models;
    std::uintmax_t most = 0;
    for (const auto& d : std::filesystem::directory_iterator(kContent + "data/levels")) {
        const std::string level = "data/levels/" + d.path().filename().string();
        const std::set<std::string> named = modelsOf(level);
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const std::string& m : named) {
            const auto size = std::filesystem::file_size(cookedPathOf(kContent + m), ec);
            bytes += ec ? 0 : size;
        }
        if (bytes > most) {
            most = bytes;
            heaviest = level;
            models = named;
        }
    }
    for (auto _ : state) {
        for (const std::string& m : models) {
            std::string problem, warning;
            auto model = readModel(kContent + m, problem, warning);
            if (!model || !warning.empty())
                state.SkipWithError((m + ": " + problem + warning).c_str());
            benchmark::DoNotOptimize(model.get());
        }
    }
    state.SetLabel(heaviest + ", " + std::to_string(models.size()) + " models, " +
                   std::to_string(most / 1024) + " KiB");
    state.counters["ms_per_level"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHeaviestLevelModels);

}  // namespace
