#include "engine/app/Runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Reflect.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;
using engine::parseOptions;
using engine::RunHooks;
using engine::Runner;
using engine::RunOptions;

// A fresh directory per use, so that parallel test processes never share a save file; all are
// removed when the test process ends.
struct TempDirs {
    std::vector<fs::path> made;
    ~TempDirs() {
        std::error_code ec;
        for (auto& p : made) fs::remove_all(p, ec);
    }
};

fs::path freshDir(const std::string& tag) {
    static TempDirs dirs;
    fs::path p =
        fs::temp_directory_path() / ("stackrun-runner-" + tag + "-" + std::to_string(::getpid()) +
                                     "-" + std::to_string(dirs.made.size()));
    fs::remove_all(p);
    fs::create_directories(p);
    dirs.made.push_back(p);
    return p;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

RunOptions headless(double seconds, int fps = 60) {
    RunOptions o;
    o.headless = true;
    o.seconds = seconds;
    o.fps = fps;
    o.contentDir = freshDir("content").string();  // empty: these tests are about the runner
    o.dataDir = freshDir("data").string();
    return o;
}

// Probes live on an object kept across scene loads, so the first scene load leaves them alone.
template <class T>
T& addProbe(engine::World& w) {
    engine::Object& o = w.scene.create("probe");
    o.setDontDestroyOnLoad(true);
    return o.add<T>();
}

class FrameCounter : public engine::Component {
    ENGINE_COMPONENT(FrameCounter)
public:
    int* updates = nullptr;
    void update() override { ++*updates; }
};

// Logs a seeded draw now and then, so the log shows whether the seed reached the game.
class RandomLogger : public engine::Component {
    ENGINE_COMPONENT(RandomLogger)
public:
    void update() override {
        if (engine::time().frameCount % 10 == 0)
            engine::logInfo(fmt::format("DRAW {}", engine::Random::range(0, 1000000)));
    }
};

struct PointerRecord {
    std::vector<double> downAt, upAt;
    glm::vec2 downPos{0.f};
    glm::vec2 screen{0.f};
};

class PointerRecorder : public engine::Component {
    ENGINE_COMPONENT(PointerRecorder)
public:
    PointerRecord* rec = nullptr;
    void update() override {
        auto& in = engine::input();
        rec->screen = in.screenSize();
        if (in.pointerDown()) {
            rec->downAt.push_back(engine::time().unscaledTime);
            rec->downPos = in.pointerPosition();
        }
        if (in.pointerUp()) rec->upAt.push_back(engine::time().unscaledTime);
    }
};

// ---- Options -------------------------------------------------------------------------------

TEST(RunnerOptions, DefaultsAndEveryOption) {
    RunOptions defaults;
    defaults.contentDir = "/src/content";
    auto none = parseOptions(std::vector<std::string>{}, defaults);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.options.headless);
    EXPECT_EQ(none.options.contentDir, "/src/content");
    EXPECT_EQ(none.options.fps, 60);
    EXPECT_EQ(none.options.seed, 1u);
    EXPECT_EQ(none.options.screenWidth, 1080);
    EXPECT_EQ(none.options.screenHeight, 1920);

    auto all = parseOptions(
        {"--headless", "--content", "c",          "--data-dir",   "d",
         "--fps",      "30",        "--seconds",  "2.5",          "--input",
         "in.txt",     "--screen",  "720x1280",   "--seed",       "18446744073709551615",
         "--log",      "l.txt",     "--validate", "--dump-scene", "s.json",
         "--level",    "Level 3",   "--bot",      "--demo",       "--report"},
        defaults);
    ASSERT_TRUE(all.ok()) << all.error;
    const RunOptions& o = all.options;
    EXPECT_TRUE(o.headless && o.validate && o.bot && o.demo && o.report);
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.fps, 30);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.dumpSceneFile, "s.json");
    EXPECT_EQ(o.level, "Level 3");

    auto inlineValues = parseOptions({"--fps=24", "--seconds=0", "-h"});
    ASSERT_TRUE(inlineValues.ok()) << inlineValues.error;
    EXPECT_EQ(inlineValues.options.fps, 24);
    EXPECT_EQ(inlineValues.options.seconds, 0.0);
    EXPECT_TRUE(inlineValues.options.help);

    // A demo or a report ends itself: without --seconds it has the time it needs.
    for (const char* self : {"--demo", "--report"}) {
        EXPECT_DOUBLE_EQ(parseOptions({"--headless", self}).options.seconds,
                         engine::kSelfEndingSeconds)
            << self;
        EXPECT_DOUBLE_EQ(parseOptions({self, "--seconds", "5"}).options.seconds, 5.0) << self;
    }
    EXPECT_DOUBLE_EQ(parseOptions({"--headless", "--bot"}).options.seconds, RunOptions{}.seconds);

    auto lab = parseOptions({"--lab", "20", "--lab-out", "out", "--lab-events", "e.sqlite",
                             "--lab-levels", "level1,poolMixed", "--jobs", "3"});
    ASSERT_TRUE(lab.ok()) << lab.error;
    EXPECT_EQ(lab.options.lab, 20);
    EXPECT_EQ(lab.options.labOut, "out");
    EXPECT_EQ(lab.options.labEvents, "e.sqlite");
    EXPECT_EQ(lab.options.labLevels, (std::vector<std::string>{"level1", "poolMixed"}));
    EXPECT_EQ(lab.options.jobs, 3);
}

