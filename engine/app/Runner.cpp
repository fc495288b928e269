#include "engine/app/Runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "engine/anim/ModelFile.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Content.h"
#include "engine/platform/AnalyticsSender.h"
#include "engine/platform/AnalyticsSettings.h"

namespace engine {
namespace {

constexpr const char* kMainScene = "main";

std::optional<int> g_stopCode;  // set by the game through requestStop()

bool mainSceneExists(const std::string& contentDir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(contentDir) / "scenes" / (std::string(kMainScene) + ".json"), ec);
}

std::string describe(const RunOptions& o, bool headless) {
    std::string s = headless ? fmt::format("STACKRUN HEADLESS fps={} seconds={} seed={}", o.fps,
                                           o.seconds, o.seed)
                             : fmt::format("STACKRUN WINDOW fps={} seed={}", o.fps, o.seed);
    s += fmt::format(" screen={}x{}", o.screenWidth, o.screenHeight);
    if (!o.level.empty()) s += " level=" + o.level;
    if (o.bot) s += " bot";
    if (o.demo) s += " demo";
    return s;
}

}  // namespace

Runner::Runner(RunOptions options, RunHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {}

Runner::~Runner() {
    if (world_) finish();
}

// Pictures are taken headless, so --screenshot never opens a window.
bool Runner::wantsWindow() const {
    return !options_.headless && options_.screenshotFile.empty() && hooks_.runWindow;
}

void Runner::registerTypes() {
    registerEngineTypes();
    if (hooks_.registerTypes) hooks_.registerTypes();
}

int Runner::run() {
    if (options_.validate) {
        registerTypes();
        return validateContent(options_.contentDir, std::cout, hooks_.validateGame) == 0 ? 0 : 1;
    }
    if (!start()) return exitCode_;
    if (wantsWindow()) {
        // A player at a window sees what went wrong, not the game's running commentary.
        Log::setEchoLevel(LogLevel::Warning);
        const int code = hooks_.runWindow(*world_, options_);
        Log::setEchoLevel(LogLevel::Info);
        if (code >= 0) {
            exitCode_ = code;
            return finish();
        }
        logWarning("STACKRUN NO DISPLAY: running headless");
    }
    return runHeadless();
}

bool Runner::start() {
    // Every run starts its log at zero and unstopped, also the second run in one process.
    Log::setClock(0.0);
    g_stopCode.reset();
    if (!options_.logFile.empty() && !Log::setFile(options_.logFile)) {
        std::cerr << "stackrun: cannot write the log to " << options_.logFile << ": "
                  << std::strerror(errno) << "\n";
        exitCode_ = 2;
        return false;
    }
    registerTypes();
    if (!setUpWorld()) {
        world_.reset();
        if (!options_.logFile.empty()) Log::setFile("");
        return false;
    }
    if (!options_.headless && !hooks_.runWindow)
        logWarning("STACKRUN NO WINDOW IN THIS BUILD: running headless");
    logInfo(describe(options_, !wantsWindow()));
    if (!options_.audioOutFile.empty()) {
        world_->audio.startCapture(options_.seconds);
        world_->audio.recordPlays(4096);
    } else if (!hooks_.audioAfterFirstFrame)
        startAudio();
    if (hooks_.setupGame) hooks_.setupGame(*world_, options_);
    if (!loadFirstScene()) {
        exitCode_ = 1;
        finish();
        return false;
    }
    return true;
}

bool Runner::setUpWorld() {
    std::unique_ptr<InputSource> script;
    if (!options_.inputFile.empty()) {
        std::string error;
        script = ScriptInput::fromFile(options_.inputFile, &error);
        if (!script || !error.empty()) {
            std::cerr << "stackrun: cannot use input script " << options_.inputFile << ": "
                      << (error.empty() ? "unreadable" : error) << "\n";
            exitCode_ = 2;
            return false;
        }
    }
    content_ = std::make_unique<Content>(options_.contentDir);
    previousContent_ = Content::current();
    Content::setCurrent(content_.get());
    world_ = std::make_unique<World>();
    World& w = *world_;
    w.storage.setDirectory(options_.dataDir.empty() ? Storage::defaultDirectory()
                                                    : options_.dataDir);
    // Two games saving to one directory would overwrite each other's progress.
    if (std::string why; !w.storage.lockDirectory(&why)) {
        std::cerr << "stackrun: " << why << "\n";
        exitCode_ = 2;
        return false;
    }
    configureAnalytics();
    w.input.setScreenSize(
        {static_cast<float>(options_.screenWidth), static_cast<float>(options_.screenHeight)});
    if (script) w.input.setSource(std::move(script));
    Random::seed(options_.seed);
    return true;
}

// The command line's address wins over the authored one; without either, analytics stay in
// their local file. A bad authored address is an error of the content, and sends nothing.
void Runner::configureAnalytics() {
    std::string url = options_.analyticsUrl;
    const char* authored = "data/analytics.json";
    if (url.empty() && content_->fileExists(authored)) {
        std::vector<std::string> errors;
        Asset<AnalyticsSettings> s = content_->asset<AnalyticsSettings>(authored, &errors);
        if (s)
            url = s->url;
        else  // the check names each fault; play says once that nothing leaves the device
            logWarning(
                fmt::format("ANALYTICS SETTINGS {} CANT BE USED ({}), EVENTS STAY ON THE "
                            "DEVICE",
                            authored, errors.empty() ? "it does not load" : errors[0]));
    }
    std::string error;
    if (!world_->services.configureDelivery(url, &error)) {
        // A disk that refuses the queue costs the sending, not the game: as with the save.
        if (AnalyticsSender::validUrl(url))
            logWarning("ANALYTICS NOT SENT: " + error);
        else
            logError("ANALYTICS NOT SENT: " + error);
    } else if (!url.empty())
        logInfo(world_->services.sharing() ? "ANALYTICS SENT TO " + url
                                           : "ANALYTICS NOT SENT: the player turned it off");
}

// A window plays through the platform's sound output; headless runs, and a machine without
// one, play on the null device. --audio-out mixes what is played into a file instead.
void Runner::startAudio() {
    if (!world_ || !options_.audioOutFile.empty() || !wantsWindow()) return;
    Audio& a = world_->audio;
    auto device = openAudioDevice();
    if (!device) {
        logWarning("AUDIO NO DEVICE: playing silently");
        return;
    }
    logInfo("AUDIO DEVICE " + device->name());
    a.setDevice(std::move(device));
}

bool Runner::loadFirstScene() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path mainScene =
        fs::path(options_.contentDir) / "scenes" / (std::string(kMainScene) + ".json");
    // Said on stderr too: a demo run keeps its log off the terminal.
    auto refuse = [](const std::string& why) {
        logError(why);
        std::cerr << "stackrun: " << why << "\n";
        return false;
    };
    if (!fs::is_directory(options_.contentDir, ec))
        return refuse("STACKRUN NO CONTENT DIRECTORY " + options_.contentDir);
    if (fs::exists(mainScene, ec) && !fs::is_regular_file(mainScene, ec))
        return refuse("STACKRUN SCENE " + mainScene.string() + " IS NOT A FILE");
    if (!mainSceneExists(options_.contentDir)) {
        logInfo("STACKRUN EMPTY SCENE: no scenes/main.json in the content");
        return true;
    }
    // Every load, the first and each reload, builds from the content; errors go to the log.
    world_->scene.setBuilder([this](Scene& scene, const std::string& name) {
        std::vector<std::string> errors;
        if (content_->buildScene(scene, name, errors)) return;
        for (const auto& m : errors) logError(m);
        sceneErrors_ += static_cast<int>(errors.size());
    });
    world_->scene.load(kMainScene);
    // The models the scene names are read before its first frame, which then waits on no reader.
    ModelFile::finishReading();
    if (sceneErrors_ == 0) return true;
    logError(fmt::format("STACKRUN SCENE {} FAILED TO LOAD: {} errors", kMainScene, sceneErrors_));
    return false;
}

