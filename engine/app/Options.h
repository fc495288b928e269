#pragma once
// Command-line options of the stackrun executable. Parsing is kept apart from running so that
// every option and every bad value can be tested without starting a world.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The game time of a headless demo or report run without --seconds: they end themselves.
constexpr double kSelfEndingSeconds = 3600.0;

struct RunOptions {
    // Engine options.
    bool headless = false;
    std::string contentDir;  // the executable compiles in its source tree's content/
    std::string dataDir;     // empty: Storage::defaultDirectory()
    int fps = 60;
    double seconds = 10.0;  // game time of a headless run
    std::string inputFile;  // a ScriptInput file
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::uint64_t seed = 1;
    std::string logFile;
    bool validate = false;
    std::string dumpSceneFile;
    std::string screenshotFile;  // a PNG of the frame at screenshotAt (headless)
    double screenshotAt = 0.0;   // game time of that frame
    std::string audioOutFile;    // the run's sound mixed into a WAV file
    std::string analyticsUrl;    // where analytics are sent (empty: content's, else nowhere)
    bool profile = false;        // print each frame phase's cost at the end (headless)
    bool help = false;
    bool version = false;

    // Game options: the engine only carries them to the game's set-up hook.
    std::string level;
    bool bot = false;
    bool demo = false;
    bool report = false;
    // The designer's lab: plays every level with simulated players, or reads events already
    // written, and writes a report (the game's native build only).
    int lab = 0;                         // plays per level and skill band; 0: no lab run
    std::string labOut;                  // the report's directory (empty: build/lab)
    std::string labEvents;               // an event file, a directory of them or a database
    std::vector<std::string> labLevels;  // only these levels (empty: every main and pool level)
    int jobs = 0;                        // worker processes (0: one per core)
};

struct ParsedOptions {
    RunOptions options;
    std::string error;  // empty when the command line was good
    bool ok() const { return error.empty(); }
};

// Parses argv[1..argc) on top of the given defaults.
ParsedOptions parseOptions(const std::vector<std::string>& args, RunOptions defaults = {});
ParsedOptions parseOptions(int argc, const char* const* argv, RunOptions defaults = {});

// The text printed by --help.
std::string usageText();

}  // namespace engine
