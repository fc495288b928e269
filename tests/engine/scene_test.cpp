#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/World.h"
#include "engine/core/Math.h"
#include "support/AllocCounter.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

void note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

class Probe : public Component {
    ENGINE_COMPONENT(Probe)
public:
    std::string tag;
    void awake() override { note(tag + ".awake"); }
    void start() override { note(tag + ".start"); }
    void update() override { note(tag + ".update"); }
    void lateUpdate() override { note(tag + ".late"); }
    void fixedUpdate() override { note(tag + ".fixed"); }
    void onDestroy() override { note(tag + ".destroy"); }
};

class EarlyProbe : public Probe {
    ENGINE_COMPONENT(EarlyProbe)
public:
    static constexpr int kExecutionOrder = -100;
};

class RoutineProbe : public Component {
    ENGINE_COMPONENT(RoutineProbe)
public:
    std::vector<double> steps;
    RoutineHandle handle;
    Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back(World::current().time.time);
            co_await nextFrame();
        }
        steps.push_back(-1);
    }
    Routine wait(float s) {
        steps.push_back(World::current().time.time);
        co_await seconds(s);
        steps.push_back(World::current().time.time);
    }
};

struct SceneTest : ::testing::Test {
    World world;
    std::vector<std::string> calls;
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    Probe& probe(Object& o, const std::string& tag) {
        auto& p = o.add<Probe>();
        p.tag = tag;
        return p;
    }
};

}  // namespace

