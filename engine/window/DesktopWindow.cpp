// The desktop host (native builds only).
#ifndef __EMSCRIPTEN__
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/gfx/Graphics.h"
#include "engine/window/Window.h"

namespace engine::window {
namespace {

struct Desktop {
    World* world = nullptr;
    GLFWwindow* window = nullptr;
    bool held = false;
};

// Cursor position in framebuffer pixels, y up from the bottom.
glm::vec2 pointerAt(GLFWwindow* w) {
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(w, &ww, &wh);
    glfwGetFramebufferSize(w, &fw, &fh);
    const float sx = static_cast<float>(fw) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(fh) / static_cast<float>(std::max(wh, 1));
    return {static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
}

std::string keyName(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return std::string(1, static_cast<char>('A' + (key - GLFW_KEY_A)));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
        return std::string(1, static_cast<char>('0' + (key - GLFW_KEY_0)));
    switch (key) {
        case GLFW_KEY_SPACE:
            return "Space";
        case GLFW_KEY_ESCAPE:
            return "Escape";
        case GLFW_KEY_ENTER:
            return "Return";
        case GLFW_KEY_LEFT:
            return "LeftArrow";
        case GLFW_KEY_RIGHT:
            return "RightArrow";
        case GLFW_KEY_UP:
            return "UpArrow";
        case GLFW_KEY_DOWN:
            return "DownArrow";
        default:
            return {};
    }
}

Desktop& desktopOf(GLFWwindow* w) {
    return *static_cast<Desktop*>(glfwGetWindowUserPointer(w));
}

void onButton(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    Desktop& d = desktopOf(w);
    if (action == GLFW_PRESS) {
        d.held = true;
        d.world->input.press(pointerAt(w));
    } else if (action == GLFW_RELEASE && d.held) {
        d.held = false;
        d.world->input.move(pointerAt(w));
        d.world->input.release();
    }
}

void onCursor(GLFWwindow* w, double, double) {
    Desktop& d = desktopOf(w);
    if (d.held) d.world->input.move(pointerAt(w));
}

// Key repeats are not presses: a held key stays held until its release.
void onKey(GLFWwindow* w, int key, int, int action, int) {
    // Escape closes the desktop window; a phone has no such key.
    if (key == GLFW_KEY_ESCAPE) {
        if (action == GLFW_PRESS) glfwSetWindowShouldClose(w, GLFW_TRUE);
        return;
    }
    const std::string name = keyName(key);
    if (name.empty()) return;
    if (action == GLFW_PRESS) desktopOf(w).world->input.keyPress(name);
    if (action == GLFW_RELEASE) desktopOf(w).world->input.keyRelease(name);
}

// A portrait window as tall as most of the screen, in the shape of the run's screen size.
glm::ivec2 windowSize(const RunOptions& o) {
    int height = 900;
    if (GLFWmonitor* m = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(m)) height = mode->height * 85 / 100;
    const float aspect =
        static_cast<float>(o.screenWidth) / static_cast<float>(std::max(o.screenHeight, 1));
    return {std::max(static_cast<int>(static_cast<float>(height) * aspect), 200), height};
}

GLFWwindow* openWindow(const RunOptions& o) {
    const glm::ivec2 size = windowSize(o);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SAMPLES, 4);
    if (GLFWwindow* w = glfwCreateWindow(size.x, size.y, "stackrun", nullptr, nullptr)) return w;
    // Some X servers only give ES contexts through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    return glfwCreateWindow(size.x, size.y, "stackrun", nullptr, nullptr);
}

}  // namespace

// Set as the program loads, before main: the window's first frame is timed from here.
static const std::chrono::steady_clock::time_point gLaunched = std::chrono::steady_clock::now();

int runDesktop(World& world, const RunOptions& options) {
    if (!glfwInit()) return -1;
    GLFWwindow* window = openWindow(options);
    if (!window) {
        glfwTerminate();
        return -1;
    }
    Desktop desktop{&world, window};
    glfwSetWindowUserPointer(window, &desktop);
    glfwSetMouseButtonCallback(window, onButton);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetKeyCallback(window, onKey);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    int status = 0;
    {
        gfx::Graphics graphics;
        if (!graphics.ok()) status = 1;
        graphics.loadFont(gfx::Graphics::defaultFontPath());
        glm::ivec2 fb{0};
        world.render = [&] {
            graphics.simulate(world);
            graphics.draw(world, fb);
        };
        double last = glfwGetTime();
        bool shown = false;
        while (status == 0 && !glfwWindowShouldClose(window)) {
            glfwPollEvents();
            glfwGetFramebufferSize(window, &fb.x, &fb.y);
            world.input.setScreenSize(glm::vec2(std::max(fb.x, 1), std::max(fb.y, 1)));
            const double now = glfwGetTime();
            // Real time, but never a leap past a tenth of a second (a dragged window, a
            // breakpoint).
            const float dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
            last = now;
            world.frame(dt);
            glfwSwapBuffers(window);
            if (!shown) {
                shown = true;
                logInfo(fmt::format("WINDOW FIRST FRAME {:.0f} ms after launch",
                                    std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - gLaunched)
                                        .count()));
            }
        }
        world.render = nullptr;
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
}

int runWebMain(int, char**, RunOptions, RunHooks) {
    logError("STACKRUN the browser host is only in the browser build");
    return 1;
}

}  // namespace engine::window
#endif
