#pragma once
// Drives the hero's body animation from what the hero is doing: the integer parameter "pose" of
// the Animator on this object follows the hero's state, whether it still carries the stack on its
// hand, and whether the finger is down while it holds the gun. The look only; no rule reads it.
// Once the camera has reached the hero's eyes at the gun the body is not drawn (the hand on the
// gun stays), to the end of the level; on the way there the player sees the hero take the gun.
#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"
#include "engine/look/Renderer.h"

class hero;

class heroBody : public engine::Component {
    ENGINE_COMPONENT(heroBody)
public:
    // The values of "pose", one per body clip.
    enum class Pose {
        idle = 0,
        carryRun = 1,
        run = 2,
        walk = 3,
        climb = 4,
        holdGun = 5,
        shoot = 6,
        win = 7,
        lose = 8
    };

    engine::Ref<hero> myHero;  // authored
    Pose pose = Pose::idle;

    void start() override;
    void lateUpdate() override;

    template <class R>
    static void reflect(R& r) {
        r.field("myHero", &heroBody::myHero).field("pose", &heroBody::pose);
    }

private:
    engine::Ref<engine::Animator> anim_;
    engine::Ref<engine::Renderer> body_;
    Pose choose(const hero& h) const;
};
ENGINE_ENUM_NAMES(heroBody::Pose, "idle", "carryRun", "run", "walk", "climb", "holdGun", "shoot",
                  "win", "lose")