int Runner::runHeadless() {
    auto frames = static_cast<std::uint64_t>(std::llround(options_.seconds * options_.fps));
    std::function<bool()> takePicture;
    std::uint64_t pictureFrame = 0;
    if (!options_.screenshotFile.empty()) {
        if (hooks_.headlessPicture) takePicture = hooks_.headlessPicture(*world_, options_);
        if (!takePicture) {
            logError("STACKRUN CANNOT TAKE A SCREENSHOT: no renderer");
            exitCode_ = 1;
        }
        // The picture shows a frame that has run, also at --at 0.
        pictureFrame = std::max<std::uint64_t>(
            1, static_cast<std::uint64_t>(std::llround(options_.screenshotAt * options_.fps)));
        frames = std::max(frames, pictureFrame);
    }
    // Room for the frames of a long run without a set length stops at a million (4.6 hours).
    if (options_.profile) world_->profile.start(std::min<std::uint64_t>(frames, 1000000));
    for (std::uint64_t i = 0; i < frames && !stopRequested(); ++i) {
        frame();
        if (takePicture && frames_ == pictureFrame && !takePicture()) exitCode_ = 1;
    }
    return finish();
}

void Runner::frame() {
    world_->frame(1.f / static_cast<float>(options_.fps));
    ++frames_;
}

