// The hero's body animation follows what the hero does: its "pose" parameter per state, the run
// with and without the stack on the hand, the finger on the gun, and the body hidden once the
// camera looks out of its eyes.
#include "game/hero/heroBody.h"

#include <gtest/gtest.h>

#include "engine/look/Renderer.h"
#include "game/hero/heroHand.h"
#include "support/HeroFixture.h"

namespace {

struct HeroBodyTest : HeroFixture {
    heroBody& body() { return *h->node().find("model")->object().get<heroBody>(); }
    int pose() {
        return h->node().find("model")->object().get<engine::Animator>()->getInteger("pose");
    }
    bool drawn() { return h->node().find("model")->object().get<engine::Renderer>()->enabled(); }
};

TEST_F(HeroBodyTest, PoseFollowsTheHeroState) {
    prepare(10);
    EXPECT_EQ(pose(), static_cast<int>(heroBody::Pose::idle));
    using P = heroBody::Pose;
    using S = hero::State;
    const struct {
        S state;
        bool pressed;
        bool eyes;  // the camera has reached the first-person point
        P pose;
        bool drawn;
    } cases[] = {
        {S::move, false, false, P::carryRun, true},
        {S::inJump, false, false, P::carryRun, true},
        {S::finishMove, false, false, P::carryRun, true},
        {S::ladder, false, false, P::climb, true},
        {S::shooter, false, false, P::holdGun, true},
        {S::shooter, false, true, P::holdGun, false},
        {S::shooterNew, true, true, P::shoot, false},
        {S::finish, false, true, P::win, false},
        {S::loose, false, false, P::lose, true},
        {S::wait, false, false, P::idle, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        h->myState = c.state;
        im->pressed = c.pressed;
        cam->inFinishShoot = c.eyes;
        body().lateUpdate();
        EXPECT_EQ(body().pose, c.pose);
        EXPECT_EQ(pose(), static_cast<int>(c.pose));
        EXPECT_EQ(drawn(), c.drawn);
    }
}

TEST_F(HeroBodyTest, WithoutTheStackOnItsHandTheHeroRunsFreely) {
    prepare(10);
    h->myState = hero::State::move;
    h->myHand->node().setParent(nullptr, true);  // the fly zone takes the hand away
    body().lateUpdate();
    EXPECT_EQ(body().pose, heroBody::Pose::run);
}

TEST_F(HeroBodyTest, TheGameOutcomeDecidesOverTheHeroState) {
    prepare(10);
    h->myState = hero::State::move;
    gm->myState = gameManager::State::loose;
    body().lateUpdate();
    EXPECT_EQ(body().pose, heroBody::Pose::lose);
    gm->myState = gameManager::State::win;
    body().lateUpdate();
    EXPECT_EQ(body().pose, heroBody::Pose::win);
}

}  // namespace
