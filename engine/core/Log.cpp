#include "engine/core/Log.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace engine {
namespace {
struct LogState {
    double clock = 0.0;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    bool capturing = false;
    std::vector<std::string> lines;
    fmt::memory_buffer line;
    fmt::memory_buffer message;
};
LogState& state() {
    static LogState s;
    return s;
}
char letter(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warning:
            return 'W';
        case LogLevel::Error:
            return 'E';
    }
    return 'I';
}
}  // namespace

void Log::setClock(double seconds) {
    state().clock = seconds;
}
double Log::clock() {
    return state().clock;
}

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    // The line is built in a buffer kept from line to line, so logging allocates nothing.
    fmt::memory_buffer& line = s.line;
    line.clear();
    fmt::format_to(std::back_inserter(line), "{} {:.3f} {}\n", letter(level), s.clock, message);
    if (s.echo && level >= s.echoLevel) std::fwrite(line.data(), 1, line.size(), stderr);
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fflush(s.file);
    }
    if (s.capturing) s.lines.emplace_back(line.data(), line.size() - 1);
}

fmt::memory_buffer& Log::message() {
    fmt::memory_buffer& m = state().message;
    m.clear();
    return m;
}

bool Log::setFile(const std::string& path) {
    auto& s = state();
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    return path.empty() || s.file;
}

void Log::setEcho(bool toStderr) {
    state().echo = toStderr;
}
void Log::setEchoLevel(LogLevel lowest) {
    state().echoLevel = lowest;
}

void Log::startCapture() {
    state().capturing = true;
    state().lines.clear();
}
std::vector<std::string> Log::stopCapture() {
    state().capturing = false;
    return std::move(state().lines);
}
const std::vector<std::string>& Log::captured() {
    return state().lines;
}
bool Log::contains(const std::string& fragment) {
    for (auto& l : state().lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