TEST(RunnerOptions, BadCommandLinesNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"headless"}, "unknown option 'headless'"},
        {{"--fps"}, "needs a value"},
        {{"--fps", "0"}, "bad value '0' for --fps"},
        {{"--fps", "-5"}, "bad value"},
        {{"--fps", "60.5"}, "bad value"},
        {{"--fps", "99999999999999999999"}, "bad value"},
        {{"--seconds", "-1"}, "bad value '-1' for --seconds"},
        {{"--seconds", "ten"}, "bad value"},
        {{"--seconds", "nan"}, "bad value"},
        {{"--seconds", "inf"}, "bad value"},
        {{"--seconds", " 1"}, "bad value"},
        {{"--screen", "1080"}, "bad value '1080' for --screen"},
        {{"--screen", "0x1920"}, "bad value"},
        {{"--screen", "1080x"}, "bad value"},
        {{"--screen", "1080x1920x3"}, "bad value"},
        {{"--seed", "-1"}, "bad value '-1' for --seed"},
        {{"--seed", "18446744073709551616"}, "bad value"},
        {{"--seed", "+3"}, "bad value"},
        {{"--content", ""}, "bad value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--headless", "--log"}, "--log needs a value"},
        {{"--lab", "0"}, "bad value '0' for --lab"},
        {{"--jobs", "0"}, "bad value '0' for --jobs"},
        {{"--lab-levels", "level1,,level2"}, "bad value"},
        {{"--lab-levels", "level1,"}, "bad value"},
    };
    for (const auto& c : cases) {
        auto r = parseOptions(c.args);
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    }
}

TEST(RunnerMain, BadCommandLineExitsTwoHelpAndVersionPrint) {
    const char* bad[] = {"stackrun", "--fps", "fast"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine::runMain(3, bad, {}, {}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "stackrun: bad value 'fast' for --fps: expected a whole number from 1 to 10000\n"
              "Try 'stackrun --help'.\n");
    const char* help[] = {"stackrun", "--help"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine::runMain(2, help, {}, {}), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("--dump-scene FILE"), std::string::npos);

    // ./run asks the build whether it has a window.
    const char* version[] = {"stackrun", "--version"};
    RunHooks windowed;
    windowed.runWindow = [](engine::World&, const RunOptions&) { return 0; };
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine::runMain(2, version, {}, {}), 0);
    EXPECT_EQ(engine::runMain(2, version, {}, windowed), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "stackrun\nwindow: no\nstackrun\nwindow: yes\n");
}

// ---- Headless runs -----------------------------------------------------------------------

