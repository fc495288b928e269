#include "engine/input/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {
namespace {

// A finite number that also fits a float: "nan", "inf" or "1e400" would leave the hero at NaN
// or stop every later line from ever coming due.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out) &&
           std::fabs(out) <= static_cast<double>(std::numeric_limits<float>::max());
}

// One script line without its comment; false with a reason when it is malformed.
bool parseLine(const std::string& line, InputEvent& e, bool& empty, std::string& why) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    empty = words.empty();
    if (empty) return true;
    if (!parseNumber(words[0], e.at)) {
        why = fmt::format("'{}' is not a finite time in seconds", words[0]);
        return false;
    }
    if (words.size() < 2) {
        why = "missing event after the time";
        return false;
    }
    const std::string& verb = words[1];
    std::size_t wanted = 0;
    if (verb == "down" || verb == "move") {
        e.kind = verb == "down" ? InputEvent::Kind::Down : InputEvent::Kind::Move;
        wanted = 4;
    } else if (verb == "up") {
        e.kind = InputEvent::Kind::Up;
        wanted = 2;
    } else if (verb == "key") {
        e.kind = InputEvent::Kind::Key;
        wanted = 3;
    } else {
        why = fmt::format("unknown event '{}'", verb);
        return false;
    }
    if (words.size() != wanted) {
        why = fmt::format("'{}' takes {} value(s), got {}", verb, wanted - 2, words.size() - 2);
        return false;
    }
    if (e.kind == InputEvent::Kind::Key) {
        e.key = words[2];
    } else if (wanted == 4) {
        double x = 0, y = 0;
        if (!parseNumber(words[2], x) || !parseNumber(words[3], y)) {
            why = "position must be two finite numbers";
            return false;
        }
        e.pos = {static_cast<float>(x), static_cast<float>(y)};
    }
    return true;
}

// The time as written on its line.
std::string words0(const std::string& line) {
    std::istringstream in(line);
    std::string w;
    in >> w;
    return w;
}

}  // namespace

std::unique_ptr<ScriptInput> ScriptInput::fromText(const std::string& text, std::string* error) {
    auto script = std::make_unique<ScriptInput>();
    std::istringstream in(text);
    std::string line;
    glm::vec2 last{0.f};
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        InputEvent e;
        bool empty = false;
        std::string why;
        if (!parseLine(line, e, empty, why)) {
            if (error) *error = fmt::format("input script line {}: {}", number, why);
            return nullptr;
        }
        if (empty) continue;
        // Events play in the order of their times; one earlier than the line before would be
        // played out of the order it is written in.
        if (!script->events_.empty() && e.at < script->events_.back().at) {
            if (error)
                *error = fmt::format(
                    "input script line {}: time {} comes before {}, the time of "
                    "the event before it",
                    number, words0(line), script->events_.back().at);
            return nullptr;
        }
        if (e.kind == InputEvent::Kind::Up) e.pos = last;
        if (e.kind == InputEvent::Kind::Down || e.kind == InputEvent::Kind::Move) last = e.pos;
        script->events_.push_back(std::move(e));
    }
    return script;
}

std::unique_ptr<ScriptInput> ScriptInput::fromFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // Opening a directory succeeds and reads as empty: it would run with no input at all.
        if (error) *error = fmt::format("input script {} is a directory", path);
        return nullptr;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = fmt::format("cannot read input script {}", path);
        return nullptr;
    }
    std::ostringstream text;
    text << f.rdbuf();
    if (f.bad()) {
        if (error) *error = fmt::format("cannot read input script {}", path);
        return nullptr;
    }
    std::string why;
    auto script = fromText(text.str(), &why);
    if (!script && error) *error = fmt::format("{}: {}", path, why);
    return script;
}

void ScriptInput::poll(double now, std::vector<InputEvent>& out) {
    // The small slack keeps an event written at 0.5 due on the frame whose clock sums to 0.49999.
    while (next_ < events_.size() && now + 1e-6 >= events_[next_].at)
        out.push_back(events_[next_++]);
}

bool Input::keyDown(const std::string& name) const {
    return std::find(keys_.begin(), keys_.end(), name) != keys_.end();
}

bool Input::keyHeld(const std::string& name) const {
    return std::find(heldKeys_.begin(), heldKeys_.end(), name) != heldKeys_.end() ||
           std::find(tapped_.begin(), tapped_.end(), name) != tapped_.end();
}

void Input::release() {
    glm::vec2 at = pos_;
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->kind != InputEvent::Kind::Key && it->kind != InputEvent::Kind::Up) {
            at = it->pos;
            break;
        }
    queue_.push_back({0, InputEvent::Kind::Up, at, {}});
}

void Input::beginFrame(const Time& t) {
    down_ = up_ = false;
    keys_.clear();
    tapped_.clear();
    // Events held back last frame come first, then the source's, then those from code.
    // due_ keeps its room from frame to frame, so a frame's events allocate nothing once warm.
    std::vector<InputEvent>& due = due_;
    due.clear();
    due.insert(due.end(), std::make_move_iterator(carried_.begin()),
               std::make_move_iterator(carried_.end()));
    carried_.clear();
    if (source_) source_->poll(t.unscaledTime, due);
    due.insert(due.end(), std::make_move_iterator(queue_.begin()),
               std::make_move_iterator(queue_.end()));
    queue_.clear();
    for (std::size_t i = 0; i < due.size(); ++i) {
        // The first event always applies, so held-back events drain one step per frame at least.
        const bool waits = up_ || (due[i].kind == InputEvent::Kind::Up && down_ && held_);
        if (waits) {
            carried_.assign(std::make_move_iterator(due.begin() + static_cast<std::ptrdiff_t>(i)),
                            std::make_move_iterator(due.end()));
            break;
        }
        apply(due[i]);
    }
}

void Input::apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Down:
            pos_ = e.pos;
            if (!held_) down_ = held_ = true;  // a second press while held only moves
            break;
        case InputEvent::Kind::Move:
            pos_ = e.pos;
            break;
        case InputEvent::Kind::Up:
            if (!held_) break;
            pos_ = e.pos;
            held_ = false;
            up_ = true;
            break;
        case InputEvent::Kind::Key:
            keys_.push_back(e.key);
            tapped_.push_back(e.key);
            break;
        case InputEvent::Kind::KeyPress:
            if (std::find(heldKeys_.begin(), heldKeys_.end(), e.key) != heldKeys_.end()) break;
            keys_.push_back(e.key);
            heldKeys_.push_back(e.key);
            break;
        case InputEvent::Kind::KeyRelease:
            heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), e.key),
                            heldKeys_.end());
            break;
    }
}

}  // namespace engine
