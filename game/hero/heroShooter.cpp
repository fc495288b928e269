// The hero's side of the shooting range and the shooting finish: walking to the gun and loading it.
#include "game/hero/hero.h"

// Placeholder bodies until the shooting finishes are built.
void hero::MoveToLoadMoneyWeapon() {}
void hero::FinHandMove() {}
void hero::LoadMoneyWeapon() {}
void hero::MoveToLoadMoneyWeaponNew() {}
void hero::LoadMoneyWeaponNew() {}
void hero::LoadMoneyWeaponPile() {}
void hero::CamDelayFPS() {}
void hero::FinHandMoveNew() {}
