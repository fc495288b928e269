#pragma once
// What one play of a level came to, sent to the event analytics as a player's device would: at
// a loss, "level_loss" with the track object that took the last banknotes, its kind and the
// track position; at the level's end, "level_result" with the level's name, the result, the
// time played, the stack at the finish line, and the finale's length and what it took and
// bought. The designer's lab builds its report from these. Kept across scene loads.
#include <string>

#include "engine/data/Reflect.h"

class hero;

namespace engine {
class World;
}  // namespace engine

class levelStats : public engine::Component {
    ENGINE_COMPONENT(levelStats)
public:
    // After the game's components (the bot and the report read the frame later still).
    static constexpr int kExecutionOrder = 9000;

    // Run-time state.
    bool reported = false;  // this level's result is out

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("reported", &levelStats::reported);
    }

private:
    void Report(const hero& h, bool won);

    int loadSeen_ = -1;
    double startTime_ = -1.0;
    double finishTime_ = -1.0;
    int stackAtFinish_ = -1;
    int itemsOpenAtStart_ = 0;
    int moneyAtStart_ = 0;
};

namespace game {
// The hero's banknotes, the ones stored in its containers too.
int wholeStack(const hero& h);
// The level being played: its asset's file name without ".json" ("?" when there is none).
std::string currentLevelName();
// The track object an object belongs to: its ancestor just below the level (itself when it
// is not in a level).
const engine::Object& trackObjectOf(const engine::Object& o);
// The kind of a trigger: the type of its first component that is not a volume or a body.
std::string triggerKind(const engine::Object& trigger);
// The level statistics of every run, kept across scene loads.
levelStats& startLevelStats(engine::World& world);
}  // namespace game