TEST_F(SceneTest, LifecycleRunsInDocumentedOrder) {
    Object& o = world.scene.create("a");
    world.scene.beginBatch();
    probe(o, "a");
    world.scene.endBatch();
    world.frame(0.02f);
    world.frame(0.02f);
    // The physics step of the first frame comes before the first-frame steps, so a component
    // gets its first fixed update only once it has started.
    const std::vector<std::string> expected = {"a.awake", "a.start",  "a.update", "a.late",
                                               "a.fixed", "a.update", "a.late"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SceneTest, ExecutionOrderPutsEarlyTypesFirstInEveryPhase) {
    Object& a = world.scene.create("a");
    probe(a, "a");
    auto& e = world.scene.create("e").add<EarlyProbe>();
    e.tag = "e";
    calls.clear();
    world.frame(0.01f);  // no physics step yet
    const std::vector<std::string> expected = {"e.start",  "a.start", "e.update",
                                               "a.update", "e.late",  "a.late"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SceneTest, InactiveObjectsGetNoCallsUntilActivated) {
    Object& parent = world.scene.create("p");
    parent.setActive(false);
    Object& child = world.scene.create("c", &parent.node());
    probe(child, "c");
    world.frame(0.01f);
    EXPECT_TRUE(calls.empty());
    parent.setActive(true);
    world.frame(0.01f);
    const std::vector<std::string> expected = {"c.awake", "c.start", "c.update", "c.late"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SceneTest, DestructionIsDeferredAndTakesChildren) {
    Object& root = world.scene.create("root");
    Object& child = world.scene.create("child", &root.node());
    probe(root, "r");
    probe(child, "c");
    Handle<Object> hr(&root), hc(&child);
    world.frame(0.01f);
    calls.clear();
    world.scene.destroy(root);
    EXPECT_TRUE(hr.alive());  // still there until the end of the frame
    world.frame(0.01f);
    EXPECT_FALSE(hr.alive());
    EXPECT_FALSE(hc.alive());
    const std::vector<std::string> expected = {"r.fixed", "c.fixed", "r.update",  "c.update",
                                               "r.late",  "c.late",  "r.destroy", "c.destroy"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(world.scene.objectCount(), 0u);
}

TEST_F(SceneTest, HandlesGoStaleAndSlotsAreReusedSafely) {
    Object& a = world.scene.create("a");
    Handle<Object> ha(&a);
    Handle<Probe> hp(&probe(a, "a"));
    world.scene.destroyImmediate(a);
    EXPECT_EQ(ha.get(), nullptr);
    EXPECT_EQ(hp.get(), nullptr);
    Object& b = world.scene.create("b");  // may reuse the slot
    EXPECT_EQ(ha.get(), nullptr);
    EXPECT_EQ(Handle<Object>(&b).get(), &b);
}

namespace {
class Spawner : public Component {
    ENGINE_COMPONENT(Spawner)
public:
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        Scene& scene = World::current().scene;
        scene.beginBatch();
        auto& p = scene.create("late").add<Probe>();
        p.tag = "late";
        scene.endBatch();
    }
};
}  // namespace

TEST_F(SceneTest, ComponentsSpawnedDuringAFrameStartNextFrame) {
    world.scene.create("s").add<Spawner>();
    world.frame(0.01f);
    world.frame(0.01f);
    const std::vector<std::string> expected = {"late.awake", "late.start", "late.update",
                                               "late.late"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SceneTest, ReparentingKeepsWorldPoseOrNot) {
    Object& p = world.scene.create("p");
    p.node().setPosition({10, 0, 0});
    p.node().setLocalEuler({0, 90, 0});
    Object& c = world.scene.create("c");
    c.node().setPosition({10, 0, 5});
    c.node().setParent(&p.node(), true);
    EXPECT_NEAR(glm::length(c.node().position() - glm::vec3(10, 0, 5)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(c.node().localPosition() - glm::vec3(-5, 0, 0)), 0.f, 1e-4f);
    c.node().setParent(nullptr, false);
    EXPECT_NEAR(glm::length(c.node().position() - glm::vec3(-5, 0, 0)), 0.f, 1e-4f);
    EXPECT_EQ(world.scene.find("c"), &c);
}

// World values are kept between asks: every change of a node above must reach the ones below,
// and what is kept matches, to the last bit, the walk up the chain of local poses.
TEST_F(SceneTest, KeptWorldValuesFollowEveryChangeAbove) {
    Object& a = world.scene.create("a");
    Object& b = world.scene.create("b", &a.node());
    Object& c = world.scene.create("c", &b.node());
    Object& other = world.scene.create("other");
    other.node().setLocalPosition({0, 3, 0});
    c.node().setLocalPosition({0, 0, 1});
    // The chain walked afresh, as world values were worked out before they were kept.
    struct Walk {
        static glm::mat4 matrix(const Node& n) {
            return n.parent() ? matrix(*n.parent()) * n.localMatrix() : n.localMatrix();
        }
        static glm::quat rotation(const Node& n) {
            return n.parent() ? rotation(*n.parent()) * n.localRotation() : n.localRotation();
        }
        static glm::vec3 scale(const Node& n) {
            return n.parent() ? scale(*n.parent()) * n.localScale() : n.localScale();
        }
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"grandparent moved",
         [&] {
             a.node().setLocalPosition({1, 2, 3});
         }},
        {"grandparent turned",
         [&] {
             a.node().setLocalEuler({0, 40, 10});
         }},
        {"parent scaled",
         [&] {
             b.node().setLocalScale({2, 1, 0.5f});
         }},
        {"parent placed in world",
         [&] {
             b.node().setPosition({-4, 0, 2});
         }},
        {"parent turned in world", [&] { b.node().setRotation(glm::quat(glm::vec3(0.3f, 0, 0))); }},
        {"parent under another", [&] { b.node().setParent(&other.node(), false); }},
        {"new parent moved",
         [&] {
             other.node().setLocalPosition({5, 0, 0});
         }},
        {"parent a root", [&] { b.node().setParent(nullptr, false); }},
        {"parent under its old parent again", [&] { b.node().setParent(&a.node(), true); }},
    };
    for (const auto& ch : changes) {
        (void)c.node().worldMatrix();  // kept
        (void)c.node().rotation();
        (void)c.node().lossyScale();
        ch.apply();
        const Node& n = c.node();
        EXPECT_EQ(n.worldMatrix(), Walk::matrix(n)) << ch.change;
        EXPECT_EQ(n.position(),
                  glm::vec3(Walk::matrix(*n.parent()) * glm::vec4(n.localPosition(), 1.f)))
            << ch.change;
        EXPECT_EQ(n.rotation(), Walk::rotation(n)) << ch.change;
        EXPECT_EQ(n.lossyScale(), Walk::scale(n)) << ch.change;
    }
}

// Whether an object is active in the hierarchy is kept between asks: switching any object above
// it, or moving it under another parent, must show at once.
TEST_F(SceneTest, KeptActivityFollowsSwitchesAndParentsAbove) {
    Object& a = world.scene.create("a");
    Object& b = world.scene.create("b", &a.node());
    Object& c = world.scene.create("c", &b.node());
    Object& off = world.scene.create("off");
    off.setActive(false);
    const struct {
        const char* change;
        std::function<void()> apply;
        bool active;
    } changes[] = {
        {"grandparent off", [&] { a.setActive(false); }, false},
        {"grandparent on", [&] { a.setActive(true); }, true},
        {"parent under an inactive root", [&] { b.node().setParent(&off.node()); }, false},
        {"that root on", [&] { off.setActive(true); }, true},
        {"itself off", [&] { c.setActive(false); }, false},
        {"itself on, parent a root",
         [&] {
             c.setActive(true);
             b.node().setParent(nullptr);
         },
         true},
    };
    for (const auto& ch : changes) {
        EXPECT_NE(c.activeInHierarchy(), ch.active) << "before " << ch.change;  // kept
        ch.apply();
        EXPECT_EQ(c.activeInHierarchy(), ch.active) << ch.change;
    }
}

TEST(SceneMath, EulerAnglesApplyZThenXThenYAndReportInRange) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},   // turning right about y sends forward to the right
        {{90, 0, 0}, {0, -1, 0}},  // pitching down about x sends forward down
        {{0, 0, 90}, {0, 0, 1}},   // roll keeps forward
        {{0, -90, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        glm::vec3 f = eulerToQuat(c.euler) * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(f - c.forward), 0.f, 1e-5f);
    }
    glm::vec3 e = quatToEuler(eulerToQuat({-30, 270, 45}));
    EXPECT_NEAR(e.x, 330.f, 1e-3f);
    EXPECT_NEAR(e.y, 270.f, 1e-3f);
    EXPECT_NEAR(e.z, 45.f, 1e-3f);
    EXPECT_EQ(roundToInt(2.5f), 2);
    EXPECT_EQ(roundToInt(3.5f), 4);
}

TEST_F(SceneTest, RoutineFirstStepRunsAtOnceThenOncePerFrame) {
    Object& o = world.scene.create("o");
    auto& r = o.add<RoutineProbe>();
    world.frame(0.1f);  // time 0.1
    r.startRoutine(r.frames(2));
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_NEAR(r.steps[0], 0.1, 1e-6);
    world.frame(0.1f);
    world.frame(0.1f);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_NEAR(r.steps[1], 0.2, 1e-6);
    EXPECT_EQ(r.steps[2], -1);
}

TEST_F(SceneTest, RoutineWaitsGameSecondsAndStopsWithItsObject) {
    Object& o = world.scene.create("o");
    auto& r = o.add<RoutineProbe>();
    r.startRoutine(r.wait(0.5f));
    for (int i = 0; i < 29; ++i) world.frame(1.f / 60);
    EXPECT_EQ(r.steps.size(), 1u);
    world.frame(1.f / 60);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_NEAR(r.steps[1], 0.5, 1e-5);

    Object& o2 = world.scene.create("o2");
    auto& r2 = o2.add<RoutineProbe>();
    r2.startRoutine(r2.frames(100));
    world.scene.destroy(o2);
    world.frame(1.f / 60);
    world.frame(1.f / 60);
    EXPECT_EQ(world.routines.running(), 0u);

    Object& o3 = world.scene.create("o3");
    auto& r3 = o3.add<RoutineProbe>();
    RoutineHandle h = r3.startRoutine(r3.frames(100));
    r3.stopRoutine(h);
    world.frame(1.f / 60);
    EXPECT_EQ(r3.steps.size(), 1u);
    o3.setActive(false);
    r3.startRoutine(r3.frames(5));  // an inactive object runs no routine
    EXPECT_EQ(r3.steps.size(), 1u);
}

TEST_F(SceneTest, TimeScaleFreezesGameTimeButNotRealTime) {
    world.time.timeScale = 0.f;
    world.frame(0.5f);
    EXPECT_EQ(world.time.time, 0.0);
    EXPECT_NEAR(world.time.unscaledTime, 0.5, 1e-9);
    EXPECT_EQ(world.time.deltaTime, 0.f);
}

TEST_F(SceneTest, RootsLeaveAnywhereAndTheRestKeepTheirOrder) {
    std::vector<Object*> made;
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5"})
        made.push_back(&world.scene.create(name));
    world.scene.destroyImmediate(*made[1]);
    made[4]->node().setParent(&made[0]->node());  // no longer a root
    world.scene.destroyImmediate(*made[5]);       // the last one
    std::vector<std::string> names;
    for (const Object* r : world.scene.roots()) names.push_back(r->name());
    EXPECT_EQ(names, (std::vector<std::string>{"r0", "r2", "r3"}));
    made[4]->node().setParent(nullptr);  // a root again, at the end
    EXPECT_EQ(world.scene.roots().back(), made[4]);
    EXPECT_EQ(world.scene.find("r3"), made[3]);
}

// A root that leaves makes a hole; a new root in a list full of them closes the holes (the rest
// in their order) rather than growing the list.
TEST_F(SceneTest, ANewRootInAFullListClosesItsHolesInsteadOfGrowingIt) {
    std::vector<Object*> made;
    // A list of 8 grown one by one is full.
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"})
        made.push_back(&world.scene.create(name));
    made[2]->node().setParent(&made[0]->node());
    made[5]->node().setParent(&made[0]->node());
    engine_test::AllocCounter::start();
    made[2]->node().setParent(nullptr);
    EXPECT_EQ(engine_test::AllocCounter::stop(), 0u);
    std::vector<std::string> names;
    for (const Object* r : world.scene.roots()) names.push_back(r->name());
    EXPECT_EQ(names, (std::vector<std::string>{"r0", "r1", "r3", "r4", "r6", "r7", "r2"}));
    EXPECT_EQ(world.scene.find("r7"), made[7]);
}
