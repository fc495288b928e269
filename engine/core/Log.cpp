#include "engine/core/Log.h"

#include <cstdio>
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

void Log::write(LogLevel level, const std::string& message) {
    auto& s = state();
    std::string line = fmt::format("{} {:.3f} {}", letter(level), s.clock, message);
    if (s.echo && level >= s.echoLevel) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    if (s.capturing) s.lines.push_back(std::move(line));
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
