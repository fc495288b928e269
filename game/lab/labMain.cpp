/*
 * Runs the lab for the command line and returns the process's exit code. It gets events either
 * from a path the options name or by playing simulated levels on workers and writing one event
 * file per player. Both ways then meet: the events are read into streams, labFigures turns them
 * into figures, and these are written as figures.json and index.html. While it runs, the lab's
 * content is the current one and the log's echo is off, and both are put back on every return.
 */
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "engine/app/EngineTypes.h"
#include "engine/app/Options.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"
#include "game/lab/lab.h"
#include "game/lab/labEvents.h"
#include "game/lab/labFigures.h"
#include "game/lab/labPage.h"
#include "game/lab/labPlays.h"
#include "game/lab/labWorkers.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Written beside and moved into place, so a reader never sees half a file.
bool writeWhole(const fs::path& file, const std::string& text) {
    // The temporary file sits in the same folder as its target, so the rename stays within one
    // file system.
    const fs::path tmp = file.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open or write leaves the stream in a failed state, so this one check catches
        // both, and the old file stays as it was.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

// A bar on stderr, redrawn in place on a terminal, a line every tenth elsewhere.
class progressBar {
public:
    // Descriptor 2 is stderr, the stream the bar is written to.
    explicit progressBar(std::size_t all) : all_(all), tty_(::isatty(2) != 0) {}
    void show(std::size_t done) {
        const auto now = std::chrono::steady_clock::now();
        // Integer division gives the tenth reached: 37 of 120 plays is 3. The max keeps an empty
        // run from dividing by zero.
        const int tenth = static_cast<int>(done * 10 / std::max<std::size_t>(all_, 1));
        if (tty_) {
            // At most ten redraws a second, but the last one is never held back, so the bar ends
            // full.
            if (done != all_ && now - last_ < std::chrono::milliseconds(100)) return;
        } else if (tenth == lastTenth_ && done != all_) {
            return;
        }
        last_ = now;
        lastTenth_ = tenth;
        const int width = 30;
        const int filled = static_cast<int>(done * width / std::max<std::size_t>(all_, 1));
        // On a terminal each draw returns to the line's start and only the final one ends the
        // line. Elsewhere every draw is a line of its own.
        std::fprintf(stderr, "%slab [%s%s] %zu/%zu plays%s", tty_ ? "\r" : "",
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), done, all_,
                     tty_ && done != all_ ? "" : "\n");
        std::fflush(stderr);
    }

private:
    std::size_t all_;
    bool tty_;
    // Below any real tenth, so the first call prints even at 0.
    int lastTenth_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

// Prints the reason and hands the code back, so a caller can report and return in one statement.
int fail(const std::string& why, int code) {
    std::cerr << "stackrun: " << why << "\n";
    return code;
}

// A band's name as a folder name: letters, digits, '-' and '_' only, so no authored name can
// lead out of the report's folder.
std::string bandFolder(const labSO& lab, int band) {
    // An index outside the lab's bands gives an empty name, which becomes "band" and the number,
    // such as "band7".
    std::string name = band >= 0 && band < static_cast<int>(lab.bands.size())
                           ? lab.bands[static_cast<std::size_t>(band)].name
                           : std::string();
    // The cast matters: isalnum is undefined for negative char values, which bytes of UTF-8 names
    // can be. "mid/low" becomes "mid_low".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return name.empty() ? "band" + std::to_string(band) : name;
}

}  // namespace

// Either option is enough. When both are set, runLab reads the given events and plays nothing.
bool wantsLab(const engine::RunOptions& options) {
    return options.lab > 0 || !options.labEvents.empty();
}

