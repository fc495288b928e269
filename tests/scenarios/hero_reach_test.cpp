// The hero's arms reach for what its hands hold. The body's animator states set the IK weights
// (`ikAnimTransiction`): while the stack rides on the hand (at the start and on the run) each
// wrist ends on its grip, on the way to the gun the right arm reaches for the hand that takes it,
// and where the hand is taken away or the level is over the weights fade out and the clip's own
// pose shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimJobs.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IkSolver.h"
#include "engine/anim/Pose.h"
#include "engine/look/Renderer.h"
#include "game/camera/camParent.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"
#include "support/heroInspector.h"

namespace {

struct HeroReach : GameFixture {
    engine::Object& body() { return *find("hero/model"); }
    hero& theHero() { return *gameManager::Instance->_hero; }

    // Where the effector's end joint is drawn, where the state's clip alone puts it, its target,
    // how far the chain reaches from its root, and the middle of the skin bound to the joint as
    // the palette draws it.
    struct Joint {
        glm::vec3 drawn, animated, target, root, skin;
        float length = 0.f, weight = 0.f;
    };
    Joint joint(const std::string& effector) {
        engine::Object& o = body();
        const auto& anim = *o.get<engine::Animator>();
        const engine::IkEffector* e = o.get<engine::IkSolver>()->find(effector);
        Joint out;
        if (!e || !anim.model() || !e->target) {
            ADD_FAILURE() << effector << ": no rig, model or target";
            return out;
        }
        const engine::Model& m = *anim.model();
        const engine::TwoBoneChain c =
            engine::TwoBoneChain::ending(m.skeleton, m.skeleton.find(e->joint));
        const glm::mat4 world = anim.drivenRenderer()->node().worldMatrix();
        std::vector<engine::JointPose> local(m.skeleton.rest.begin(), m.skeleton.rest.end());
        std::vector<glm::mat4> model(local.size());
        const auto& state =
            anim.controller
                ->states[static_cast<std::size_t>(anim.controller->stateIndex(anim.stateName()))];
        if (const engine::Clip* clip = m.clip(state.clip))
            engine::sampleTracks(
                clip->tracks,
                state.loop ? std::fmod(anim.stateTime(), clip->duration) : anim.stateTime(), local);
        engine::localToModel(m.skeleton.parents, local, model);
        const auto at = [&](std::span<const glm::mat4> joints, int j) {
            return glm::vec3(world * joints[static_cast<std::size_t>(j)][3]);
        };
        out.drawn = at(anim.jointMatrices(), c.end);
        out.animated = at(model, c.end);
        out.root = at(model, c.root);
        out.length = glm::distance(out.root, at(model, c.middle)) +
                     glm::distance(at(model, c.middle), out.animated);
        out.target = e->target->node().position();
        glm::vec3 sum(0.f);
        int bound = 0;
        for (const engine::ModelPart& part : m.parts)
            for (const engine::ModelVertex& v : part.vertices)
                if (v.weights[0] > 0.9f && m.paletteJoints[v.joints[0]] == c.end) {
                    sum +=
                        glm::vec3(world * anim.palette()[v.joints[0]] * glm::vec4(v.position, 1.f));
                    ++bound;
                }
        EXPECT_GT(bound, 0);
        out.skin = bound ? sum / static_cast<float>(bound) : glm::vec3(0.f);
        out.weight = e->positionWeight;
        return out;
    }
    void playUntil(const std::function<bool()>& done, float limit = 60.f) {
        for (int i = 0; i < static_cast<int>(limit * 60.f) && !done(); ++i) frames(1);
        EXPECT_TRUE(done());
    }
};

struct Situation {
    const char* name;
    const char* level;
    bool withBot;
    void (*reach)(HeroReach&);  // plays into the situation
    std::vector<const char*> reaching, free;
};

void settle(HeroReach& t) {
    t.seconds(0.5f);
}  // past every crossfade

const Situation kSituations[] = {
    {"waiting", "straight", false, [](HeroReach& t) { settle(t); }, {"rightHand", "leftHand"}, {}},
    {"carrying",
     "straight",
     false,
     [](HeroReach& t) {
         t.tapStart();
         settle(t);
     },
     {"rightHand", "leftHand"},
     {}},
    {"flying",
     "straight",
     false,
     [](HeroReach& t) {
         t.tapStart();
         settle(t);
         t.theHero().SetState(hero::State::fly);  // as a jump pad does
         heroInspector::EnterFlyZone(t.theHero());
         settle(t);
     },
     {},
     {"rightHand", "leftHand"}},
    {"takingTheGun",
     "finishRangeRow",
     true,
     [](HeroReach& t) {
         t.playUntil([&] { return t.theHero().myState == hero::State::shooter; });
         t.seconds(0.6f);
     },
     {"rightHand"},
     {"leftHand"}},
    {"won",
     "straight",
     true,
     [](HeroReach& t) {
         t.playUntil([] { return gameManager::Instance->myState == gameManager::State::win; });
         settle(t);
     },
     {},
     {"rightHand", "leftHand"}},
};

void PrintTo(const Situation& s, std::ostream* os) {
    *os << s.name;
}

struct HeroReachIn : HeroReach, ::testing::WithParamInterface<Situation> {};

TEST_P(HeroReachIn, TheArmsReachWhatTheHandsHoldAndElseTheClipShows) {
    const Situation& s = GetParam();
    loadMain(0);
    playDebugLevel(level(s.level));
    frames(1);
    if (s.withBot) {
        engine::Object& o = world->scene.create("bot");
        o.setDontDestroyOnLoad(true);
        o.add<bot>();
    }
    s.reach(*this);
    for (const char* e : s.reaching) {
        SCOPED_TRACE(e);
        const Joint j = joint(e);
        EXPECT_EQ(j.weight, 1.f);
        // On the target, or at full stretch towards one out of the arm's reach.
        const float shortOf = std::max(0.f, glm::distance(j.root, j.target) - j.length);
        EXPECT_NEAR(glm::distance(j.drawn, j.target), shortOf, 0.02f);
        EXPECT_GT(glm::distance(j.drawn, j.animated), 0.05f);
        EXPECT_LT(glm::distance(j.skin, j.drawn), 0.15f) << "the hand is drawn where its joint is";
    }
    for (const char* e : s.free) {
        SCOPED_TRACE(e);
        const Joint j = joint(e);
        EXPECT_EQ(j.weight, 0.f);
        EXPECT_LT(glm::distance(j.drawn, j.animated), 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, HeroReachIn, ::testing::ValuesIn(kSituations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
