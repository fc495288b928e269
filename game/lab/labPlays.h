#pragma once
// The plays of a lab run: every level, every skill band, N players each. A play's seed comes
// from the run's seed, the level, the band and the player, so a play is the same whichever
// worker plays it and whenever.
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/labSO.h"
#include "game/flow/bot.h"

namespace engine {
class Content;
}  // namespace engine

namespace game {

struct labPlay {
    std::size_t level = 0;  // into the run's level list
    int band = 0;           // into labSO::bands
    int player = 0;         // of the band, from 0
    std::uint64_t seed = 0;
    botSkill skill;
};

// The seed of one play.
std::uint64_t labPlaySeed(std::uint64_t runSeed, const std::string& level, int band, int player);
// A player of the band: each value within ± spread of the band's, drawn from the seed.
botSkill drawSkill(const skillBandSerialize& band, std::uint64_t seed);
// Every play, level by level, band by band, player by player. A player keeps its skill across
// levels (drawn from the run's seed, the band and the player).
std::vector<labPlay> labPlays(const std::vector<std::string>& levels, const labSO& lab,
                              int playersPerBand, std::uint64_t runSeed);

// The levels a lab run plays: the main levels in their order, then the pool's.
struct labLevel {
    std::string name;
    bool pool = false;
};
std::vector<labLevel> progressionLevels(engine::Content& content, std::vector<std::string>* errors);

}  // namespace game