// Returns 0 on success, 2 for a level name in --lab-levels that is not in the progression, and 1
// for the other failures. Plays that fail are reported but do not change the code.
int runLab(const engine::RunOptions& options) {
    engine::registerEngineTypes();
    registerGameTypes();
    // The game's log stays out of the terminal, and the content is the lab's while it runs.
    engine::Log::setEcho(false);
    engine::Content content(options.contentDir);
    engine::Content* const previous = engine::Content::current();
    engine::Content::setCurrent(&content);
    // Declared after content, so it is destroyed first: the current pointer is moved back before
    // the lab's content goes away, also on the early returns below.
    struct Restore {
        engine::Content* previous;
        ~Restore() {
            clearForcedLevel();
            engine::Content::setCurrent(previous);
            engine::Log::setEcho(true);
        }
    } restore{previous};
    std::vector<std::string> errors;
    const auto lab = content.asset<labSO>("data/lab.json", &errors);
    if (!lab || !errors.empty()) {
        for (const std::string& e : errors) std::cerr << "stackrun: " << e << "\n";
        return fail("the lab's settings (data/lab.json) do not load", 1);
    }
    // Bands are needed only to simulate. Given events can be read without them.
    if (options.lab > 0 && lab->bands.empty())
        return fail("data/lab.json: labSO: field 'bands': no skill band to play", 1);
    std::vector<labLevel> levels = progressionLevels(content, &errors);
    if (!errors.empty()) {
        for (const std::string& e : errors) std::cerr << "stackrun: " << e << "\n";
        return fail("the level list (data/progression.json) does not load", 1);
    }
    if (!options.labLevels.empty()) {
        // The order given in the option replaces the progression's order, for the plays as well as
        // for the report.
        std::vector<labLevel> chosen;
        for (const std::string& name : options.labLevels) {
            const auto it = std::find_if(levels.begin(), levels.end(),
                                         [&name](const labLevel& l) { return l.name == name; });
            if (it == levels.end())
                return fail("--lab-levels: '" + name + "' is no main or pool level", 2);
            chosen.push_back(*it);
        }
        levels = chosen;
    }
    const fs::path out =
        options.labOut.empty() ? fs::path("build") / "lab" : fs::path(options.labOut);
    std::error_code ec;
    fs::create_directories(out, ec);
    // Checks the result rather than the return of create_directories, which is false when the
    // folder is already there.
    if (!fs::is_directory(out, ec)) return fail("cannot make " + out.string(), 1);

    Json head = Json::object();
    std::string subtitle;
    std::vector<labStream> streams;
    std::string error;
    if (!options.labEvents.empty()) {
        if (!readLabEvents(options.labEvents, streams, error)) return fail(error, 1);
        head["events"] = options.labEvents;
        subtitle = "events of " + options.labEvents;
    } else {
        // The events of an earlier run are replaced, but only in a folder the lab made itself.
        const fs::path events = out / "events";
        const fs::path mark = events / ".stackrun-lab";
        // Tested before any play starts, so a refusal costs no playing time.
        if (fs::exists(events, ec) && !fs::exists(mark, ec))
            return fail(events.string() + " was not written by the lab: choose another --lab-out",
                        1);
        std::vector<std::string> names;
        for (const labLevel& l : levels) names.push_back(l.name);
        // A play names its level by index into this list, so the workers are given the same names
        // in the same order.
        const std::vector<labPlay> plays = labPlays(names, *lab, options.lab, options.seed);
        const int jobs = options.jobs > 0 ? options.jobs : coreCount();
        progressBar bar(plays.size());
        // Started before the workers are built, so the time reported includes setting them up.
        const auto t0 = std::chrono::steady_clock::now();
        labWorkers workers(content, names, *lab);
        const auto results =
            workers.run(plays, jobs, [&bar](std::size_t done, std::size_t) { bar.show(done); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Each player's device file: its plays in the order of the levels.
        fs::remove_all(events, ec);
        fs::create_directories(events, ec);
        if (!writeWhole(mark, "events of simulated players, remade by each stackrun --lab run\n"))
            return fail("cannot write " + mark.string(), 1);
        std::map<std::pair<int, int>, std::string> devices;
        int failed = 0;
        // Results are matched to plays by index. labPlays puts the level outermost, so appending
        // in this order gives each player the levels in order of play.
        for (std::size_t i = 0; i < plays.size(); ++i) {
            if (results[i].failed) ++failed;
            std::string& text = devices[{plays[i].band, plays[i].player}];
            for (const std::string& line : results[i].lines) text += line + "\n";
        }
        for (const auto& [who, text] : devices) {
            char name[32];
            // Player 7 of a band "novice" gets the folder "novice-007".
            std::snprintf(name, sizeof name, "-%03d", who.second);
            const fs::path dir = events / (bandFolder(*lab, who.first) + name);
            fs::create_directories(dir, ec);
            if (!writeWhole(dir / "analytics.jsonl", text))
                return fail("cannot write " + (dir / "analytics.jsonl").string(), 1);
        }
        if (failed > 0)
            std::cerr << "stackrun: lab: " << failed << " of " << plays.size()
                      << " plays failed (a worker died or a level did not load)\n";
        // 600 plays in 90 seconds are printed as 400 a minute; a time of zero prints 0 instead of
        // dividing.
        std::printf("LAB %zu plays of %zu levels on %d workers in %.1f s (%.0f plays a minute)\n",
                    plays.size(), levels.size(), jobs, seconds,
                    seconds > 0 ? static_cast<double>(plays.size()) * 60.0 / seconds : 0.0);
        // The files just written are read back, so simulated events take the same path as those
        // given with --lab-events.
        if (!readLabEvents(events.string(), streams, error)) return fail(error, 1);
        head["seed"] = options.seed;
        head["playersPerBand"] = options.lab;
        subtitle = std::to_string(options.lab) + " players per skill band and level, seed " +
                   std::to_string(options.seed);
    }
    int bad = 0;
    const Json figures = labFigures(streams, figureSettingsOf(*lab, levels), &bad);
    if (bad > 0) std::cerr << "stackrun: lab: " << bad << " event lines were not JSON, skipped\n";
    // The run's own fields go in first, and ordered_json keeps that order in the file.
    Json all = head;
    for (const auto& [key, value] : figures.items()) all[key] = value;
    if (!writeWhole(out / "figures.json", all.dump(1) + "\n") ||
        !writeWhole(out / "index.html", labPage(all, subtitle)))
        return fail("cannot write the report in " + out.string(), 1);
    std::printf("LAB REPORT %s\n", (out / "index.html").string().c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace game
