#pragma once
// A player for headless runs: taps the pages' buttons, steers toward piles of the hero's
// currency and increasing gates and away from obstacles, aims at the shooting finishes, and plays
// on through the reloads. With the demo on it prints a line per level and stops after the main
// levels. Told to seek a loss, it takes the lane that leaves the least (a losing line for tests).
// It lives across scene loads; it finds the level's track objects once per level and reads only
// those each frame.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/physics/Physics.h"
#include "game/track/trackPiece.h"

class hero;

namespace engine {
class World;
struct RunOptions;
}  // namespace engine

// How well a simulated player plays. The defaults are the bot's own best play; a profile makes
// it react late, sway, misjudge gates and miss that a pile is of another currency.
struct botSkill {
    float reactionDelay = 0.f;  // seconds between seeing a lane and steering for it
    float steerNoise = 0.f;     // sway of the steering, in track units (its standard deviation)
    float gatePick = 1.f;       // chance of judging a pair of gates right
    float pileNotice = 1.f;     // chance of noticing in time that a pile is another currency
    bool perfect() const {
        return reactionDelay <= 0.f && steerNoise <= 0.f && gatePick >= 1.f && pileNotice >= 1.f;
    }
};

class bot : public engine::Component {
    ENGINE_COMPONENT(bot)
public:
    // After every game component: it reads this frame's scene; its input counts next frame.
    static constexpr int kExecutionOrder = 10000;

    bool demo = false;
    int demoLevels = 0;      // levels the demo plays before it stops; 0: every main level
    bool forceLane = false;  // steer to forcedX whatever lies ahead (scripted runs)
    bool seekLoss = false;   // steer for the lane that leaves the least
    float forcedX = 0.f;
    float lookAhead = 20.f;  // track distance the steering weighs

    // Run-time state.
    int levelsPlayed = 0;
    std::vector<std::string> reports;  // one line per level the demo finished
    double finishLineTime = -1.0;      // game time at which this level's finish began
    double finaleSeconds = -1.0;       // from the finish line to the level's end, once it ended
    float targetX = 0.f;

    void update() override;

    // Plays as the given player from now on; the seed decides its sway and its misjudgements,
    // so the same seed plays the same way.
    void SetSkill(const botSkill& skill, std::uint64_t seed);
    const botSkill& skill() const { return skill_; }

    // The x the hero should aim at: the lane whose objects within lookAhead leave it the most.
    float ChooseLane(const hero& h);

    template <class R>
    static void reflect(R& r) {
        r.field("demo", &bot::demo)
            .field("demoLevels", &bot::demoLevels)
            .field("forceLane", &bot::forceLane)
            .field("seekLoss", &bot::seekLoss)
            .field("forcedX", &bot::forcedX)
            .field("lookAhead", &bot::lookAhead)
            .field("levelsPlayed", &bot::levelsPlayed)
            .field("targetX", &bot::targetX);
    }

private:
    struct Thing {
        using Kind = trackPiece::Bot;  // what each track type is to the bot: its registration
        Kind kind;
        float xMin, xMax, zMin, zMax;
        const engine::Component* c;
        bool operator==(const Thing&) const = default;
    };
    // A track object of the current level and the trigger volumes it may react with: its own,
    // or for a gate the first one in its children that is active at the time.
    struct TrackObject {
        Thing::Kind kind;
        engine::Handle<engine::Component> c;
        std::size_t firstVolume = 0;  // its volumes in volumes_
        std::size_t volumeCount = 0;
        std::size_t found = 0;  // order of the walk, which breaks ties between kinds
    };
    void Reset();
    void OnPages();
    void OnPlay();
    void Steer(hero& h);
    void Aim();
    float PrizeMiss() const;
    void TapObject(const engine::Object* page);
    void Press(glm::vec2 p);
    void Release();
    void Collect(const engine::Object& level);
    void Gather(const engine::Object& level, float heroZ);
    float LaneScore(const hero& h, float x) const;
    // The simulated player's view: a late and swaying aim, and the objects it misjudges.
    float PlayerAim(float target);
    bool Misjudges(const Thing& t, float chanceRight) const;
    float Gaussian();
    void NoteLevelEnd(bool won);
    std::string levelName() const;

    std::vector<TrackObject> track_;
    std::vector<engine::Handle<engine::BoxCollider>>
        volumes_;         // of every track object, kept between levels
    engine::Id trackOf_;  // the level object track_ was collected from
    std::size_t trackChildren_ = 0;
    std::vector<Thing> things_;
    std::vector<Thing> gathered_;  // this frame's things in the track's order, before sorting
    std::vector<Thing>
        lastGathered_;  // and the last frame's: when they are the same, so is the sort
    int loadSeen_ = -1;
    float pageTimer_ = 0.f;
    float aimTimer_ = 0.f;
    float aimX_ = 0.f;  // where the drag onto a prize has got to
    bool holding_ = false;
    bool tapped_ = false;
    bool reported_ = false;
    int levelNumber_ = 0;
    int stackAtFinish_ = -1;
    int itemsOpenAtStart_ = 0;
    int moneyAtStart_ = 0;
    // A simulated player (SetSkill): the aims of the last frames, for its reaction delay.
    struct PastAim {
        double time;
        float x;
    };
    botSkill skill_;
    bool skilled_ = false;
    std::uint64_t skillSeed_ = 0;
    std::uint64_t noiseState_ = 0;
    float sway_ = 0.f;
    std::array<PastAim, 256> pastAims_{};
    std::size_t pastNext_ = 0;
    std::size_t pastCount_ = 0;
};

namespace game {
// Whether the hero has reached the level's finish: past the finish line or in a finish's state.
bool reachedFinish(const hero& h);

// `--bot` and `--demo`: a bot kept across scene loads; the demo plays in a fresh data directory
// unless one is given.
void startBot(engine::World& world, const engine::RunOptions& options);
}  // namespace game
