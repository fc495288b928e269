// stackrun: the game's one executable (window, headless runs, content checks).
#include "engine/app/Runner.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"

int main(int argc, char** argv) {
    engine::RunOptions defaults;
    defaults.contentDir = STACKRUN_CONTENT_DIR;
    engine::RunHooks hooks;
    hooks.registerTypes = [] { game::registerGameTypes(); };
    hooks.setupGame = game::setupGame;
    return engine::runMain(argc, argv, std::move(defaults), std::move(hooks));
}
