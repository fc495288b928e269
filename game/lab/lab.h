#pragma once
// The designer's lab: `stackrun --lab N` has simulated players of every skill band play every
// main and pool level N times each on all cores, keeps each player's events as its device
// would have written them (DIR/events/<band>-<player>/analytics.jsonl), and builds the report
// from those files: DIR/index.html and DIR/figures.json. `--lab-events PATH` builds the same
// report from events already written (files, a directory of them, the collector's database).
namespace engine {
struct RunOptions;
}  // namespace engine

namespace game {

// Whether the options ask for the lab.
bool wantsLab(const engine::RunOptions& options);
// The whole lab run; the exit status (0 done, 1 content or event errors, 2 a bad level name).
int runLab(const engine::RunOptions& options);

}  // namespace game
