#include "game/hero/heroHand.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"

namespace {

constexpr float kFullStack = 800.f;
constexpr float kStoredBase = 300.f;  // with containers in use the bar counts from here
constexpr float kFillRate = 4.f;

}  // namespace

void heroHand::update() {
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (!h) return;
    const float from = h->carriesSeveralStacks() ? kStoredBase : 0.f;
    const float p = engine::inverseLerp(from, kFullStack, static_cast<float>(h->count()));
    prog = p;
    if (engine::FillImage* f = progFillImage.get(); f && f->fillAmount != p)
        f->fillAmount = engine::lerp(f->fillAmount, p, engine::time().deltaTime * kFillRate);
}

void heroHand::Init() {
    ShowRound(0);
    // Rounds are reached only by filling storage, so the caption and its fill mean something
    // only in pile mode; elsewhere they stay off the screen.
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (textObj) textObj->setActive(h && h->pile);
    if (handRender) handRender->setMaterial(dirtHandMat);
    if (progFillImage) progFillImage->fillAmount = 0.f;
}

void heroHand::ActivateJewerlyRound(int _round) {
    ShowRound(_round);
    curRound = _round;
    if (hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr)
        h->ActivateHandEffect();
    if (handRender) handRender->setMaterial(_round < 1 ? dirtHandMat : cleanHandMat);
}

void heroHand::DeactivateTextObject() {
    if (textObj) textObj->setActive(false);
}

// Only the round's own jewellery is worn; the caption takes the round's name and colour.
void heroHand::ShowRound(int round) {
    for (std::size_t r = 0; r < myJewerlies.size(); ++r)
        for (auto& o : myJewerlies[r].myRoundJewerlies)
            if (o) o->setActive(static_cast<int>(r) == round);
    if (round < 0 || round >= static_cast<int>(myJewerlies.size()) || !stateText) return;
    stateText->text = myJewerlies[static_cast<std::size_t>(round)].stateName;
    stateText->color = myJewerlies[static_cast<std::size_t>(round)].textColor;
}
