// The hero's side of the branch choice.
#include "game/hero/hero.h"

// Placeholder bodies until the branch choice is built.
void hero::EnterChooseFinish() {}
void hero::FinChoose() {}
