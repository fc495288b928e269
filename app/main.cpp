// stackrun: the game's one executable (window, headless runs, content checks, pictures), and
// the same game as a page in the browser build.
#include "engine/app/Runner.h"
#include "engine/gfx/Headless.h"
#include "engine/window/Window.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"
#include "game/flow/levelCheck.h"
#ifndef __EMSCRIPTEN__
#include "game/lab/lab.h"
#endif

int main(int argc, char** argv) {
    engine::RunOptions defaults;
    defaults.contentDir = STACKRUN_CONTENT_DIR;
    engine::RunHooks hooks = game::runHooks();
    hooks.validateGame = game::checkLevels;
#ifdef __EMSCRIPTEN__
    return engine::window::runWebMain(argc, argv, std::move(defaults), std::move(hooks));
#else
    // The designer's lab is a run of its own (worker processes, no window).
    const engine::ParsedOptions parsed = engine::parseOptions(argc, argv, defaults);
    if (parsed.ok() && !parsed.options.help && game::wantsLab(parsed.options))
        return game::runLab(parsed.options);
    hooks.runWindow = engine::window::runDesktop;
    hooks.headlessPicture = engine::gfx::headlessPicture;
    return engine::runMain(argc, argv, std::move(defaults), std::move(hooks));
#endif
}
