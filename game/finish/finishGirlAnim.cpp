#include "game/finish/finishGirlAnim.h"

#include "engine/app/World.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/levelManager.h"

namespace {

levelPrefab* level() {
    levelManager* lm = levelManager::Instance.get();
    return lm ? lm->_levelPrefab.get() : nullptr;
}

}  // namespace

void finishGirlAnim::start() {
    anim_ = object().get<engine::Animator>();
    if (anim_) seenAnimInt_ = anim_->getInteger("animInt");
}

// A clip's event fires once the clip has played; a state left before then drops its event.
void finishGirlAnim::update() {
    const engine::Animator* a = anim_.get();
    if (!a) return;
    const int v = a->getInteger("animInt");
    if (v == seenAnimInt_) return;
    seenAnimInt_ = v;
    for (std::size_t i = 0; i < myEvents.size(); ++i) {
        if (myEvents[i].animInt != v) continue;
        engine::tweens().delayedCall(
            myEvents[i].clipLength,
            [this, v, i] {
                if (seenAnimInt_ == v && i < myEvents.size()) engine::invokeOp(*this, myEvents[i].op);
            },
            false, &object());
    }
}

void finishGirlAnim::FinishKiss() {
    levelPrefab* lp = level();
    if (!lp) return;
    if (_new) {
        branchFinish* bf = lp->_branchFinish.get();
        finishChoosePoint* fcp = bf ? bf->_finishChoosePoint.get() : nullptr;
        if (finishShooting* fs = fcp ? fcp->myFS.get() : nullptr) fs->SetAnim(arrNumb);
    } else if (finishShootingRange* range = lp->_finishShootingRange.get()) {
        range->SetAnim();
    }
}

void finishGirlAnim::FinishKissNew() {}

void finishGirlAnim::FinishSpin() {
    if (engine::Animator* a = object().get<engine::Animator>()) a->setInteger("animInt", 2);
}
