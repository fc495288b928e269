/*
 * Lists the plays of a lab run, giving each a seed and a bot skill, and reads the level order from
 * the progression. Seeds are hashed from what a play is, not from its place in the list, so adding
 * players or leaving out levels does not change the other plays.
 */
#include "game/lab/labPlays.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Paths.h"
#include "engine/data/Content.h"
#include "game/data/levelProgressionSO.h"

namespace game {
namespace {

// One SplitMix64 step; the unsigned overflow wraps by design.
std::uint64_t labMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// 64-bit FNV-1a, which gives the same value on every platform, as std::hash need not.
std::uint64_t nameHash(const std::string& s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const unsigned char c : s) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

}  // namespace

std::uint64_t labPlaySeed(std::uint64_t runSeed, const std::string& level, int band, int player) {
    std::uint64_t s = labMix(runSeed);
    s = labMix(s ^ nameHash(level));
    // Band 2 and player 5 make 0x200000005, so no two pairs collide before mixing.
    s = labMix(s ^ (static_cast<std::uint64_t>(band) << 32 | static_cast<std::uint32_t>(player)));
    return s;
}

botSkill drawSkill(const skillBandSerialize& band, std::uint64_t seed) {
    std::uint64_t state = labMix(seed);
    // Each call advances the state, so reordering the calls below changes every drawn skill. With
    // spread 0.2, u = 0.75 scales by 1.1.
    auto vary = [&state, &band](float v) {
        state = labMix(state);
        const double u = static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
        return v * (1.f + band.spread * static_cast<float>(2.0 * u - 1.0));
    };
    botSkill s;
    s.reactionDelay = std::max(0.f, vary(band.reactionDelay));
    s.steerNoise = std::max(0.f, vary(band.steerNoise));
    // A chance of getting something right: the spread works on the chance of getting it wrong.
    s.gatePick = std::clamp(1.f - vary(1.f - band.gatePick), 0.f, 1.f);
    // With 0.9 and spread 0.5, the result lies between 0.85 and 0.95.
    s.pileNotice = std::clamp(1.f - vary(1.f - band.pileNotice), 0.f, 1.f);
    return s;
}

std::vector<labPlay> labPlays(const std::vector<std::string>& levels, const labSO& lab,
                              int playersPerBand, std::uint64_t runSeed) {
    std::vector<labPlay> plays;
    // playersPerBand must not be negative: the cast would make it huge.
    plays.reserve(levels.size() * lab.bands.size() * static_cast<std::size_t>(playersPerBand));
    for (std::size_t l = 0; l < levels.size(); ++l)
        for (std::size_t b = 0; b < lab.bands.size(); ++b)
            for (int p = 0; p < playersPerBand; ++p) {
                labPlay play;
                play.level = l;
                play.band = static_cast<int>(b);
                play.player = p;
                play.seed = labPlaySeed(runSeed, levels[l], play.band, p);
                // A fixed text replaces the level's name, so a player keeps one skill on all
                // levels.
                play.skill = drawSkill(lab.bands[b], labPlaySeed(runSeed, "", play.band, p));
                plays.push_back(play);
            }
    return plays;
}

std::vector<labLevel> progressionLevels(engine::Content& content,
                                        std::vector<std::string>* errors) {
    std::vector<labLevel> out;
    const auto progression = content.asset<levelProgressionSO>("data/progression.json", errors);
    if (!progression) return out;
    for (const auto& l : progression->allLevelsMain)
        if (l) out.push_back({engine::fileStem(l.name(), ".json"), false});
    for (const auto& l : progression->levelsRandom)
        if (l) out.push_back({engine::fileStem(l.name(), ".json"), true});
    return out;
}

}  // namespace game
