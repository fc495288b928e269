#pragma once
// The lab's report as one HTML page drawn from its figures (labFigures): the difficulty curve
// over the level order, then a card per level with the win rate by skill band, where players
// lose along the track and to what, the stack at the finish line, the finale and the time to
// play. The plots are inline SVG, so the page needs nothing else to be read.
#include <nlohmann/json.hpp>
#include <string>

namespace game {

std::string labPage(const nlohmann::ordered_json& figures, const std::string& subtitle);

}  // namespace game