TEST(RunnerHeadless, RunsSecondsTimesFpsFrames) {
    struct Case {
        double seconds;
        int fps;
        int frames;
    };
    for (const Case c : {Case{1, 60, 60}, Case{2, 30, 60}, Case{0.5, 24, 12}, Case{0, 60, 0}}) {
        int updates = 0;
        RunHooks hooks;
        hooks.setupGame = [&](engine::World& w, const RunOptions&) {
            addProbe<FrameCounter>(w).updates = &updates;
        };
        Runner r(headless(c.seconds, c.fps), hooks);
        EXPECT_EQ(r.run(), 0);
        EXPECT_EQ(r.framesRun(), static_cast<std::uint64_t>(c.frames)) << c.seconds << "@" << c.fps;
        EXPECT_EQ(updates, c.frames);
    }
}

TEST(RunnerHeadless, HandsTheGameItsOptionsAndLogsStartAndEnd) {
    RunOptions o = headless(1);
    o.level = "Level 2";
    o.bot = true;
    o.seed = 7;
    RunOptions seen;
    int calls = 0;
    RunHooks hooks;
    hooks.registerTypes = [&] { ++calls; };
    hooks.setupGame = [&](engine::World& w, const RunOptions& opts) {
        seen = opts;
        EXPECT_EQ(w.storage.directory(), o.dataDir);
        ++calls;
    };
    engine::Log::startCapture();
    EXPECT_EQ(Runner(o, hooks).run(), 0);
    auto lines = engine::Log::stopCapture();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen.level, "Level 2");
    EXPECT_TRUE(seen.bot);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(
        lines.front(),
        "I 0.000 STACKRUN HEADLESS fps=60 seconds=1 seed=7 screen=1080x1920 level=Level 2 bot");
    EXPECT_EQ(lines.back(), "I 1.000 STACKRUN END frames=60 time=1.000");
}

TEST(RunnerHeadless, SameOptionsGiveTheSameLogByteForByte) {
    auto runOnce = [](std::uint64_t seed) {
        RunOptions o = headless(2);
        o.contentDir = STACKRUN_SOURCE_DIR "/content";  // the game's own scene, once it has one
        o.seed = seed;
        o.logFile = (freshDir("log") / "run.log").string();
        RunHooks hooks;
        hooks.registerTypes = [] { game::registerGameTypes(); };
        hooks.setupGame = [](engine::World& w, const RunOptions&) { addProbe<RandomLogger>(w); };
        EXPECT_EQ(Runner(o, hooks).run(), 0);
        return readFile(o.logFile);
    };
    const std::string first = runOnce(5);
    EXPECT_NE(first.find("DRAW"), std::string::npos);
    EXPECT_EQ(runOnce(5), first);
    EXPECT_NE(runOnce(6), first);
}

