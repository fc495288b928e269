#include "game/hero/heroHand.h"

#include "engine/scene/Object.h"

// Placeholder bodies; the hand's rounds and progress fill are built with the storage containers.
void heroHand::Init() {}

void heroHand::ActivateJewerlyRound(int _round) { curRound = _round; }

void heroHand::DeactivateTextObject() {
    if (textObj) textObj->setActive(false);
}
