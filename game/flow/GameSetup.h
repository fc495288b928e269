#pragma once
// The game's part of a run's set-up: options that pick what the scene plays.
#include <string>
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/levelSO.h"

namespace engine {
class World;
struct RunOptions;
struct RunHooks;
}  // namespace engine

namespace game {

// What a run of the game needs of it: its types registered, and setupGame. The executable adds
// its window, pictures and content checks.
engine::RunHooks runHooks();

// `--level NAME`: every scene load plays that level as the debug level. An unknown name prints
// the levels there are and ends the run with status 2.
void setupGame(engine::World& world, const engine::RunOptions& options);

// The level names of the content: the stems of data/levels/*.json, sorted.
std::vector<std::string> levelNames(const std::string& contentRoot);
// Loads data/levels/<name>.json of the current content as the level every load plays; empty
// text when it worked, else the error to show.
std::string forceLevel(const std::string& name);
// The level forced by --level (null when none); levelManager plays it in debug mode. Held
// weakly: the content that loaded it owns it, and it ends with that content.
engine::Asset<levelSO> forcedLevel();
void clearForcedLevel();

}  // namespace game
