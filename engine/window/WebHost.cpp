// The browser host (browser build only).
#ifdef __EMSCRIPTEN__
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/DisplaySettings.h"
#include "engine/window/Window.h"

namespace engine::window {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/persistent";

struct WebApp {
    RunOptions options;
    RunHooks hooks;
    std::unique_ptr<Runner> runner;
    std::unique_ptr<gfx::Graphics> graphics;
    // The canvas has no antialiasing of its own: allocating it there blocks the page while the
    // driver works, where this target is allocated alongside. Each frame is resolved into it.
    gfx::MultisampleTarget target;
    bool multisample = true;
    bool targetChecked = false;
    GLFWwindow* window = nullptr;
    glm::ivec2 canvas{0};
    glm::vec2 css{1.f};
    double last = 0.0;
    long touch = -1;  // the finger that is the primary pointer
    bool mouseHeld = false;
    std::string dump;
    std::string watched;  // an object whose position is logged when it moves
    glm::vec3 watchedAt{1e9f};
    double watchedLogged = 0.0;
    float maxPixelRatio = 2.f;
    bool paused = false;        // the page is hidden (or asks to be turned upright)
    bool looping = false;       // the main loop is set
    bool drawnOnce = false;     // the first frame is on screen
    bool audioStarted = false;  // asked for in the frame after the first
    std::function<void(bool)> pauseListener;
};

std::unique_ptr<WebApp> app;  // the page's one game; lives as long as the page

World& world() {
    return *app->runner->world();
}

// Page coordinates (CSS pixels from the canvas's top left) to canvas pixels, y up.
glm::vec2 toPixels(double x, double y) {
    const glm::vec2 k = glm::vec2(app->canvas) / glm::max(app->css, glm::vec2(1.f));
    return {static_cast<float>(x) * k.x,
            static_cast<float>(app->canvas.y) - static_cast<float>(y) * k.y};
}

}  // namespace
}  // namespace engine::window

// clang-format off
// The page reads the default save directory from the browser's storage while the code compiles
// (web/pre.js); any other directory is read now. Either way the game starts once it is read.
EM_JS(void, web_mount_storage, (const char* dir), {
    var path = UTF8ToString(dir);
    if (path === Module.stackrunSaveDir) {
        Module["_stackrun_web_continue"]();
        return;
    }
    Module.stackrunStorageError = null;
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) Module.stackrunStorageError = String(err);
        Module["_stackrun_web_continue"]();
    });
});

// Why the stored save could not be read, or null.
EM_JS(char*, web_storage_error, (), {
    var e = Module.stackrunStorageError;
    if (!e) return 0;
    var n = lengthBytesUTF8(e) + 1, p = _malloc(n);
    stringToUTF8(e, p, n);
    return p;
});

// One sync at a time; writes during a sync are synced once it is done. Nothing is synced after a
// failed read: this visit's files would replace the save the browser still holds.
EM_JS(void, web_sync_storage, (), {
    if (Module.stackrunStorageError) return;
    if (!Module.stackrunSync) {
        Module.stackrunSync = function() {
            if (Module.stackrunSyncing) { Module.stackrunSyncAgain = true; return; }
            Module.stackrunSyncing = true;
            FS.syncfs(false, function(err) {
                Module.stackrunSyncing = false;
                Module["_stackrun_web_synced"](err ? 0 : 1);
                if (Module.stackrunSyncAgain) { Module.stackrunSyncAgain = false; Module.stackrunSync(); }
            });
        };
    }
    Module.stackrunSync();
});

// The glyphs baked ahead come as a file of their own, after the first frame (the page names it,
// with its content hash, in Module.stackrunGlyphFile): the bytes, or why there are none, go to
// stackrun_glyphs_arrived, which frees them. A page that names no file has none to fetch.
EM_JS(void, web_fetch_glyphs, (), {
    var url = Module.stackrunGlyphFile;
    if (!url) return;
    var deliver = function(bytes, problem) {
        var p = 0, n = 0, why = 0;
        if (bytes) {
            n = bytes.length;
            p = _malloc(Math.max(n, 1));
            HEAPU8.set(bytes, p);
        } else {
            var text = String(problem), size = lengthBytesUTF8(text) + 1;
            why = _malloc(size);
            stringToUTF8(text, why, size);
        }
        Module["_stackrun_glyphs_arrived"](p, n, why);
    };
    fetch(url, { credentials: "same-origin" })
        .then(function(r) {
            if (!r.ok) throw new Error("HTTP " + r.status);
            return r.arrayBuffer();
        })
        .then(function(buffer) { deliver(new Uint8Array(buffer), null); },
              function(e) { deliver(null, "it did not arrive (" + (e && e.message || e) + ")"); });
});

