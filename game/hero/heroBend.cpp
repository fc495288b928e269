// Stack bending, gate mode and the fly zone.
#include "game/hero/hero.h"

// Placeholder bodies until bending and the fly zone are built.
void hero::GetInGate() { inGates = true; }
void hero::BendUpdate() {}
void hero::EnterFlyZone() {}
void hero::FinEnterFZ() { inFly = true; }
void hero::BendFlyUpdate() {}
void hero::PreviousFlyPointsCalculate() {}
