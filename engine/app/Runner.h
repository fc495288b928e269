#pragma once
// Runs the game: registers the types, builds the world from the options, loads the content and
// the scene "main", then drives frames either headless (fixed frame time, no window) or through
// a window the executable provides. The engine knows the game only through the hooks below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Options.h"

namespace engine {

class Content;
class World;

struct RunHooks {
    // Registers the game's component, record and data-asset types (after the engine's own).
    std::function<void()> registerTypes;
    // Called once the world is set up and before the first scene load; the game reads its
    // options (--level, --bot, --demo) here.
    std::function<void(World&, const RunOptions&)> setupGame;
    // Drives frames in a window until it closes and returns the exit status; returns a negative
    // value when no window can be opened (no display), and the run falls back to headless.
    std::function<int(World&, const RunOptions&)> runWindow;
    // For --screenshot: prepares drawing without a display before the first headless frame and
    // returns what renders the current frame to the file (empty when it cannot draw).
    std::function<std::function<bool()>(World&, const RunOptions&)> headlessPicture;
    // For --validate: the game's own checks of content that loads (rules the file format cannot
    // say), adding one line per fault to errors.
    std::function<void(Content&, std::vector<std::string>&)> validateGame;
    // A host whose sound output is slow to open (a browser page, which makes an audio context)
    // calls Runner::startAudio() itself once its first frame is drawn; voices started before
    // that carry over to the device.
    bool audioAfterFirstFrame = false;
};

class Runner {
public:
    Runner(RunOptions options, RunHooks hooks);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // The whole run; returns the exit status (0 done, 1 failed run or content errors, 2 bad
    // values such as an unreadable input script).
    int run();

    // The run in steps, for hosts that own the loop (a browser calls frame() on each animation
    // frame). start() returns false (and sets exitCode()) when the run cannot start.
    bool start();
    // Opens the platform's sound output for a window (start() does, unless the host asked to).
    void startAudio();
    void frame();
    int finish();

    World* world() const { return world_.get(); }
    std::uint64_t framesRun() const { return frames_; }
    int exitCode() const { return exitCode_; }
    const RunOptions& options() const { return options_; }

private:
    bool wantsWindow() const;
    void registerTypes();
    int runHeadless();
    bool setUpWorld();
    void configureAnalytics();
    bool loadFirstScene();
    bool dumpScene();

    RunOptions options_;
    RunHooks hooks_;
    std::unique_ptr<Content> content_;  // outlives the world, whose scene builds from it
    Content* previousContent_ = nullptr;
    std::unique_ptr<World> world_;
    std::uint64_t frames_ = 0;
    int sceneErrors_ = 0;
    int exitCode_ = 0;
};

// Ends the run once the current frame is over, with the given exit status (the first request
// wins): a demo that has played what it shows, a check that has seen what it waited for. The
// run still dumps the scene, logs its end and tears the world down. Hosts that drive frames
// themselves (a window) stop when stopRequested() turns true.
void requestStop(int exitCode = 0);
bool stopRequested();

// main() in one call: parses argv, prints help or errors, runs. Exit status as Runner::run, 2
// for a bad command line.
int runMain(int argc, const char* const* argv, RunOptions defaults, RunHooks hooks);

}  // namespace engine
