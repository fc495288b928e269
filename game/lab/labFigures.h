#pragma once
// The lab's figures, from events of the game's format (labEvents): per level the win rate by
// skill band, the stack at the finish line, the finale's length and what it took and bought,
// where players lose and to what, the time to play, and the difficulty curve's flags. A device
// that names no band ("lab_player") counts as the band "players", so events of real players
// make the same figures.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/data/labSO.h"
#include "game/lab/labEvents.h"
#include "game/lab/labPlays.h"

namespace game {

struct labFigureSettings {
    std::vector<labLevel> levels;        // the order of play; levels only in the events follow
    std::vector<std::string> bandOrder;  // bands in this order first, any others after
    float winRateFloor = 0.f;
    float easierBy = 1.f;
    float lossBin = 10.f;
};

// The figures as JSON (a "levels" list, one entry per level); badLines counts lines that were
// not JSON objects and were skipped.
nlohmann::ordered_json labFigures(const std::vector<labStream>& streams,
                                  const labFigureSettings& settings, int* badLines = nullptr);

// The settings of a lab.json.
labFigureSettings figureSettingsOf(const labSO& lab, std::vector<labLevel> levels);

}  // namespace game