TEST(RunnerHeadless, ScriptInputAndScreenSizeReachTheWorld) {
    const fs::path script = freshDir("input") / "input.txt";
    std::ofstream(script) << "# tap, drag, release\n0.5 down 100 200\n0.6 move 300 200\n0.75 up\n";
    RunOptions o = headless(1);
    o.inputFile = script.string();
    o.screenWidth = 720;
    o.screenHeight = 1280;
    PointerRecord rec;
    RunHooks hooks;
    hooks.setupGame = [&](engine::World& w, const RunOptions&) {
        addProbe<PointerRecorder>(w).rec = &rec;
    };
    EXPECT_EQ(Runner(o, hooks).run(), 0);
    EXPECT_EQ(rec.screen, glm::vec2(720, 1280));
    ASSERT_EQ(rec.downAt.size(), 1u);
    EXPECT_NEAR(rec.downAt[0], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(rec.downPos, glm::vec2(100, 200));
    ASSERT_EQ(rec.upAt.size(), 1u);
    EXPECT_NEAR(rec.upAt[0], 0.75, 1.0 / 60 + 1e-6);
}

TEST(RunnerHeadless, MissingInputScriptExitsTwoBeforeRunning) {
    RunOptions o = headless(1);
    o.inputFile = (freshDir("input") / "absent.txt").string();
    bool setUp = false;
    RunHooks hooks;
    hooks.setupGame = [&](engine::World&, const RunOptions&) { setUp = true; };
    testing::internal::CaptureStderr();
    Runner r(o, hooks);
    EXPECT_EQ(r.run(), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("absent.txt"), std::string::npos);
    EXPECT_FALSE(setUp);
    EXPECT_EQ(r.framesRun(), 0u);
}

// A second game on a data directory another game holds says so and exits 2 before it plays, so
// the two never overwrite each other's saves; once the first is gone the directory is free.
TEST(RunnerHeadless, ASecondGameOnTheSameDataDirectoryExitsTwo) {
    const RunOptions o = headless(1);
    bool secondSetUp = false;
    RunHooks hooks;
    hooks.setupGame = [&](engine::World&, const RunOptions&) {
        RunHooks second;
        second.setupGame = [&](engine::World&, const RunOptions&) { secondSetUp = true; };
        testing::internal::CaptureStderr();
        Runner other(o, second);
        EXPECT_EQ(other.run(), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "stackrun: another game is running on the data directory " + o.dataDir + "\n");
    };
    EXPECT_EQ(Runner(o, hooks).run(), 0);
    EXPECT_FALSE(secondSetUp);
    EXPECT_EQ(Runner(o, {}).run(), 0) << "free again";
}

// Runs that cannot do what was asked must not end as if they had.
TEST(RunnerHeadless, UnusableInputLogOrContentFailTheRunWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(RunOptions&)> set;
        int code;
        const char* message;  // on stderr
    };
    const fs::path dir = freshDir("bad");
    fs::create_directories(dir / "sceneDir" / "scenes" / "main.json");
    const std::vector<Case> cases = {
        {"input is a directory", [&](RunOptions& o) { o.inputFile = dir.string(); }, 2,
         "is a directory"},
        {"log cannot be written",
         [&](RunOptions& o) { o.logFile = (dir / "no" / "such" / "log.txt").string(); }, 2,
         "cannot write the log"},
        {"no content directory", [&](RunOptions& o) { o.contentDir = (dir / "absent").string(); },
         1, "NO CONTENT DIRECTORY"},
        {"main scene is a directory",
         [&](RunOptions& o) { o.contentDir = (dir / "sceneDir").string(); }, 1, "IS NOT A FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions o = headless(1);
        c.set(o);
        testing::internal::CaptureStderr();
        Runner r(o, {});
        EXPECT_EQ(r.run(), c.code);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
    }
}

// Asks the runner to stop at a chosen frame.
class Stopper : public engine::Component {
    ENGINE_COMPONENT(Stopper)
public:
    std::uint64_t atFrame = 0;
    int code = 0;
    void update() override {
        if (engine::time().frameCount == atFrame) engine::requestStop(code);
    }
};

TEST(RunnerHeadless, TheGameCanEndTheRunEarlyAndTheRunStillEndsCleanly) {
    for (int code : {0, 3}) {
        RunOptions o = headless(10);
        o.dumpSceneFile = (freshDir("dump") / "scene.json").string();
        RunHooks hooks;
        hooks.setupGame = [&](engine::World& w, const RunOptions&) {
            auto& s = addProbe<Stopper>(w);
            s.atFrame = 30;
            s.code = code;
        };
        engine::Log::startCapture();
        Runner r(o, hooks);
        EXPECT_EQ(r.run(), code);
        auto lines = engine::Log::stopCapture();
        EXPECT_EQ(r.framesRun(), 30u);
        EXPECT_EQ(lines.back(), "I 0.500 STACKRUN END frames=30 time=0.500");
        EXPECT_TRUE(fs::exists(o.dumpSceneFile));
    }
    // The next run starts unstopped.
    Runner next(headless(1), {});
    EXPECT_EQ(next.run(), 0);
    EXPECT_EQ(next.framesRun(), 60u);
}

// ---- Content ------------------------------------------------------------------------------

fs::path contentWithMainScene(const std::string& sceneJson) {
    fs::path dir = freshDir("content");
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "main.json") << sceneJson;
    return dir;
}

const char* kGoodScene = R"({"objects": [
  {"name": "track", "position": [0, 0, 5], "children": [
    {"name": "gate", "layer": 3, "components": [{"type": "BoxCollider", "isTrigger": true}]}
  ]}
]})";
const char* kBrokenScene = R"({"objects": [
  {"name": "track", "components": [{"type": "NoSuchComponent"}]}
]})";

