// The ladder climb: the stack is spent as rungs along the ladder path.
#include "game/hero/hero.h"

// Placeholder bodies until the ladder is built.
void hero::LadderStep() {}
void hero::SpendBanknotToLadder(glm::vec3, glm::quat) {}
