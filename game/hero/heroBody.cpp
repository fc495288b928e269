#include "game/hero/heroBody.h"

#include "game/camera/camParent.h"
#include "game/flow/gameManager.h"
#include "game/flow/inputManager.h"
#include "game/hero/hero.h"
#include "game/hero/heroHand.h"

void heroBody::start() {
    anim_ = object().get<engine::Animator>();
    body_ = object().get<engine::Renderer>();
    if (anim_) anim_->setInteger("pose", static_cast<int>(pose));
}

heroBody::Pose heroBody::choose(const hero& h) const {
    const gameManager* gm = gameManager::Instance.get();
    if (gm && gm->myState == gameManager::State::win) return Pose::win;
    if (gm && gm->myState == gameManager::State::loose) return Pose::lose;
    // The stack rides on the hand while the hand is still the hero's (the fly zone and the branch
    // finish take it away).
    const heroHand* hand = h.myHand.get();
    const bool carrying = hand && hand->node().parent() == &h.node() && h.count() > 0;
    switch (h.myState) {
        case hero::State::wait:
            return Pose::idle;
        case hero::State::finish:
            return Pose::win;
        case hero::State::loose:
            return Pose::lose;
        case hero::State::ladder:
            return Pose::climb;
        case hero::State::finishMove:
            return carrying ? Pose::carryRun : Pose::walk;
        case hero::State::shooter:
        case hero::State::shooterNew: {
            const inputManager* in = inputManager::Instance.get();
            return in && in->pressed ? Pose::shoot : Pose::holdGun;
        }
        case hero::State::move:
        case hero::State::inJump:
        case hero::State::escalator:
        case hero::State::fly:
        case hero::State::chooseFinish:
            return carrying ? Pose::carryRun : Pose::run;
    }
    return Pose::idle;
}

void heroBody::lateUpdate() {
    const hero* h = myHero.get();
    if (!h) return;
    const Pose p = choose(*h);
    if (p != pose) {
        pose = p;
        if (engine::Animator* a = anim_.get()) a->setInteger("pose", static_cast<int>(p));
    }
    // Until the camera has flown into the hero's head the player watches the hero take the gun;
    // from then on, to the end of the level, the body would fill the view from inside.
    const gameManager* gm = gameManager::Instance.get();
    const camParent* rig = gm ? gm->_camParent.get() : nullptr;
    const bool eyes = rig && rig->inFinishShoot;
    if (engine::Renderer* r = body_.get(); r && r->enabled() == eyes) r->setEnabled(!eyes);
}
