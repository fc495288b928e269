// Storage containers of pile mode, the transfers between them and the hand's pulse.
#include "game/hero/hero.h"

// Placeholder bodies until the storage containers are built.
void hero::StackLogistcs() {}
void hero::TransferBanknotsToStorage() {}
void hero::TransferBanknotsFromStorage() {}
void hero::ShiftHandToAnotherStack() {}
void hero::ActivateHandEffect() {}
engine::Routine hero::DelayStopMoveBank(float, engine::Ref<banknot>) { co_return; }
engine::Routine hero::SmoothHandScale(float, float) { co_return; }
