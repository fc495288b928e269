// Every file a run reads and cannot use (not what it should hold, a directory in its place) is
// named in one warning that says what the run goes on with, and the run plays on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/gfx/Headless.h"
#include "game/flow/GameSetup.h"

namespace fs = std::filesystem;

namespace {

// The test below walks a table of these rows. For each one it rebuilds a data directory and a
// content copy, lets the row's `make` break one file in them, plays a half-second headless bot run
// through `engine::runMain`, and then searches that run's log for the row's file name. The two
// flags add the arguments without which the file would not be read. Rows share only the unbroken
// content copy and the log path, so one row's damage does not reach the next.
struct UnusableFile {
    const char* what;
    // Breaks a file of the data directory or of the content copy.
    std::function<void(const fs::path& data, const fs::path& content)> make;
    // Found by plain substring search, so it has to match the end of the path exactly as the log
    // prints it.
    const char* file;      // the name the warning gives (its tail)
    // Compared only over its own length, so it may stop early: " CANT BE USED AS IT IS (" leaves
    // the reason after the bracket open.
    const char* warning;   // what follows it
    bool picture = false;  // read only where frames are drawn
    bool sending = false;  // read only with an analytics address
};

// Parent directories come first because a stream does not create them, and rows such as
// `analytics-queue/install` start from an empty data directory. An existing file is replaced.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(UnusableFiles, EachIsNamedInOneWarningWithWhatIsUsedInstead) {
    // The trailing flags are positional: a lone `true` sets `picture`, so a `sending` row has to
    // spell out `false, true`.
    const UnusableFile cases[] = {
        {"analytics choice not JSON",
         [](auto& d, auto&) { write(d / "analyticsSettings.json", "{send"); },
         "/analyticsSettings.json", " CANT BE USED (not a JSON object), STATS ON"},
        {"analytics choice a directory",
         [](auto& d, auto&) { fs::create_directories(d / "analyticsSettings.json"); },
         "/analyticsSettings.json", " CANT BE USED (not a file), STATS ON"},
        {"analytics choice not a switch",
         [](auto& d, auto&) { write(d / "analyticsSettings.json", R"({"send": 0})"); },
         "/analyticsSettings.json", " CANT BE USED (\"send\" is not true or false), STATS ON"},
        {"install id not an id",
         [](auto& d, auto&) { write(d / "analytics-queue/install", "me\n"); },
         "/analytics-queue/install", " CANT BE USED (not 32 hex digits), A NEW ONE IS MADE", false,
         true},
        {"sent mark not a mark",
         [](auto& d, auto&) { write(d / "analytics-queue/sent", "half\n"); },
         "/analytics-queue/sent",
         " CANT BE USED (not \"<segment> <offset> <seq>\"), SENDING FROM THE OLDEST EVENT KEPT",
         false, true},
        {"a directory in the lock's place",
         [](auto& d, auto&) { fs::create_directories(d / "stackrun.lock"); }, "/stackrun.lock",
         " CANT BE USED (Is a directory), PLAYING WITHOUT THE LOCK"},
        {"save a directory", [](auto& d, auto&) { fs::create_directories(d / "myData.json"); },
         "/myData.json", " CANT BE READ (not a file), LEFT AS IT IS, PLAYING FROM DEFAULT DATA"},
        {"sound switches not JSON", [](auto& d, auto&) { write(d / "soundSettings.json", "[1"); },
         "/soundSettings.json",
         " CANT BE USED (not a JSON object), PLAYING WITH SOUND ON AND MUSIC ON"},
        {"limits not JSON", [](auto&, auto& c) { write(c / "limits.json", "{"); }, "limits.json",
         " CANT BE USED AS IT IS ("},
        {"limits with a bad field",
         [](auto&, auto& c) { write(c / "limits.json", R"({"modelBytes": -1})"); }, "limits.json",
         " CANT BE USED AS IT IS (modelBytes: expected a number of bytes above 0), MODELS TAKE UP "
         "TO 16777216 BYTES A FILE AND 67108864 A SCENE OR TEMPLATE"},
        {"authored analytics settings broken",
         [](auto&, auto& c) {
             // The JSON ends right after the value, with its closing brace left out.
             write(c / "data/analytics.json", R"({"type": "AnalyticsSettings")");
         },
         "data/analytics.json", " CANT BE USED (data/analytics.json: "},
        {"baked glyphs not glyphs",
         [](auto&, auto& c) { write(c / "fonts/glyphs.atlas", "not glyphs"); },
         "fonts/glyphs.atlas", " NOT USED: ", true},
        {"baked glyphs a directory",
         [](auto&, auto& c) {
             // `create_directories` fails where a regular file has the name, so the copied one
             // goes first; removing a missing file is no error.
             fs::remove(c / "fonts/glyphs.atlas");
             fs::create_directories(c / "fonts/glyphs.atlas");
         },
         "fonts/glyphs.atlas", " NOT USED: it cannot be read, GLYPHS ARE BAKED AS TEXT SHOWS THEM",
         true},
        {"font a directory",
         [](auto& d, auto&) {
             // The font is found through the environment, not the data directory, so the variable
             // is set here and cleared after each run to keep it from later rows.
             fs::create_directories(d / "font.ttf");
             ::setenv("STACKRUN_FONT", (d / "font.ttf").c_str(), 1);
         },
         "/font.ttf", ": text is not drawn", true},
    };
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    const fs::path root =
        fs::temp_directory_path() / ("stackrun-unusable-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path source = root / "source";
    fs::create_directories(source);
    fs::copy(STACKRUN_SOURCE_DIR "/content", source, fs::copy_options::recursive);
    std::string error;
    // The temporary context is gone by the end of this statement; only whether one could be
    // created is kept, to skip the picture rows where it could not.
    const bool drawing = engine::gfx::HeadlessContext().create(error);
    for (const UnusableFile& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picture && !drawing) continue;
        const fs::path data = root / "data", content = root / "content";
        fs::remove_all(data);
        fs::remove_all(content);
        fs::create_directories(data);
        fs::create_directories(content);
        fs::copy(source, content, fs::copy_options::recursive);
        c.make(data, content);
        const std::string log = (root / "run.log").string();
        std::vector<std::string> args = {
            "stackrun",    "--headless", "--seconds",      "0.5",   "--bot", "--data-dir",
            data.string(), "--content",  content.string(), "--log", log};
        if (c.sending) args.insert(args.end(), {"--analytics-url", "http://127.0.0.1:9/"});
        if (c.picture)
            args.insert(args.end(),
                        {"--screenshot", (root / "shot.png").string(), "--screen", "90x160"});
        // Pointers are taken only once `args` is complete, since a later insert could move the
        // strings and leave them dangling.
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        engine::RunHooks hooks = game::runHooks();
        hooks.headlessPicture = engine::gfx::headlessPicture;
        engine::Log::setEcho(false);
        // An expectation rather than an assertion, so a failed run still has its log checked and
        // the remaining rows are played.
        EXPECT_EQ(engine::runMain(static_cast<int>(argv.size()), argv.data(), {}, hooks), 0);
        engine::Log::setEcho(true);
        ::unsetenv("STACKRUN_FONT");
        std::ifstream in(log);
        int named = 0;
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(c.file);
            if (at == std::string::npos) continue;
            ++named;
            // Searching backwards from position 0 can match only at the start of the line, so this
            // tests for the warning prefix.
            EXPECT_EQ(line.rfind("W ", 0), 0u) << line;
            // The warning must follow the name directly: "limits.json" found at 20 is 11 long, so
            // the comparison starts at 31. A line that ends too soon compares unequal.
            EXPECT_EQ(line.compare(at + std::string(c.file).size(), std::string(c.warning).size(),
                                   c.warning),
                      0)
                << line;
        }
        // Zero means the file was passed over silently or the log could not be opened; two or more
        // means it was named repeatedly.
        EXPECT_EQ(named, 1);
    }
    fs::remove_all(root);
}

}  // namespace
