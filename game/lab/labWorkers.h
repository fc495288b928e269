#pragma once
// Plays a lab run's plays headless in worker processes, as many at once as there are jobs.
// The workers are forked from one warmed-up process (its content read, every level built once)
// and each plays every jobs-th play, one after another. Each play is a world of its own on a
// device of its own (a fresh data directory: a new player's save), seeded from the play, with
// the identities of scene objects handed out as in a fresh process: the events of a play depend
// on its seed alone, not on which worker played it or what it played before. A play's device
// writes its analytics file as a phone would; the lines are gathered in the order of the plays.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/lab/labPlays.h"

namespace engine {
class Content;
}  // namespace engine

namespace game {

class labWorkers {
public:
    struct Result {
        std::vector<std::string> lines;  // the analytics lines of the play's device
        bool failed = false;             // the worker died or its level did not load
    };
    // Called after each play that ended, with the count of plays done (on the calling thread).
    using Progress = std::function<void(std::size_t done, std::size_t all)>;

    labWorkers(engine::Content& content, std::vector<std::string> levels, const labSO& lab);

    // Every play, on `jobs` workers at once; results in the order of the plays.
    std::vector<Result> run(const std::vector<labPlay>& plays, int jobs,
                            const Progress& progress = {});

    // Reads and builds what the plays need (run() does it first when it has not been done).
    void WarmUp();

    // One play in this process: what its device wrote. Exposed for tests.
    Result playHere(const labPlay& play, const std::string& dataDir) const;

private:
    bool warm_ = false;

    engine::Content& content_;
    std::vector<std::string> levels_;
    std::vector<std::string> bandNames_;
    int fps_;
    double maxSeconds_;
};

// The number of cores this machine offers (at least one).
int coreCount();

}  // namespace game
