#pragma once
// The game's seeded generator. An integer range excludes its upper bound, a float range
// includes both ends; the draws are platform independent so a seed replays the same game.
#include <cstdint>

namespace engine {

class Random {
public:
    static void seed(std::uint64_t s);
    static int range(int minInclusive, int maxExclusive);
    static float range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
private:
    static std::uint64_t next();
};

}  // namespace engine
