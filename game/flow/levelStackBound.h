#pragma once
// The tallest stack a level can give the hero, read from what the level places: every pile taken
// whole, at each row of gates the one that adds most, and the finish gates' best multiplier. The
// hero's pools are made to this size when the level loads, so nothing is made while it is played.
namespace engine {
class Node;
}

namespace game {

// From a stack of `start` banknotes, over the level spawned under `level`.
int largestStack(const engine::Node& level, int start);

}  // namespace game
