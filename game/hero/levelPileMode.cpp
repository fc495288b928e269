#include "game/hero/levelPileMode.h"

#include "game/flow/gameManager.h"
#include "game/hero/hero.h"

void levelPileMode::awake() {
    if (hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr)
        h->pile = pile;
}
