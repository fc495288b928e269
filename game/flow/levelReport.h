#pragma once
// A designer's report of one level played by the bot (`--bot --report`): the stack over the
// distance run (a sample every few units, its least, its most and at the finish line), the time to
// the finish line and of the finale, what the finale bought, and what the frames cost. Printed
// when the level ends; then the run stops.
#include <chrono>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace engine {
class World;
}  // namespace engine

class levelReport : public engine::Component {
    ENGINE_COMPONENT(levelReport)
public:
    // After the bot: it reads the frame the bot has steered.
    static constexpr int kExecutionOrder = 10001;

    float sampleEvery = 20.f;  // track distance between two stack samples

    // Run-time state.
    struct Sample {
        float z;
        int stack;
    };
    std::vector<Sample> samples;
    int minStack = -1;
    int maxStack = -1;
    int stackAtFinish = -1;
    int stackAfterFinale = -1;
    double startTime = -1.0;
    double finishTime = -1.0;
    double endTime = -1.0;
    std::string finale;  // what the finale bought
    bool done = false;

    void update() override;

    // The report's text, from what was seen so far.
    std::string Text() const;

    template <class R>
    static void reflect(R& r) {
        r.field("sampleEvery", &levelReport::sampleEvery)
            .field("minStack", &levelReport::minStack)
            .field("maxStack", &levelReport::maxStack)
            .field("stackAtFinish", &levelReport::stackAtFinish);
    }

private:
    std::string Bought() const;
    void NoteFrameCost();

    int loadSeen_ = -1;
    int itemsOpenAtStart_ = 0;
    int moneyAtStart_ = 0;
    float nextSample_ = 0.f;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool timing_ = false;
    double frameSum_ = 0.0;
    double frameMax_ = 0.0;
    int frames_ = 0;
    int maxBanknotes_ = 0;
};

namespace game {
// What this level's finale earned, beginning with what it did: "bought stand 5 BALL (40), ...",
// "built FOUNDATION, ...", "climbed 120 rungs, 48 high"; "bought nothing" when it earned nothing.
// The counts at the level's start tell what is new.
std::string finaleBought(int itemsOpenAtStart, int moneyAtStart);

// `--report`: the report component, kept across scene loads like the bot.
void startReport(engine::World& world);
}  // namespace game
