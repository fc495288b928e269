#include "game/hero/moneyStack.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

namespace {
constexpr float kVanishStep = 0.03f;
}

void moneyStack::start() {
    const engine::MaterialRef mat =
        levelManager::Instance->GetMoneyPackage(myMoneyType).cashMaterial;
    if (static_cast<int>(myBanknots.size()) != stackCount) FitToCount();
    for (auto& b : myBanknots)
        if (b) b->ChangeMat(mat);
}

void moneyStack::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other) || alreadyGet) return;
    PickUp();
}

void moneyStack::FitToCount() {
    const int a = static_cast<int>(myBanknots.size());
    if (a > stackCount) {
        for (int i = stackCount; i < a; ++i)
            if (myBanknots[i]) engine::scene().destroy(myBanknots[i]->object());
        myBanknots.resize(static_cast<std::size_t>(stackCount < 0 ? 0 : stackCount));
        return;
    }
    const auto& settings = hero::settings();
    // A pile with no authored banknote has no scale to copy; its added banknotes keep the
    // template's.
    const bool hasModel = a > 0 && myBanknots[0];
    const glm::vec3 scale = hasModel ? myBanknots[0]->node().localScale() : glm::vec3(1.f);
    for (int i = 0; i < stackCount - a; ++i) {
        engine::Object& copy = settings.banknotPrefab.take();
        copy.node().setParent(&node(), true);
        copy.node().setLocalPosition(
            {0.f, static_cast<float>(a + i) * settings.banknotHeight, 0.f});
        if (hasModel) copy.node().setLocalScale(scale);
        banknot* b = copy.get<banknot>();
        if (b) b->myStackNumb = a + i;
        myBanknots.emplace_back(b);
    }
}

void moneyStack::PickUp() {
    alreadyGet = true;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    const int size = static_cast<int>(myBanknots.size());
    if (h->myMoneyState == myMoneyType) {
        // A hero still busy with the last change loses this pickup, and hears nothing.
        if (soundManager* s = soundManager::Instance.get(); s && !h->alreadyInCut)
            s->PlayPickup(&object());
        h->AddRangeBanknots(h->count() - 1, size, "");
        if (haloObj) haloObj->setActive(false);
        engine::scene().destroy(object());
        return;
    }
    playSound("wrongPile", &object());
    h->DeleteStack(size);
    for (int i = 0; i < size; ++i)
        if (myBanknots[i]) myBanknots[i]->DeleteLikeStack(static_cast<float>(i) * kVanishStep);
}
