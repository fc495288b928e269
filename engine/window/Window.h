#pragma once
// The two hosts that put a world on screen. Both draw with engine::gfx::Graphics and feed the
// world's input; the frame itself is World::frame, as in a headless run.
#include <functional>

#include "engine/app/Runner.h"

namespace engine::window {

// A portrait desktop window (GLFW, OpenGL ES 3.0) driving frames until it is closed. Mouse is
// the primary pointer; keys go to the input by name ("R", "C", ...). Returns the exit status,
// or -1 when no window can be opened (no display), for RunHooks::runWindow.
int runDesktop(World& world, const RunOptions& options);

// The browser build's main: the canvas (WebGL 2), touches and mouse, the save directory kept in
// the browser's storage, haptic pulses through the page's vibrator, and one frame per animation
// frame. Returns at once; the page keeps running. Only in the browser build.
int runWebMain(int argc, char** argv, RunOptions defaults, RunHooks hooks);

// Called with true when the browser page stops the game loop (the page is hidden, or the phone is
// held sideways and the page asks to turn it upright) and with false when it runs again, so that
// sound pauses and resumes with the game. Only in the browser build; set it from setupGame.
void setWebPauseListener(std::function<void(bool paused)> listener);

}  // namespace engine::window