// Browsers refuse to vibrate before the first tap, and some have no vibrator at all.
EM_JS(void, web_vibrate, (int a, int b, int c), {
    try {
        if (!navigator.vibrate) return;
        if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
        navigator.vibrate(b > 0 ? [a, b, c] : a);
    } catch (e) {}
});
// clang-format on

namespace engine::window {
namespace {

void vibrate(HapticPulse p) {
    switch (p) {
        case HapticPulse::Light:
            web_vibrate(12, 0, 0);
            break;
        case HapticPulse::Heavy:
            web_vibrate(35, 0, 0);
            break;
        case HapticPulse::Success:
            web_vibrate(15, 60, 25);
            break;
        case HapticPulse::Failure:
            web_vibrate(40, 50, 40);
            break;
    }
}

void fitCanvas() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio =
        std::min(emscripten_get_device_pixel_ratio(), static_cast<double>(app->maxPixelRatio));
    app->css = {static_cast<float>(w), static_cast<float>(h)};
    const glm::ivec2 want(std::max(1, static_cast<int>(std::lround(w * ratio))),
                          std::max(1, static_cast<int>(std::lround(h * ratio))));
    if (want != app->canvas) {
        emscripten_set_canvas_element_size(kCanvas, want.x, want.y);
        app->canvas = want;
    }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Input& in = world().input;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const glm::vec2 p = toPixels(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (app->touch < 0) {
                app->touch = t.identifier;
                in.press(p);
            }
        } else if (t.identifier == app->touch) {
            in.move(p);
            if (type != EMSCRIPTEN_EVENT_TOUCHMOVE) {
                in.release();
                app->touch = -1;
            }
        }
    }
    return EM_TRUE;  // no scrolling, zooming or imitated mouse clicks
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    Input& in = world().input;
    const glm::vec2 p = toPixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        app->mouseHeld = true;
        in.press(p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && app->mouseHeld) {
        app->mouseHeld = false;
        in.move(p);
        in.release();
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && app->mouseHeld) {
        in.move(p);
    }
    return EM_TRUE;
}

// A held key stays held from its keydown to its keyup; the page's repeats are not presses.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    std::string key = e->key;
    if (e->repeat) return EM_FALSE;
    bool handled = false;
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        handled = true;
    } else if (key == " ") {
        key = "Space";
    } else if (key != "Escape") {
        return EM_FALSE;
    }
    if (type == EMSCRIPTEN_EVENT_KEYUP)
        world().input.keyRelease(key);
    else
        world().input.keyPress(key);
    return handled ? EM_TRUE : EM_FALSE;
}

void listen() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, true, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, true, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, true, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, true, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, onMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, true, onMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, true, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKey);
}

// At most four lines a second, and only when the object has moved.
void logWatched(double now) {
    if (app->watched.empty() || now - app->watchedLogged < 0.25) return;
    const Object* o = world().scene.find(app->watched);
    if (!o) return;
    const glm::vec3 p = o->node().position();
    if (glm::length(p - app->watchedAt) < 0.01f) return;
    app->watchedAt = p;
    app->watchedLogged = now;
    logInfo(fmt::format("WATCH {} x={:.3f} y={:.3f} z={:.3f}", app->watched, p.x, p.y, p.z));
}