int Runner::finish() {
    if (!world_) return exitCode_;
    if (g_stopCode && exitCode_ == 0) exitCode_ = *g_stopCode;
    if (!options_.dumpSceneFile.empty() && !dumpScene() && exitCode_ == 0) exitCode_ = 1;
    if (!options_.audioOutFile.empty()) {
        std::string error;
        if (!world_->audio.writeCapture(options_.audioOutFile, &error)) {
            logError("STACKRUN CANNOT WRITE AUDIO " + options_.audioOutFile);
            if (exitCode_ == 0) exitCode_ = 1;
        }
    }
    if (sceneErrors_ > 0 && exitCode_ == 0) exitCode_ = 1;  // a reload failed
    if (content_ && content_->deferredFailures() > 0 && exitCode_ == 0)
        exitCode_ = 1;  // so did a level
    logInfo(fmt::format("STACKRUN END frames={} time={:.3f}", frames_, world_->time.time));
    if (world_->profile.enabled()) std::cout << world_->profile.report() << std::flush;
    world_.reset();  // components torn down with the scene may still log
    Content::setCurrent(previousContent_);
    content_.reset();
    if (!options_.logFile.empty()) Log::setFile("");
    return exitCode_;
}

bool Runner::dumpScene() {
    std::ofstream out(options_.dumpSceneFile, std::ios::binary | std::ios::trunc);
    out << engine::dumpScene(world_->scene).dump(2) << "\n";
    if (out.flush()) return true;
    logError("STACKRUN CANNOT WRITE SCENE DUMP " + options_.dumpSceneFile);
    return false;
}

void requestStop(int exitCode) {
    if (!g_stopCode) g_stopCode = exitCode;
}

bool stopRequested() {
    return g_stopCode.has_value();
}

int runMain(int argc, const char* const* argv, RunOptions defaults, RunHooks hooks) {
    ParsedOptions parsed = parseOptions(argc, argv, std::move(defaults));
    if (!parsed.ok()) {
        std::cerr << "stackrun: " << parsed.error << "\nTry 'stackrun --help'.\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << usageText();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "stackrun\nwindow: " << (hooks.runWindow ? "yes" : "no") << "\n";
        return 0;
    }
    return Runner(std::move(parsed.options), std::move(hooks)).run();
}

}  // namespace engine
