// The hero's side of the branch choice: the hand comes back under the hero, then the choice
// starts (or, when the level skips the chooser, the fixed decision is made).
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/finish/branchFinish.h"
#include "game/flow/levelManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "game/hero/heroHand.h"

namespace {
constexpr float kHandBackTime = 0.7f;
}  // namespace

void hero::EnterChooseFinish() {
    if (!myHand) {
        FinChoose();
        return;
    }
    engine::Object& hand = myHand->object();
    hand.node().setParent(&node(), true);
    if (pile) {
        FinChoose();
        return;
    }
    engine::tweens().moveLocal(hand, glm::vec3(0.f), kHandBackTime);
    engine::tweens().rotateLocal(hand, glm::vec3(0.f), kHandBackTime).onComplete([this] {
        FinChoose();
    });
}

void hero::FinChoose() {
    levelPrefab* lp = levelManager::Instance ? levelManager::Instance->_levelPrefab.get() : nullptr;
    branchFinish* bf = lp ? lp->_branchFinish.get() : nullptr;
    finishChoosePoint* fcp = bf ? bf->_finishChoosePoint.get() : nullptr;
    if (!fcp) return;
    if (fcp->skipChoose)
        fcp->MakeDecision(fcp->skipDecision);
    else if (uiManager* ui = uiManager::Instance.get())
        ui->ActivateChooseFinish();
}
