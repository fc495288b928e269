#include "game/track/currencyMark.h"

#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "game/hero/moneyStack.h"
#include "game/track/countryZone.h"

void currencyMark::update() {
    engine::Object* mark = markObj.get();
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (!mark || !h) return;
    bool foreign = false;
    if (const moneyStack* pile = object().get<moneyStack>())
        foreign = pile->myMoneyType != h->myMoneyState;
    else if (const countryZone* zone = object().get<countryZone>())
        foreign = zone->myMoneyType != h->myMoneyState;
    if (mark->activeSelf() != foreign) mark->setActive(foreign);
}
