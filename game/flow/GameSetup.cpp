#include "game/flow/GameSetup.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/app/Options.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/flow/bot.h"
#include "game/flow/levelStats.h"

namespace game {

engine::RunHooks runHooks() {
    engine::RunHooks hooks;
    hooks.registerTypes = [] { registerGameTypes(); };
    hooks.setupGame = setupGame;
    return hooks;
}

namespace {
std::weak_ptr<levelSO>& forcedSlot() {
    static std::weak_ptr<levelSO> level;
    return level;
}
}  // namespace

engine::Asset<levelSO> forcedLevel() {
    return forcedSlot().lock();
}

void clearForcedLevel() {
    forcedSlot().reset();
}

std::vector<std::string> levelNames(const std::string& contentRoot) {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(contentRoot) / "data" / "levels";
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string forceLevel(const std::string& name) {
    engine::Content* content = engine::Content::current();
    if (!content) return "no content is loaded";
    const std::vector<std::string> names = levelNames(content->root());
    if (std::find(names.begin(), names.end(), name) == names.end())
        return fmt::format("unknown level '{}'; the levels are: {}", name, fmt::join(names, ", "));
    std::vector<std::string> errors;
    auto level = content->asset<levelSO>("data/levels/" + name + ".json", &errors);
    // The level's template too, which the game would otherwise parse only once it plays it.
    if (level && errors.empty()) level->levelPrefab.load(&errors);
    if (!level || !errors.empty())
        return fmt::format("level '{}' does not load: {}", name, fmt::join(errors, "; "));
    forcedSlot() = level;
    return {};
}

void setupGame(engine::World& world, const engine::RunOptions& options) {
    clearForcedLevel();
    startLevelStats(world);
    startBot(world, options);
    if (options.level.empty()) return;
    const std::string error = forceLevel(options.level);
    if (error.empty()) return;
    // The runner's set-up hook cannot fail, and a run on the wrong level is worse than none.
    std::cerr << "stackrun: --level: " << error << "\n";
    engine::logError("STACKRUN --level: " + error);
    engine::Log::setFile("");
    std::exit(2);
}

}  // namespace game
