/*
 * Turns animation events into follow-up poses: a kiss event goes to the finish that owns the
 * object, chosen by _new, while a spin event sets the object's own animator integer.
 */
#include "game/finish/finishGirlAnim.h"

#include "engine/anim/Animator.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/levelManager.h"

namespace {

levelPrefab* level() {
    levelManager* lm = levelManager::Instance.get();
    return lm ? lm->_levelPrefab.get() : nullptr;
}

}  // namespace

void finishGirlAnim::FinishKiss() {
    levelPrefab* lp = level();
    if (!lp) return;
    if (_new) {
        branchFinish* bf = lp->_branchFinish.get();
        finishChoosePoint* fcp = bf ? bf->_finishChoosePoint.get() : nullptr;
        // finishShooting::Init wrote arrNumb, so it indexes that finish's myItems.
        if (finishShooting* fs = fcp ? fcp->myFS.get() : nullptr) fs->SetAnim(arrNumb);
    } else if (finishShootingRange* range = lp->_finishShootingRange.get()) {
        range->SetAnim();
    }
}

void finishGirlAnim::FinishKissNew() {}

void finishGirlAnim::FinishSpin() {
    if (engine::Animator* a = object().get<engine::Animator>()) a->setInteger("animInt", 2);
}
