#pragma once
// Engine log: every diagnostic line of the game and the engine goes through here.
// Format: "<I|W|E> <seconds since start, three decimals> <message>".
#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    // Seconds reported in each line; the frame loop sets it to real time since start-up so that
    // headless runs with a fixed frame time give the same log byte for byte.
    static void setClock(double seconds);
    static double clock();

    static void write(LogLevel level, std::string_view message);
    // An empty buffer for formatting one message (the log* calls with arguments use it).
    static fmt::memory_buffer& message();
    static bool setFile(const std::string& path);  // empty closes; false when it cannot be opened
    static void setEcho(bool toStderr);
    // Lines below this level stay out of the terminal (they still reach the file and captures).
    static void setEchoLevel(LogLevel lowest);

    // Tests capture the lines (formatted, without the trailing newline).
    static void startCapture();
    static std::vector<std::string> stopCapture();
    static const std::vector<std::string>& captured();
    static bool contains(const std::string& fragment);
};

inline void logInfo(std::string_view m) {
    Log::write(LogLevel::Info, m);
}
inline void logWarning(std::string_view m) {
    Log::write(LogLevel::Warning, m);
}
inline void logError(std::string_view m) {
    Log::write(LogLevel::Error, m);
}

// logInfo("CUT {} OF {}", a, b): formatted into a buffer kept between lines, so that a line
// logged in a frame allocates nothing.
template <class... A>
void logFormatted(LogLevel level, fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer& m = Log::message();
    fmt::format_to(std::back_inserter(m), f, std::forward<A>(a)...);
    Log::write(level, std::string_view(m.data(), m.size()));
}
template <class A0, class... A>
void logInfo(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
    logFormatted<A0, A...>(LogLevel::Info, f, std::forward<A0>(a0), std::forward<A>(a)...);
}
template <class A0, class... A>
void logWarning(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
    logFormatted<A0, A...>(LogLevel::Warning, f, std::forward<A0>(a0), std::forward<A>(a)...);
}
template <class A0, class... A>
void logError(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
    logFormatted<A0, A...>(LogLevel::Error, f, std::forward<A0>(a0), std::forward<A>(a)...);
}

}  // namespace engine