void drawFrame() {
    World& w = world();
    if (app->multisample) {
        if (app->target.size() != app->canvas) app->target.resize(app->canvas);
        // Asked at the second frame: the driver has drawn the first by then (a browser shows a
        // frame once it is drawn), so the answer costs no wait. A first frame that went nowhere
        // is the price of never waiting for the driver before it.
        if (app->drawnOnce && !app->targetChecked) {
            app->targetChecked = true;
            if (!app->target.complete()) {
                logWarning("WEB NO MULTISAMPLED TARGET: drawing straight into the canvas");
                app->multisample = false;
                app->target.reset();
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, app->multisample ? app->target.framebuffer() : 0);
    // The lists first, timed apart from the driver's calls (the page's own cost of a frame).
    app->graphics->simulate(w);
    app->graphics->buildDrawLists(w, app->canvas);
    w.profile.mark(FrameProfile::kDrawList);
    app->graphics->draw(w, app->canvas, true);
    if (app->multisample) {
        app->target.resolveInto(0);
        app->target.discard();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void webFrame() {
    fitCanvas();
    World& w = world();
    w.input.setScreenSize(glm::vec2(app->canvas));
    const double now = emscripten_get_now() / 1000.0;
    const float dt = static_cast<float>(std::clamp(now - app->last, 0.0, 0.1));
    app->last = now;
    w.frame(dt);
    logWatched(now);
    if (!app->drawnOnce) {
        app->drawnOnce = true;
        // Time since the page was asked for, for the browser test and for anyone tuning start-up.
        const double sinceNavigation = EM_ASM_DOUBLE({ return performance.now(); });
        logInfo(fmt::format("WEB FIRST FRAME {:.0f} ms after navigation", sinceNavigation));
        EM_ASM({
            if (Module.stackrunMark) Module.stackrunMark("drawn");
        });
        return;
    }
    // The page's audio context takes a while to make: made in the next frame, once the first one
    // is on the screen (the browser shows a frame only when the code that drew it returns).
    if (!app->audioStarted) {
        app->audioStarted = true;
        app->runner->startAudio();
        EM_ASM({
            if (Module.stackrunFirstFrame) Module.stackrunFirstFrame();
        });
        web_fetch_glyphs();
    }
}

void setPaused(bool paused) {
    if (paused == app->paused) return;
    app->paused = paused;
    if (app->looping) {
        if (paused) {
            emscripten_pause_main_loop();
        } else {
            // The time away is not game time.
            app->last = emscripten_get_now() / 1000.0;
            emscripten_resume_main_loop();
        }
    }
    logInfo(paused ? "WEB PAUSED" : "WEB RESUMED");
    if (app->pauseListener) app->pauseListener(paused);
}

void loadDisplaySettings() {
    std::vector<std::string> errors;
    Content* content = Content::current();
    if (!content || !content->fileExists("data/display.json")) return;
    Asset<DisplaySettings> s = content->asset<DisplaySettings>("data/display.json", &errors);
    if (s)
        app->maxPixelRatio = std::max(1.f, s->maxPixelRatio);
    else  // the check names each fault; the page says once what it draws at instead
        logWarning(
            fmt::format("DISPLAY SETTINGS data/display.json CANT BE USED ({}), DRAWING AT "
                        "UP TO {} PIXELS PER CSS PIXEL",
                        errors.empty() ? "it does not load" : errors[0], app->maxPixelRatio));
}

// What the browser kept of the save directory since the last visit.
void logStoredFiles(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file(ec))
            logInfo(fmt::format("WEB STORAGE FOUND {} {} bytes", e.path().filename().string(),
                                e.file_size(ec)));
}

bool openCanvas() {
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);  // drawn into a multisampled target instead (drawFrame)
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    // Sized before the context is made: every resize reallocates the drawing buffers.
    emscripten_get_canvas_element_size(kCanvas, &app->canvas.x, &app->canvas.y);
    fitCanvas();
    app->window = glfwCreateWindow(app->canvas.x, app->canvas.y, "stackrun", nullptr, nullptr);
    if (!app->window) return false;
    glfwMakeContextCurrent(app->window);
    emscripten_get_canvas_element_size(kCanvas, &app->canvas.x, &app->canvas.y);
    fitCanvas();
    return true;
}

void startGame() {
    if (!openCanvas()) {
        logError("WEB NO WEBGL 2 CONTEXT");
        return;
    }
    if (char* error = web_storage_error()) {
        logWarning(fmt::format(
            "WEB STORAGE CANNOT BE READ {}: progress is kept for this visit only", error));
        std::free(error);
    }
    logStoredFiles(app->options.dataDir);
    // The shaders compile in the browser's own threads while the content loads; the first draw
    // waits for what is left.
    app->graphics = std::make_unique<gfx::Graphics>(false);
    app->target.resize(app->canvas);
    // WebGL holds calls back until its buffer fills or the page waits on it: sent now, the shaders
    // compile while the scene loads rather than when the first frame is drawn.
    glFlush();
    app->graphics->loadFont(gfx::Graphics::defaultFontPath());
    // The save directory is the browser's: every write goes back to its storage.
    auto game = app->hooks.setupGame;
    app->hooks.setupGame = [game](World& w, const RunOptions& o) {
        w.storage.afterWrite = [] { web_sync_storage(); };
        w.services.recordingHaptics().sink = vibrate;
        loadDisplaySettings();
        fitCanvas();
        w.input.setScreenSize(glm::vec2(app->canvas));
        if (game) game(w, o);
    };
    app->hooks.runWindow = [](World&, const RunOptions&) { return 0; };  // this page is the window
    app->hooks.audioAfterFirstFrame = true;
    app->runner = std::make_unique<Runner>(app->options, app->hooks);
    if (!app->runner->start()) {
        logError("WEB THE GAME DID NOT START");
        return;
    }
    world().render = drawFrame;
    app->graphics->loadBakedGlyphs();  // the font came before the content
    // ?profile: every frame's phases are kept (ten minutes of them) for stackrun_profile().
    if (app->options.profile) world().profile.start(60 * 60 * 10);
    EM_ASM({
        if (Module.stackrunMark) Module.stackrunMark("started");
    });
    listen();
    app->last = emscripten_get_now() / 1000.0;
    logInfo(fmt::format("WEB STARTED canvas={}x{} ratio={}", app->canvas.x, app->canvas.y,
                        emscripten_get_device_pixel_ratio()));
    emscripten_set_main_loop(webFrame, 0, 0);
    app->looping = true;
    // Hidden or sideways while it was loading: the page tells of changes from now on.
    if (app->paused) emscripten_pause_main_loop();
    setPaused(EM_ASM_INT(
                  { return Module.stackrunPausedNow && Module.stackrunPausedNow() ? 1 : 0; }) != 0);
    // The first frame now, not at the page's next animation frame: it is shown that much sooner.
    if (!app->paused) webFrame();
}

}  // namespace

void setWebPauseListener(std::function<void(bool paused)> listener) {
    if (app) app->pauseListener = std::move(listener);
}

int runWebMain(int argc, char** argv, RunOptions defaults, RunHooks hooks) {
    if (defaults.dataDir.empty()) defaults.dataDir = kDataDir;
    ParsedOptions parsed = parseOptions(argc, argv, std::move(defaults));
    if (!parsed.ok()) {
        logError("WEB BAD OPTIONS " + parsed.error);
        return 2;
    }
    EM_ASM({
        if (Module.stackrunMark) Module.stackrunMark("main");
    });
    app = std::make_unique<WebApp>();
    app->options = std::move(parsed.options);
    app->hooks = std::move(hooks);
    web_mount_storage(app->options.dataDir.c_str());
    return 0;
}

}  // namespace engine::window

