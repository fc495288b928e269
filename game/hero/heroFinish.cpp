// The hero's side of the shop finish: the walk from stand to stand and the spending.
#include "game/hero/hero.h"

// Placeholder bodies until the shop finish is built.
void hero::SpendMoneyOnFinish(int) {}
void hero::DelayCheckForStopFinish() {}
void hero::EnterFinishMove() {}
void hero::FinishStep() {}
void hero::FinishMoveStep() {}