TEST(RunnerContent, LoadsTheMainSceneAndDumpsItAfterTheRun) {
    RunOptions o = headless(0.5);
    o.contentDir = contentWithMainScene(kGoodScene).string();
    o.dumpSceneFile = (freshDir("dump") / "scene.json").string();
    engine::Log::startCapture();
    Runner r(o, {});
    EXPECT_EQ(r.run(), 0);
    EXPECT_FALSE(engine::Log::contains("EMPTY SCENE"));
    engine::Log::stopCapture();
    const auto dump = engine::Json::parse(readFile(o.dumpSceneFile));
    ASSERT_EQ(dump["objects"].size(), 1u);
    EXPECT_EQ(dump["objects"][0]["name"], "track");
    const auto& gate = dump["objects"][0]["children"][0];
    EXPECT_EQ(gate["name"], "gate");
    EXPECT_EQ(gate["layer"], 3);
    EXPECT_EQ(gate["components"][0]["type"], "BoxCollider");
}

TEST(RunnerContent, ABrokenMainSceneFailsTheRunWithItsErrorsInTheLog) {
    RunOptions o = headless(1);
    o.contentDir = contentWithMainScene(kBrokenScene).string();
    engine::Log::startCapture();
    Runner r(o, {});
    EXPECT_EQ(r.run(), 1);
    EXPECT_TRUE(engine::Log::contains("NoSuchComponent"));
    EXPECT_TRUE(engine::Log::contains("STACKRUN SCENE main FAILED TO LOAD"));
    engine::Log::stopCapture();
    EXPECT_EQ(r.framesRun(), 0u);
}

TEST(RunnerContent, ValidatePrintsEveryErrorAndExitsOne) {
    RunOptions o;
    o.validate = true;
    o.contentDir = contentWithMainScene(kBrokenScene).string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Runner(o, {}).run(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("NoSuchComponent"), std::string::npos);

    o.contentDir = contentWithMainScene(kGoodScene).string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Runner(o, {}).run(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("content OK"), std::string::npos);
}

TEST(RunnerWindow, FallsBackToHeadlessWithoutADisplay) {
    RunOptions o = headless(1);
    o.headless = false;
    int windowCalls = 0;
    RunHooks hooks;
    hooks.runWindow = [&](engine::World&, const RunOptions&) { return ++windowCalls, -1; };
    engine::Log::startCapture();
    Runner r(o, hooks);
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(engine::Log::contains("STACKRUN NO DISPLAY: running headless"));
    engine::Log::stopCapture();
    EXPECT_EQ(windowCalls, 1);
    EXPECT_EQ(r.framesRun(), 60u);

    // A window that opens owns the frames and the exit status.
    hooks.runWindow = [](engine::World&, const RunOptions&) { return 0; };
    Runner windowed(o, hooks);
    EXPECT_EQ(windowed.run(), 0);
    EXPECT_EQ(windowed.framesRun(), 0u);

    // A build without a window says so and runs headless.
    engine::Log::startCapture();
    Runner noWindow(o, {});
    EXPECT_EQ(noWindow.run(), 0);
    EXPECT_TRUE(engine::Log::contains("STACKRUN NO WINDOW IN THIS BUILD: running headless"));
    engine::Log::stopCapture();
    EXPECT_EQ(noWindow.framesRun(), 60u);
}

}  // namespace

TEST(RunnerHeadless, ProfilePrintsEveryPhaseOfTheFrameAtTheEnd) {
    RunOptions o = headless(0.5, 60);
    o.profile = true;
    Runner r(o, RunHooks{});
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.run(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PROFILE 30 frames"), std::string::npos) << out;
    for (const char* phase :
         {"input", "physics", "first-frame", "update", "routines", "tweens", "late update",
          "destruction", "reload", "render", "frame", "allocations"})
        EXPECT_NE(out.find(std::string("\n  ") + phase + " "), std::string::npos) << phase << "\n"
                                                                                  << out;
}
