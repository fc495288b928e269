#pragma once
// Engine log: every diagnostic line of the game and the engine goes through here.
// Format: "<I|W|E> <seconds since start, three decimals> <message>".
#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    // Seconds reported in each line; the frame loop sets it to real time since start-up so that
    // headless runs with a fixed frame time give the same log byte for byte.
    static void setClock(double seconds);
    static double clock();

    static void write(LogLevel level, const std::string& message);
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

inline void logInfo(const std::string& m) {
    Log::write(LogLevel::Info, m);
}
inline void logWarning(const std::string& m) {
    Log::write(LogLevel::Warning, m);
}
inline void logError(const std::string& m) {
    Log::write(LogLevel::Error, m);
}

}  // namespace engine
