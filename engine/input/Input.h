#pragma once
// The primary pointer, keys and the screen size, behind one interface. Sources: the window, a
// script file, or code (tests, bots). Pointer positions are pixels, x right, y up from the
// bottom-left corner.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"

namespace engine {

struct InputEvent {
    enum class Kind { Down, Move, Up, Key, KeyPress, KeyRelease };
    double at = 0.0;  // seconds of real time since the world started
    Kind kind = Kind::Move;
    glm::vec2 pos{0.f};
    std::string key;  // for Key: "R", "C", ...
};

// Something that produces input events; polled once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Append the events due at or before real time `now`.
    virtual void poll(double now, std::vector<InputEvent>& out) = 0;
};

// Events read from a script: lines "<seconds> down <x> <y>", "<seconds> move <x> <y>",
// "<seconds> up", "<seconds> key <NAME>"; '#' starts a comment. An "up" happens where the
// pointer last was. Events are kept in the order written and are due once their time is reached.
class ScriptInput : public InputSource {
public:
    static std::unique_ptr<ScriptInput> fromText(const std::string& text,
                                                 std::string* error = nullptr);
    static std::unique_ptr<ScriptInput> fromFile(const std::string& path,
                                                 std::string* error = nullptr);
    void poll(double now, std::vector<InputEvent>& out) override;

private:
    std::vector<InputEvent> events_;
    std::size_t next_ = 0;
};

class Input {
public:
    // Frame state.
    bool pointerDown() const { return down_; }  // went down this frame
    bool pointerHeld() const { return held_; }  // held (also on the frame it went down)
    bool pointerUp() const { return up_; }      // went up this frame
    glm::vec2 pointerPosition() const { return pos_; }
    bool keyDown(const std::string& name) const;  // pressed this frame
    bool keyHeld(const std::string& name) const;  // held now (also on the frame it went down)
    glm::vec2 screenSize() const { return screen_; }
    void setScreenSize(glm::vec2 s) { screen_ = s; }

    // Feeding input: a source polled each frame, and direct calls from code that take effect
    // at the next frame.
    void setSource(std::unique_ptr<InputSource> s) { source_ = std::move(s); }
    void press(glm::vec2 p) { queue_.push_back({0, InputEvent::Kind::Down, p, {}}); }
    void move(glm::vec2 p) { queue_.push_back({0, InputEvent::Kind::Move, p, {}}); }
    void release();  // where the pointer was last pressed or moved to
    // A tap of a key: down and held for one frame.
    void key(const std::string& name) { queue_.push_back({0, InputEvent::Kind::Key, {}, name}); }
    // A key going down and staying held until its release (what a keyboard reports).
    void keyPress(const std::string& name) {
        queue_.push_back({0, InputEvent::Kind::KeyPress, {}, name});
    }
    void keyRelease(const std::string& name) {
        queue_.push_back({0, InputEvent::Kind::KeyRelease, {}, name});
    }

    // The frame loop calls this first in every frame. A press and its release never share a
    // frame: a release, and whatever follows it, that arrives in the frame of its press (or after
    // another release) waits for the next frame, so every tap is seen as a down and then an up.
    void beginFrame(const Time& t);

private:
    void apply(const InputEvent& e);
    std::unique_ptr<InputSource> source_;
    std::vector<InputEvent> queue_;
    std::vector<InputEvent> carried_;    // events held back to the next frame
    std::vector<InputEvent> due_;        // this frame's events, in order
    std::vector<std::string> keys_;      // down this frame
    std::vector<std::string> heldKeys_;  // pressed and not yet released
    std::vector<std::string> tapped_;    // taps of this frame, held for it only
    glm::vec2 pos_{0.f};
    glm::vec2 screen_{1080.f, 1920.f};
    bool down_ = false, held_ = false, up_ = false;
};

}  // namespace engine
