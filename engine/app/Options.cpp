#include "engine/app/Options.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "engine/platform/AnalyticsSender.h"

namespace engine {
namespace {

bool parseInteger(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseUnsigned(const std::string& text, std::uint64_t& out) {
    // strtoull quietly wraps "-1" around, so only digits are let through.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0) return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.0) return false;
    out = v;
    return true;
}

bool parseScreen(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInteger(text.substr(0, x), 1, 100000, a) ||
        !parseInteger(text.substr(x + 1), 1, 100000, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

struct Flag {
    const char* name;
    bool takesValue;
    // Returns false when the value is bad.
    std::function<bool(RunOptions&, const std::string&)> apply;
    const char* valueHelp;
};

const std::vector<Flag>& flags() {
    static const std::vector<Flag> table = {
        {"--headless", false, [](RunOptions& o, const std::string&) { return o.headless = true; },
         ""},
        {"--content", true,
         [](RunOptions& o, const std::string& v) {
             o.contentDir = v;
             return !v.empty();
         },
         "a directory"},
        {"--data-dir", true,
         [](RunOptions& o, const std::string& v) {
             o.dataDir = v;
             return !v.empty();
         },
         "a directory"},
        {"--fps", true,
         [](RunOptions& o, const std::string& v) {
             long long n = 0;
             if (!parseInteger(v, 1, 10000, n)) return false;
             o.fps = static_cast<int>(n);
             return true;
         },
         "a whole number from 1 to 10000"},
        {"--seconds", true,
         [](RunOptions& o, const std::string& v) { return parseSeconds(v, o.seconds); },
         "a number of seconds, 0 or more"},
        {"--input", true,
         [](RunOptions& o, const std::string& v) {
             o.inputFile = v;
             return !v.empty();
         },
         "a file"},
        {"--screen", true,
         [](RunOptions& o, const std::string& v) {
             return parseScreen(v, o.screenWidth, o.screenHeight);
         },
         "WIDTHxHEIGHT in pixels, e.g. 1080x1920"},
        {"--seed", true,
         [](RunOptions& o, const std::string& v) { return parseUnsigned(v, o.seed); },
         "a whole number, 0 or more"},
        {"--log", true,
         [](RunOptions& o, const std::string& v) {
             o.logFile = v;
             return !v.empty();
         },
         "a file"},
        {"--validate", false, [](RunOptions& o, const std::string&) { return o.validate = true; },
         ""},
        {"--dump-scene", true,
         [](RunOptions& o, const std::string& v) {
             o.dumpSceneFile = v;
             return !v.empty();
         },
         "a file"},
        {"--screenshot", true,
         [](RunOptions& o, const std::string& v) {
             o.screenshotFile = v;
             return !v.empty();
         },
         "a PNG file"},
        {"--audio-out", true,
         [](RunOptions& o, const std::string& v) {
             o.audioOutFile = v;
             return !v.empty();
         },
         "a WAV file"},
        {"--analytics-url", true,
         [](RunOptions& o, const std::string& v) {
             o.analyticsUrl = v;
             return AnalyticsSender::validUrl(v);
         },
         "an http:// or https:// address"},
        {"--at", true,
         [](RunOptions& o, const std::string& v) { return parseSeconds(v, o.screenshotAt); },
         "a number of seconds, 0 or more"},
        {"--profile", false, [](RunOptions& o, const std::string&) { return o.profile = true; },
         ""},
        {"--level", true,
         [](RunOptions& o, const std::string& v) {
             o.level = v;
             return !v.empty();
         },
         "a level name"},
        {"--bot", false, [](RunOptions& o, const std::string&) { return o.bot = true; }, ""},
        {"--demo", false, [](RunOptions& o, const std::string&) { return o.demo = true; }, ""},
        {"--report", false, [](RunOptions& o, const std::string&) { return o.report = true; }, ""},
        {"--lab", true,
         [](RunOptions& o, const std::string& v) {
             long long n = 0;
             if (!parseInteger(v, 1, 100000, n)) return false;
             o.lab = static_cast<int>(n);
             return true;
         },
         "a whole number from 1 to 100000"},
        {"--lab-out", true,
         [](RunOptions& o, const std::string& v) {
             o.labOut = v;
             return !v.empty();
         },
         "a directory"},
        {"--lab-events", true,
         [](RunOptions& o, const std::string& v) {
             o.labEvents = v;
             return !v.empty();
         },
         "an event file, a directory or a database"},
        {"--lab-levels", true,
         [](RunOptions& o, const std::string& v) {
             o.labLevels.clear();
             std::size_t from = 0;
             while (from <= v.size()) {
                 const std::size_t comma = std::min(v.find(',', from), v.size());
                 if (comma == from) return false;
                 o.labLevels.push_back(v.substr(from, comma - from));
                 from = comma + 1;
             }
             return true;
         },
         "level names separated by commas"},
        {"--jobs", true,
         [](RunOptions& o, const std::string& v) {
             long long n = 0;
             if (!parseInteger(v, 1, 1024, n)) return false;
             o.jobs = static_cast<int>(n);
             return true;
         },
         "a whole number from 1 to 1024"},
        {"--help", false, [](RunOptions& o, const std::string&) { return o.help = true; }, ""},
        {"--version", false, [](RunOptions& o, const std::string&) { return o.version = true; },
         ""},
    };
    return table;
}

const Flag* findFlag(const std::string& name) {
    for (const auto& f : flags())
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, RunOptions defaults) {
    ParsedOptions r{std::move(defaults), {}};
    bool secondsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        secondsGiven = secondsGiven || name == "--seconds";
        const Flag* f = name == "-h" ? findFlag("--help") : findFlag(name);
        if (!f) {
            r.error = fmt::format("unknown option '{}'", args[i]);
            return r;
        }
        if (!f->takesValue && inlineValue) {
            r.error = fmt::format("option {} takes no value", name);
            return r;
        }
        if (f->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = fmt::format("option {} needs a value ({})", name, f->valueHelp);
                return r;
            }
            value = args[++i];
        }
        if (!f->apply(r.options, value)) {
            r.error = fmt::format("bad value '{}' for {}: expected {}", value, name, f->valueHelp);
            return r;
        }
    }
    // A demo or a report stops by itself once it is done; an hour of game time is room for it.
    if ((r.options.demo || r.options.report) && !secondsGiven)
        r.options.seconds = kSelfEndingSeconds;
    return r;
}

ParsedOptions parseOptions(int argc, const char* const* argv, RunOptions defaults) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args, std::move(defaults));
}

std::string usageText() {
    return R"(Usage: stackrun [options]

Without --headless the game opens a window when this build has one and a display is found;
otherwise it runs headless.

Engine options:
  --headless          run the frame loop with a fixed frame time and no window
  --content DIR       authored content directory (default: the source tree's content/)
  --data-dir DIR      directory of the save file (default: $XDG_DATA_HOME/stackrun)
  --fps N             frames per second of game time; frame time is 1/N (default 60)
  --seconds S         game time of a headless run (default 10)
  --input FILE        scripted input: "<seconds> down|move <x> <y>", "<seconds> up",
                      "<seconds> key <NAME>"
  --screen WxH        screen size in pixels (default 1080x1920)
  --seed N            random seed (default 1)
  --log FILE          also write the log to FILE
  --validate          load every content file, print every error, exit 1 if there are any
  --dump-scene FILE   write the scene as JSON after the run
  --screenshot FILE   render the frame at --at to a PNG (no display needed; the run lasts
                      at least until then)
  --at S              game time of the --screenshot frame (default 0: the first frame)
  --audio-out FILE    mix the run's sound into a WAV file (16-bit stereo, 44100 Hz); the same
                      run gives the same file
  --analytics-url URL also send the analytics events to URL (HTTP POST, gzip JSON lines),
                      in place of content/data/analytics.json's address; see docs/analytics.md
  --profile           headless: print at the end, for each phase of the frame, the median, 99th
                      percentile and worst microseconds, and the allocations per frame
  --version           what this build has ("window: yes" or "window: no")
  --help              this text

Game options:
  --level NAME        start at the named level
  --bot               the game's automatic player plays
  --demo              a self-playing demonstration run of every main level
  --report            with --bot: play one level, print the designer's report of it, stop
                      (a demo or a report runs until it is done, unless --seconds is given)

The designer's lab (native builds):
  --lab N             simulated players of every skill band play every main and pool level N
                      times each, on all cores; writes a report (index.html, figures.json)
  --lab-out DIR       the report's directory (default: build/lab)
  --lab-events PATH   no play: the report of events already written (an analytics file, a
                      directory of them, or the collector's SQLite database)
  --lab-levels A,B    only the named levels
  --jobs N            worker processes for --lab (default: one per core); the report is the
                      same for any number

Exit status: 0 done, 1 content errors or a failed run, 2 bad command line.
)";
}

}  // namespace engine
