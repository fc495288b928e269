// The animator as a controller: states picked by parameters, crossfades, clip events, and the
// pose it leaves for the renderer, stepped through real frames of 1/30 s.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Gltf.h"
#include "engine/anim/IkSolver.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/look/Renderer.h"
#include "support/AllocCounter.h"

using namespace engine;

// Counts the clip events that reach it.
class EventCounter : public Component {
    ENGINE_COMPONENT(EventCounter)
public:
    int hits = 0;
    bool destroySelf = false;
    float reach = 0.25f;  // a field the states set
    void Hit() {
        ++hits;
        if (destroySelf) object().scene().destroy(object());
    }
    template <class R>
    static void reflect(R& r) {
        r.field("reach", &EventCounter::reach).op("Hit", &EventCounter::Hit);
    }
};

namespace {

constexpr float kDt = 1.f / 30.f;

struct AnimatorTest : ::testing::Test {
    World world;
    Object& obj = world.scene.create("arm");
    Animator& anim = obj.add<Animator>();
    EventCounter& counter = obj.add<EventCounter>();
    std::shared_ptr<AnimatorController> ctrl = std::make_shared<AnimatorController>();

    void SetUp() override {
        registerEngineTypes();
        Types::component<EventCounter>();
        // idle (Wave, looping) -> raise (Raise, once) when "animInt" is 1, back when it is 0.
        ctrl->states = {{"idle", "Wave", true, 1.f, 1.f, {}},
                        {"raise", "Raise", false, 1.f, 0.5f, {}}};
        ctrl->transitions = {{"", "raise", "animInt", 1, false, 0.2f},
                             {"", "idle", "animInt", 0, false, 0.f}};
        anim.controller = ctrl;
    }
    void withModel() {
        std::string problem;
        auto m = loadGltf(std::string(STACKRUN_SOURCE_DIR) + "/tests/data/models/arm.glb", problem);
        ASSERT_TRUE(m) << problem;
        Object& body = world.scene.create("body");
        body.node().setParent(&obj.node(), false);
        auto& r = body.add<Renderer>();
        r.mesh.name = "models/arm.glb";
        r.mesh.data = std::make_shared<ModelFile>(m, "models/arm.glb");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    float jointDeg(const char* name) {
        const Model* m = anim.model();
        const glm::mat4& j = anim.jointMatrices()[static_cast<std::size_t>(m->skeleton.find(name))];
        const glm::mat4& p = anim.jointMatrices()[static_cast<std::size_t>(
            m->skeleton.parents[static_cast<std::size_t>(m->skeleton.find(name))])];
        return glm::degrees(glm::angle(glm::quat_cast(glm::mat3(glm::inverse(p) * j))));
    }
};

}  // namespace

TEST_F(AnimatorTest, ParametersPickTheAuthoredStates) {
    frames(1);
    EXPECT_EQ(anim.stateName(), "idle");
    anim.setAnimInt(1);
    frames(1);
    EXPECT_EQ(anim.stateName(), "raise");
    anim.setAnimInt(7);  // no transition for it: the state stays
    frames(3);
    EXPECT_EQ(anim.stateName(), "raise");
    anim.setAnimInt(0);
    frames(1);
    EXPECT_EQ(anim.stateName(), "idle");
}

// The first few parameters live in the animator: setting one, a new one included, allocates
// nothing; more than those are kept too, and a transition finds one set after them.
TEST_F(AnimatorTest, ParametersSetInPlayAllocateNothingAndAnyNumberIsKept) {
    frames(1);
    engine_test::AllocCounter::start();
    anim.setInteger("pose", 2);
    anim.setInteger("speed", 5);
    anim.setInteger("pose", 3);
    anim.setInteger("mood", 1);
    anim.setInteger("level", 4);
    EXPECT_EQ(engine_test::AllocCounter::stop(), 0u);
    anim.setAnimInt(1);
    anim.setInteger("extra", 6);
    frames(1);
    EXPECT_EQ(anim.stateName(), "raise");
    EXPECT_EQ(anim.getInteger("pose"), 3);
    EXPECT_EQ(anim.getInteger("level"), 4);
    EXPECT_EQ(anim.getInteger("extra"), 6);
    EXPECT_EQ(anim.getInteger("never"), 0);
    EXPECT_EQ(anim.lastParameter(), "extra");
    EXPECT_EQ(anim.setCount(), 7);
    anim.setAnimInt(0);
    frames(1);
    EXPECT_EQ(anim.stateName(), "idle");
}

TEST_F(AnimatorTest, ACrossfadeBlendsFromTheOldPoseOverItsTime) {
    withModel();
    frames(15);  // half way through the wave: the elbow is bent 90 degrees
    EXPECT_NEAR(jointDeg("lower"), 90.f, 3.f);
    anim.setAnimInt(1);
    frames(1);
    EXPECT_NEAR(anim.fadeWeight(), 0.f, 1e-5f);
    frames(3);  // 0.1 s of a 0.2 s fade
    EXPECT_NEAR(anim.fadeWeight(), 0.5f, 1e-4f);
    const float mid = jointDeg("lower");
    EXPECT_GT(mid, 30.f);
    EXPECT_LT(mid, 60.f);
    frames(4);
    EXPECT_FLOAT_EQ(anim.fadeWeight(), 1.f);
    EXPECT_NEAR(jointDeg("lower"), 0.f, 1.f);
    frames(10);  // the raise ends at 60 degrees and holds
    EXPECT_NEAR(jointDeg("upper"), 60.f, 1.f);
    // A transition without a crossfade cuts.
    anim.setAnimInt(0);
    frames(1);
    EXPECT_FLOAT_EQ(anim.fadeWeight(), 1.f);
    EXPECT_NEAR(jointDeg("upper"), 0.f, 1.f);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeEvenWhenAFrameStepsOverIt) {
    ctrl->events = {{"Raise", 0.25f, "Hit"}, {"Wave", 0.f, "Hit"}};
    frames(1);
    EXPECT_EQ(counter.hits, 1) << "an event at 0 fires as its state begins";
    frames(29);
    EXPECT_EQ(counter.hits, 1);
    frames(1);
    EXPECT_EQ(counter.hits, 2) << "and again on the next loop";
    anim.setAnimInt(1);
    counter.hits = 0;
    frames(8);  // the raise begins, then 7 frames: 0.233 s into it
    EXPECT_EQ(counter.hits, 0);
    frames(1);
    EXPECT_EQ(counter.hits, 1);
    frames(60);  // held at its end: no more
    EXPECT_EQ(counter.hits, 1);
    // One long frame (0.4 s) steps over the event's time: it still fires, once.
    anim.setAnimInt(0);
    frames(1);
    anim.setAnimInt(1);
    frames(1);
    counter.hits = 0;
    world.frame(0.4f);
    EXPECT_EQ(counter.hits, 1);
}

TEST_F(AnimatorTest, ALeftStateDropsItsEventAndAGoneObjectGetsNone) {
    ctrl->events = {{"Raise", 0.25f, "Hit"}};
    frames(1);
    anim.setAnimInt(1);
    frames(3);
    anim.setAnimInt(0);  // left before the event's time
    frames(20);
    EXPECT_EQ(counter.hits, 0);
    // The event ends its own object: nothing after that reaches it.
    counter.destroySelf = true;
    Handle<Object> h(&obj);
    anim.setAnimInt(1);
    frames(10);
    EXPECT_FALSE(h.alive());
    frames(30);
}

TEST_F(AnimatorTest, WithoutAModelTheStateLengthTimesTheEvents) {
    ctrl->states[1].clip = "Kiss";
    ctrl->states[1].length = 1.f;
    ctrl->events = {{"Kiss", 1.f, "Hit"}};
    frames(1);
    anim.setAnimInt(1);
    frames(30);
    EXPECT_EQ(counter.hits, 0);
    frames(1);
    EXPECT_EQ(counter.hits, 1);
}

TEST_F(AnimatorTest, TheFramesAfterTheFirstAllocateNothing) {
    withModel();
    auto& ik = obj.add<IkSolver>();
    Object& goal = world.scene.create("goal");
    goal.node().setLocalPosition({0.8f, 1.f, 0.4f});
    IkEffector e;
    e.name = "rightHand";
    e.joint = "hand";
    e.target = &goal;
    e.positionWeight = 1.f;
    ik.effectors.push_back(e);
    frames(2);
    anim.setAnimInt(1);
    frames(2);
    engine_test::AllocCounter::start();
    for (int i = 0; i < 20; ++i) {
        anim.advance(kDt);
        (void)anim.palette().data();  // the pose is worked out when it is read
    }
    EXPECT_EQ(engine_test::AllocCounter::stop(), 0u);
    const Model* m = anim.model();
    const glm::vec3 wrist(
        anim.jointMatrices()[static_cast<std::size_t>(m->skeleton.find("hand"))][3]);
    EXPECT_LT(glm::length(wrist - glm::vec3(0.8f, 1.f, 0.4f)), 1e-3f)
        << "the IK chain reaches the goal";
}

// The pose is worked out when it is read, from what the frame's animation step saw: an arm read
// every frame and one read only now and then hold the same joints, through a crossfade, with
// their IK goals moved after each frame too.
TEST(AnimatorPose, ReadLateItIsThePoseOfTheFramesStep) {
    registerEngineTypes();
    World world;
    std::string problem;
    const auto model =
        loadGltf(std::string(STACKRUN_SOURCE_DIR) + "/tests/data/models/arm.glb", problem);
    ASSERT_TRUE(model) << problem;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->states = {{"idle", "Wave", true, 1.f, 1.f, {}}, {"raise", "Raise", false, 1.f, 0.5f, {}}};
    ctrl->transitions = {{"", "raise", "animInt", 1, false, 0.2f}};
    struct Arm {
        Animator* anim;
        Object* goal;
    };
    auto arm = [&](const std::string& name) {
        Object& o = world.scene.create(name);
        Animator& a = o.add<Animator>();
        a.controller = ctrl;
        Object& body = world.scene.create("body", &o.node());
        auto& r = body.add<Renderer>();
        r.mesh.name = "models/arm.glb";
        r.mesh.data = std::make_shared<ModelFile>(model, "models/arm.glb");
        Object& goal = world.scene.create(name + " goal");
        IkEffector e;
        e.name = "rightHand";
        e.joint = "hand";
        e.target = &goal;
        e.positionWeight = 0.7f;
        o.add<IkSolver>().effectors.push_back(e);
        return Arm{&a, &goal};
    };
    const Arm eager = arm("eager"), late = arm("late");
    for (int f = 0; f < 40; ++f) {
        const glm::vec3 at(0.6f + 0.01f * static_cast<float>(f), 1.f, 0.4f);
        eager.goal->node().setPosition(at);
        late.goal->node().setPosition(at);
        if (f == 12) {
            eager.anim->setAnimInt(1);
            late.anim->setAnimInt(1);
        }
        world.frame(kDt);
        const std::vector<glm::mat4> seen(eager.anim->jointMatrices().begin(),
                                          eager.anim->jointMatrices().end());
        late.goal->node().setPosition({-5.f, 0.f, 0.f});
        if (f % 7 != 6) continue;
        const auto read = late.anim->jointMatrices();
        ASSERT_EQ(read.size(), seen.size());
        for (std::size_t j = 0; j < seen.size(); ++j)
            EXPECT_EQ(read[j], seen[j]) << "frame " << f << " joint " << j;
    }
}

// A state's fields fade in with its pose, and a state that does not set a field gives it back its
// authored value; no model is needed for it.
TEST_F(AnimatorTest, StatesSetComponentFieldsAndCrossfadesBlendThem) {
    ctrl->states[1].floats = {{"EventCounter", "reach", 1.f}};
    frames(2);
    EXPECT_FLOAT_EQ(counter.reach, 0.25f);
    anim.setAnimInt(1);
    frames(1);
    EXPECT_FLOAT_EQ(counter.reach, 0.25f);
    frames(3);  // half of the 0.2 s crossfade
    EXPECT_NEAR(counter.reach, 0.625f, 1e-4f);
    frames(4);
    EXPECT_FLOAT_EQ(counter.reach, 1.f);
    anim.setAnimInt(0);  // cut back to a state that leaves the field alone
    frames(1);
    EXPECT_FLOAT_EQ(counter.reach, 0.25f);
}

TEST(AnimatorControllerData, MistakesAreNamed) {
    registerEngineTypes();
    Types::component<EventCounter>();
    AnimatorController c;
    c.states = {{"a", "A", true, 1.f, 0.f, {{"Nothing", "x", 1.f}, {"EventCounter", "hits", 1.f}}},
                {"a", "B", true, -1.f, 0.f, {}}};
    c.transitions = {{"x", "b", "", 0, false, -0.5f}};
    c.events = {{"C", 0.f, ""}};
    const auto p = c.problems();
    const std::vector<std::string> want = {
        "states[0].floats[0]: no component type \"Nothing\"",
        "states[0].floats[1]: EventCounter has no float field \"hits\"",
        "states[1]: a second state \"a\"",
        "states[1]: speed below 0",
        "transitions[0]: no state \"b\"",
        "transitions[0]: no state \"x\"",
        "transitions[0]: crossfade below 0",
        "events[0]: no state plays clip \"C\"",
        "events[0]: an event needs an op",
    };
    EXPECT_EQ(p, want);
}

// A controller whose transitions go round while the parameters stay as they are would enter
// another state every frame; a state the first never leads to never plays.
TEST(AnimatorControllerData, RoundsWithoutAChangeOfConditionAndStatesNeverReachedAreNamed) {
    registerEngineTypes();
    const std::vector<AnimState> abc = {{"a", "", true, 1.f, 0.f, {}},
                                        {"b", "", true, 1.f, 0.f, {}},
                                        {"c", "", true, 1.f, 0.f, {}}};
    const struct {
        const char* what;
        std::vector<AnimTransition> transitions;
        std::vector<std::string> want;
    } cases[] = {
        {"a state leading to itself",
         {{"a", "b", "", 0, false, 0.f},
          {"b", "c", "", 0, false, 0.f},
          {"c", "c", "", 0, false, 0.f}},
         {"transitions: \"c\" -> \"c\" go round for ever with no condition"}},
        {"two states that lead to each other on one condition",
         {{"a", "b", "p", 1, false, 0.f},
          {"b", "a", "p", 1, false, 0.f},
          {"a", "c", "", 0, true, 0.f}},
         {"transitions: \"a\" -> \"b\" -> \"a\" go round for ever while p is 1"}},
        {"two from-any transitions on one condition",
         {{"", "b", "p", 2, false, 0.f}, {"", "c", "p", 2, false, 0.f}},
         {"transitions: \"b\" -> \"c\" -> \"b\" go round for ever while p is 2"}},
        {"a from-any transition and one back out",
         {{"", "b", "", 0, false, 0.f}, {"b", "c", "", 0, false, 0.f}},
         {"transitions: \"b\" -> \"c\" -> \"b\" go round for ever with no condition"}},
        {"a state nothing leads to",
         {{"a", "b", "p", 1, false, 0.f}},
         {"states[2]: no transition leads to \"c\" from the first state, \"a\""}},
        // Each of these moves on only when a parameter changes or a clip ends.
        {"rounds that wait for a change or an end",
         {{"a", "b", "p", 1, false, 0.f},
          {"b", "a", "p", 0, false, 0.f},
          {"b", "c", "", 0, true, 0.f},
          {"c", "a", "", 0, true, 0.f},
          {"", "a", "q", 3, false, 0.f},
          {"", "b", "q", 4, false, 0.f}},
         {}},
    };
    for (const auto& c : cases) {
        AnimatorController ctrl;
        ctrl.states = abc;
        ctrl.transitions = c.transitions;
        EXPECT_EQ(ctrl.problems(), c.want) << c.what;
    }
    // Large controllers check in time that grows with what they hold.
    AnimatorController big;
    for (int i = 0; i < 10000; ++i) {
        big.states.push_back({fmt::format("s{}", i), "", true, 1.f, 0.f, {}});
        big.transitions.push_back(
            {fmt::format("s{}", i), fmt::format("s{}", (i + 1) % 10000), "p", i, false, 0.f});
    }
    EXPECT_TRUE(big.problems().empty());
}
