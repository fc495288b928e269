#include "game/track/countryZone.h"

#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

// Overlapping zones do not stack: the first entered rules until either is left.
void countryZone::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (h && !h->inCountryZone) h->CountryZoneIn(myMoneyType);
}

void countryZone::onTriggerStay(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other) || !moneyPartObj) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    const bool show = myMoneyType == h->myMoneyState;
    if (moneyPartObj->activeSelf() != show) moneyPartObj->setActive(show);
}

void countryZone::onTriggerExit(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (h && h->inCountryZone) h->CountryZoneOut();
}