extern "C" {

EMSCRIPTEN_KEEPALIVE void stackrun_web_continue() {
    engine::window::startGame();
}

EMSCRIPTEN_KEEPALIVE void stackrun_web_synced(int ok) {
    if (ok)
        engine::logInfo("WEB STORAGE SYNCED");
    else
        engine::logWarning("WEB STORAGE SYNC FAILED");
}

// The glyph file's bytes (`size` of them, freed here), or why it did not come.
EMSCRIPTEN_KEEPALIVE void stackrun_glyphs_arrived(unsigned char* bytes, int size, char* problem) {
    using engine::window::app;
    if (app && app->graphics) {
        const int before = app->graphics->font().bakedForText();
        const std::string why = problem ? problem : "";
        if (app->graphics->takeBakedGlyphs(
                std::string_view(reinterpret_cast<const char*>(bytes), bytes ? size : 0), why))
            engine::logInfo(
                "WEB GLYPH FILE ARRIVED {} bytes, {} glyphs were baked for text before it came",
                size, before);
    }
    std::free(bytes);
    std::free(problem);
}

// How many glyphs text has had baked since the start (none that the glyph file holds, once it
// has come).
EMSCRIPTEN_KEEPALIVE int stackrun_glyphs_baked_for_text() {
    using engine::window::app;
    return app && app->graphics ? app->graphics->font().bakedForText() : 0;
}

// The page hid (1) or showed (0) the game: the loop stops while no one sees it.
EMSCRIPTEN_KEEPALIVE void stackrun_set_paused(int paused) {
    if (engine::window::app) engine::window::setPaused(paused != 0);
}

// Logs the world position of the object at `path` whenever it moves ("WATCH hero x=...").
EMSCRIPTEN_KEEPALIVE void stackrun_watch(const char* path) {
    using engine::window::app;
    if (app) app->watched = path ? path : "";
}

// How many times the sound at `path` ("sounds/pickup.ogg") has been played, and heard.
EMSCRIPTEN_KEEPALIVE int stackrun_sound_plays(const char* path) {
    using engine::window::app;
    if (!app || !app->runner || !app->runner->world() || !path) return 0;
    return app->runner->world()->audio.playCount(path);
}

// The frame profile of a ?profile page since it started or since the last restart (microseconds
// per phase: p50, p99, max).
EMSCRIPTEN_KEEPALIVE void stackrun_profile_restart() {
    using engine::window::app;
    if (app && app->runner && app->runner->world() && app->options.profile)
        app->runner->world()->profile.start(60 * 60 * 10);
}

EMSCRIPTEN_KEEPALIVE const char* stackrun_profile() {
    using engine::window::app;
    if (!app || !app->runner || !app->runner->world()) return "";
    app->dump = app->runner->world()->profile.report();
    return app->dump.c_str();
}

// The live scene as JSON.
EMSCRIPTEN_KEEPALIVE const char* stackrun_dump_scene() {
    using engine::window::app;
    if (!app || !app->runner || !app->runner->world()) return "{}";
    app->dump = engine::dumpScene(app->runner->world()->scene).dump();
    return app->dump.c_str();
}
}
#endif
