#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/World.h"
#include "support/AllocCounter.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;  // one frame of this length is exactly one physics step

// Writes down every trigger call it gets, as "enter hero 10".
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)
public:
    std::vector<std::string> calls;
    std::vector<std::string>* mirror = nullptr;  // outlives the recorder
    std::function<void(Object&)> whenEntered;

    void onTriggerEnter(Object& o) override {
        note("enter", o);
        if (whenEntered) whenEntered(o);
    }
    void onTriggerStay(Object& o) override { note("stay", o); }
    void onTriggerExit(Object& o) override { note("exit", o); }

    int count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls) n += c.rfind(call + " ", 0) == 0;
        return n;
    }

private:
    void note(const char* call, Object& o) {
        calls.push_back(std::string(call) + " " + o.name() + " " + std::to_string(o.layer()));
        if (mirror) mirror->push_back(calls.back());
    }
};

using Calls = std::vector<std::string>;

class PhysicsFixture : public ::testing::Test {
protected:
    World world;

    Object& box(const std::string& name, glm::vec3 pos, bool trigger, int layer = 0,
                Node* parent = nullptr) {
        Object& o = world.scene.create(name, parent);
        o.setLayer(layer);
        o.node().setPosition(pos);
        o.add<BoxCollider>().isTrigger = trigger;
        return o;
    }
    // A trigger volume with a recorder, like the track's volumes.
    Object& volume(const std::string& name, glm::vec3 pos, int layer = 0) {
        Object& o = box(name, pos, true, layer);
        o.add<Recorder>();
        return o;
    }
    // The hero's body: moved by the game, not by gravity.
    Object& hero(glm::vec3 pos) {
        Object& o = box("hero", pos, false, 10);
        o.add<Rigidbody>().isKinematic = true;
        o.add<Recorder>();
        return o;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.frame(kStep);
    }
    static Recorder& rec(Object& o) { return *o.get<Recorder>(); }
};

// ---- Trigger calls ----------------------------------------------------------------------

using PhysicsTriggers = PhysicsFixture;

TEST_F(PhysicsTriggers, EnterThenStayEachStepThenExitOnce) {
    Object& gate = volume("gate", {0, 0, 5});
    Object& h = hero({0, 0, 0});
    steps(2);
    EXPECT_TRUE(rec(gate).calls.empty());

    h.node().setPosition({0, 0, 5});
    steps(3);
    EXPECT_EQ(world.physics.contactCount(), 1u);
    h.node().setPosition({0, 0, 9});
    steps(2);
    EXPECT_EQ(rec(gate).calls,
              (Calls{"enter hero 10", "stay hero 10", "stay hero 10", "exit hero 10"}));
    EXPECT_EQ(rec(h).calls, (Calls{"enter gate 0", "stay gate 0", "stay gate 0", "exit gate 0"}));
    EXPECT_EQ(world.physics.contactCount(), 0u);
}

TEST_F(PhysicsTriggers, SixtyFramesASecondGiveAboutOneStepAFrame) {
    Object& gate = volume("gate", {0, 0, 0});
    hero({0, 0, 0});
    for (int i = 0; i < 60; ++i) world.frame(1.f / 60);
    EXPECT_EQ(rec(gate).count("enter"), 1);
    EXPECT_EQ(rec(gate).count("stay"), 49);  // 50 steps in one second
}

TEST_F(PhysicsTriggers, LeavingOneVolumeComesBeforeEnteringTheNext) {
    volume("first", {0, 0, 0});
    volume("second", {0, 0, 2});
    Object& h = hero({0, 0, 0});
    steps(1);
    h.node().setPosition({0, 0, 2});
    steps(1);
    EXPECT_EQ(rec(h).calls, (Calls{"enter first 0", "exit first 0", "enter second 0"}));
}

// At a few frames a second the hero moves several units between steps: every volume on the way
// still reports, in the order they were crossed, entering on the step of the move and leaving
// on the next.
TEST_F(PhysicsTriggers, AFastBodyMeetsEveryThinVolumeItPassesThrough) {
    Object& near = volume("near", {0, 0, 3});
    near.node().setLocalScale({1, 1, 0.1f});
    Object& far = volume("far", {0.4f, 0, 6});  // off to the side, but on the diagonal's way
    far.node().setLocalScale({1, 1, 0.1f});
    volume("aside", {3, 0, 6});  // never on the way
    Object& h = hero({0, 0, 0});
    steps(1);
    h.node().setPosition({0.8f, 0, 10});
    steps(2);
    EXPECT_EQ(rec(near).calls, (Calls{"enter hero 10", "exit hero 10"}));
    EXPECT_EQ(rec(far).calls, (Calls{"enter hero 10", "exit hero 10"}));
    EXPECT_EQ(rec(h).calls, (Calls{"enter near 0", "enter far 0", "exit near 0", "exit far 0"}));
    EXPECT_EQ(world.physics.contactCount(), 0u);
}

// A step that found the body's box switched off forgets where it was: switched on again farther
// on, it sweeps nothing; switched off and on between two steps, it sweeps its motion as before.
TEST_F(PhysicsTriggers, ABoxSwitchedOffForAStepSweepsNothingWhenBack) {
    Object& gate = volume("gate", {0, 0, 5});
    gate.node().setLocalScale({1, 1, 0.1f});
    Object& h = hero({0, 0, 0});
    BoxCollider& box = *h.get<BoxCollider>();
    steps(1);
    box.setEnabled(false);
    steps(1);
    h.node().setPosition({0, 0, 10});
    box.setEnabled(true);
    steps(2);
    EXPECT_TRUE(rec(gate).calls.empty());
    box.setEnabled(false);
    h.node().setPosition({0, 0, 0});
    box.setEnabled(true);
    steps(2);
    EXPECT_EQ(rec(gate).calls, (Calls{"enter hero 10", "exit hero 10"}));
}

// A jump longer than any motion (a level placing the hero at its start) crosses nothing.
TEST_F(PhysicsTriggers, APlacementFartherThanAnyMotionSweepsNothing) {
    Object& gate = volume("gate", {0, 0, 30});
    Object& h = hero({0, 0, 0});
    steps(1);
    h.node().setPosition({0, 0, 60});
    steps(2);
    EXPECT_TRUE(rec(gate).calls.empty());
}

TEST_F(PhysicsTriggers, TouchingFacesCountAsOverlap) {
    Object& gate = volume("gate", {0, 0, 1});  // faces meet at z = 0.5
    hero({0, 0, 0});
    steps(1);
    EXPECT_EQ(rec(gate).calls, (Calls{"enter hero 10"}));
}

TEST_F(PhysicsTriggers, OtherSideOfTheBodyIsTheCollidersObjectWithItsLayer) {
    // Body on the root, collider on a child on another layer: the volume sees the child.
    Object& root = world.scene.create("runner");
    root.add<Rigidbody>().isKinematic = true;
    root.add<Recorder>();
    box("feet", {0, 0, 0}, false, 10, &root.node());
    Object& gate = volume("gate", {0, 0, 0});
    steps(1);
    EXPECT_EQ(rec(gate).calls, (Calls{"enter feet 10"}));
    EXPECT_EQ(rec(root).calls, (Calls{"enter gate 0"}));
}

// A box joins the body of whatever it is moved under, and leaves it when moved out again.
TEST_F(PhysicsTriggers, AColliderBelongsToTheBodyOfItsParentOfTheMoment) {
    Object& h = hero({0, 0, -10});
    Object& crate = box("crate", {0, 0, 0}, false, 3);
    Object& gate = volume("gate", {0, 0, 0});
    steps(1);
    EXPECT_TRUE(rec(gate).calls.empty()) << "no body, no report";
    crate.node().setParent(&h.node());
    steps(1);
    crate.node().setParent(nullptr);
    steps(1);
    EXPECT_EQ(rec(gate).calls, (Calls{"enter crate 3", "exit crate 3"}));
    EXPECT_EQ(rec(h).calls, (Calls{"enter gate 0", "exit gate 0"}));
}

// The bounds follow every change they are made of, however often they were asked for before.
TEST_F(PhysicsTriggers, WorldBoundsFollowThePoseTheParentTheCentreAndTheSize) {
    Object& parent = world.scene.create("parent");
    Object& o = box("box", {0, 0, 0}, true, 0, &parent.node());
    BoxCollider& c = *o.get<BoxCollider>();
    auto expect = [&](glm::vec3 lo, glm::vec3 hi, const char* after) {
        const Aabb b = c.worldBounds();
        EXPECT_TRUE(glm::all(glm::equal(b.min, lo)) && glm::all(glm::equal(b.max, hi))) << after;
    };
    expect({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, "made");
    o.node().setLocalPosition({1, 0, 0});
    expect({0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}, "moved");
    parent.node().setLocalScale({2, 2, 2});
    expect({1.f, -1.f, -1.f}, {3.f, 1.f, 1.f}, "parent scaled");
    c.size = {1, 2, 1};
    expect({1.f, -2.f, -1.f}, {3.f, 2.f, 1.f}, "resized");
    c.center = {0, 0, 1};
    expect({1.f, -2.f, 1.f}, {3.f, 2.f, 3.f}, "centre moved");
}

struct PairCase {
    const char* name;
    bool volumeIsBody;
    bool otherIsBody;
    bool otherIsTrigger;
    Calls volumeCalls;
    Calls otherCalls;
};

class PhysicsPairs : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PhysicsPairs, PairsNeedABodyAndReportOnce) {
    const PairCase& c = GetParam();
    Object& v = volume("volume", {0, 0, 0});
    if (c.volumeIsBody) v.add<Rigidbody>().isKinematic = true;
    Object& o = box("other", {0.2f, 0, 0}, c.otherIsTrigger, 10);
    o.add<Recorder>();
    if (c.otherIsBody) o.add<Rigidbody>().isKinematic = true;
    steps(1);
    EXPECT_EQ(rec(v).calls, c.volumeCalls);
    EXPECT_EQ(rec(o).calls, c.otherCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsPairs,
    ::testing::Values(
        PairCase{"SolidWithoutBody", false, false, false, {}, {}},
        PairCase{"TriggerWithoutBody", false, false, true, {}, {}},
        PairCase{"SolidBody", false, true, false, {"enter other 10"}, {"enter volume 0"}},
        PairCase{"TriggerBody", false, true, true, {"enter other 10"}, {"enter volume 0"}},
        PairCase{"TwoTriggerBodies", true, true, true, {"enter other 10"}, {"enter volume 0"}},
        // A moving volume passing a static solid: only the volume's side is a body.
        PairCase{"VolumeBodyOverStaticSolid", true, false, false, {"enter other 10"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTriggers, CollidersOfOneBodyNeverPairWithEachOther) {
    Object& h = hero({0, 0, 0});
    box("sensor", {0, 0, 0}, true, 10, &h.node()).add<Recorder>();
    steps(2);
    EXPECT_TRUE(rec(h).calls.empty());
    EXPECT_EQ(world.physics.contactCount(), 0u);
}

struct SwitchCase {
    const char* name;
    std::function<void(Object& gate, Object& hero, bool on)> set;
    Calls gateCalls;
    Calls heroCalls;
};

class PhysicsSwitch : public PhysicsFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(PhysicsSwitch, SwitchingOffReportsExitAndOnAgainReenters) {
    const SwitchCase& c = GetParam();
    Object& gate = volume("gate", {0, 0, 0});
    Object& h = hero({0, 0, 0});
    steps(1);
    c.set(gate, h, false);
    steps(2);
    EXPECT_EQ(world.physics.contactCount(), 0u);
    c.set(gate, h, true);
    steps(1);
    EXPECT_EQ(rec(gate).calls, c.gateCalls);
    EXPECT_EQ(rec(h).calls, c.heroCalls);
}

const Calls kBothGateSide{"enter hero 10", "exit hero 10", "enter hero 10"};
const Calls kBothHeroSide{"enter gate 0", "exit gate 0", "enter gate 0"};

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsSwitch,
    ::testing::Values(
        SwitchCase{"DisableTrigger",
                   [](Object& g, Object&, bool on) { g.get<BoxCollider>()->setEnabled(on); },
                   kBothGateSide, kBothHeroSide},
        SwitchCase{"DisableBodyCollider",
                   [](Object&, Object& h, bool on) { h.get<BoxCollider>()->setEnabled(on); },
                   kBothGateSide, kBothHeroSide},
        // An inactive object hears nothing; the side that stays active hears the exit.
        SwitchCase{"DeactivateTrigger",
                   [](Object& g, Object&, bool on) { g.setActive(on); },
                   {"enter hero 10", "enter hero 10"},
                   kBothHeroSide},
        SwitchCase{"DeactivateBody",
                   [](Object&, Object& h, bool on) { h.setActive(on); },
                   kBothGateSide,
                   {"enter gate 0", "enter gate 0"}},
        // Without its body the hero's box is a plain solid, which no volume reports.
        SwitchCase{"DisableRigidbody",
                   [](Object&, Object& h, bool on) { h.get<Rigidbody>()->setEnabled(on); },
                   kBothGateSide, kBothHeroSide}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTriggers, DeactivatingAParentTakesTheChildVolumeOut) {
    Object& level = world.scene.create("level");
    Object& gate = box("gate", {0, 0, 0}, true, 0, &level.node());
    gate.add<Recorder>();
    Object& h = hero({0, 0, 0});
    steps(1);
    level.setActive(false);
    steps(1);
    EXPECT_EQ(rec(h).calls, (Calls{"enter gate 0", "exit gate 0"}));
}

// ---- Destruction ------------------------------------------------------------------------

using PhysicsDestroy = PhysicsFixture;

TEST_F(PhysicsDestroy, DestroyingTheBodyReportsExitToTheVolumeOnly) {
    Object& gate = volume("gate", {0, 0, 0});
    Object& h = hero({0, 0, 0});
    steps(2);
    world.scene.destroy(h);
    steps(2);
    EXPECT_EQ(rec(gate).calls,
              (Calls{"enter hero 10", "stay hero 10", "stay hero 10", "exit hero 10"}));
    EXPECT_EQ(world.physics.contactCount(), 0u);
    EXPECT_EQ(world.physics.colliderCount(), 1u);
}

TEST_F(PhysicsDestroy, DestroyingTheVolumeReportsExitToTheBody) {
    Object& gate = volume("gate", {0, 0, 0});
    Object& h = hero({0, 0, 0});
    steps(1);
    world.scene.destroyImmediate(gate);
    steps(1);
    EXPECT_EQ(rec(h).calls, (Calls{"enter gate 0", "exit gate 0"}));
}

TEST_F(PhysicsDestroy, SidesDyingTogetherHearNothing) {
    // A level torn down as a whole, as on a reload: its volume and its rider both go, the hero
    // stays.
    Object& level = world.scene.create("level");
    Object& gate = box("gate", {0, 0, 0}, true, 0, &level.node());
    gate.add<Recorder>();
    Object& rider = box("rider", {0, 0, 0}, false, 10, &level.node());
    rider.add<Rigidbody>().isKinematic = true;
    rider.add<Recorder>();
    Object& h = hero({0, 0, 0});
    steps(1);
    EXPECT_EQ(rec(gate).count("enter"), 2);
    EXPECT_EQ(rec(rider).calls, (Calls{"enter gate 0"}));
    Calls dyingHeard;
    rec(gate).mirror = rec(rider).mirror = &dyingHeard;
    world.scene.destroyImmediate(level);
    EXPECT_EQ(dyingHeard, Calls{});
    EXPECT_EQ(rec(h).calls, (Calls{"enter gate 0", "exit gate 0"}));
    EXPECT_EQ(world.physics.contactCount(), 0u);
}

TEST_F(PhysicsDestroy, ReloadingTheSceneTellsNoOneAboutLeaving) {
    // Whichever root goes first, the others are doomed too: a finish volume must not start its
    // sequence because the reload took the hero away.
    Object& before = volume("before", {0, 0, 0});
    Object& h = hero({0, 0, 0});
    Object& after = volume("after", {0, 0, 0});
    steps(1);
    Calls heard;
    rec(before).mirror = rec(h).mirror = rec(after).mirror = &heard;
    world.scene.load("next");
    EXPECT_EQ(heard, Calls{});
    EXPECT_EQ(world.physics.contactCount(), 0u);
    EXPECT_EQ(world.physics.colliderCount(), 0u);
}

TEST(PhysicsTeardown, EndingTheWorldTellsNoOneAboutLeaving) {
    Calls heard;
    {
        World world;
        for (const char* name : {"before", "hero", "after"}) {
            Object& o = world.scene.create(name);
            o.add<BoxCollider>().isTrigger = std::string(name) != "hero";
            if (std::string(name) == "hero") o.add<Rigidbody>().isKinematic = true;
            o.add<Recorder>().mirror = &heard;
        }
        world.frame(kStep);
        EXPECT_EQ(heard.size(), 4u);
        heard.clear();
    }
    EXPECT_EQ(heard, Calls{});
}

TEST_F(PhysicsDestroy, VolumeDestroyingItselfOnEnterLeavesNoPairsAndNoCalls) {
    Object& gate = volume("gate", {0, 0, 0});
    volume("next", {0, 0, 0});
    Object& h = hero({0, 0, 0});
    rec(gate).whenEntered = [&](Object&) { world.scene.destroyImmediate(gate); };
    steps(2);
    // The body never heard about the gate that vanished during its own enter call.
    EXPECT_EQ(rec(h).calls, (Calls{"enter next 0", "stay next 0"}));
    EXPECT_EQ(world.physics.contactCount(), 1u);
}

TEST_F(PhysicsDestroy, BodyDestroyedInAnEnterCallGetsExitsFromTheOtherVolumes) {
    Object& first = volume("first", {0, 0, 0});
    Object& second = volume("second", {0, 0, 0});
    hero({0, 0, 0});
    // Deferred: the body leaves at the end of the frame, the volumes hear it leave.
    rec(first).whenEntered = [&](Object& other) { world.scene.destroy(other); };
    steps(2);
    EXPECT_EQ(rec(first).calls, (Calls{"enter hero 10", "exit hero 10"}));
    EXPECT_EQ(rec(second).calls, (Calls{"enter hero 10", "exit hero 10"}));
}

TEST_F(PhysicsTriggers, CallsMayDisableOthersAndAddVolumesWhichJoinNextStep) {
    Object& first = volume("first", {0, 0, 0});
    Object& second = volume("second", {0, 0, 0});
    hero({0, 0, 0});
    Object* added = nullptr;
    rec(first).whenEntered = [&](Object&) {
        second.get<BoxCollider>()->setEnabled(false);
        added = &volume("added", {0, 0, 0});
    };
    steps(1);
    EXPECT_EQ(rec(*added).calls, Calls{});
    steps(1);
    EXPECT_EQ(rec(*added).calls, (Calls{"enter hero 10"}));
    // The second volume got its enter in the first step and its exit once disabled.
    EXPECT_EQ(rec(second).calls, (Calls{"enter hero 10", "exit hero 10"}));
}

// ---- Ray casts --------------------------------------------------------------------------

using PhysicsRaycast = PhysicsFixture;

struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    std::uint32_t mask;
    const char* object;  // nullptr: no hit
    glm::vec3 point;
};

class PhysicsRays : public PhysicsFixture, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRays, NearestHitOnTheMask) {
    const RayCase& c = GetParam();
    box("plain", {0, 0, 3}, false, 0);
    box("item", {0, 0, 5}, true, 20);
    box("figure", {0, 0, 10}, false, 21);
    box("behind", {0, 0, -5}, false, 20);
    box("off", {0, 0, 1}, false, 20).get<BoxCollider>()->setEnabled(false);
    box("hidden", {0, 0, 2}, false, 20).setActive(false);
    Object& turned = box("turned", {5, 0, 10}, false, 20);
    turned.get<BoxCollider>()->size = {4, 1, 1};
    turned.node().setEuler({0, 90, 0});  // now 4 long along z
    Object& diamond = box("diamond", {-5, 0, 10}, false, 20);
    diamond.get<BoxCollider>()->size = {2, 2, 2};
    diamond.node().setEuler({0, 45, 0});

    RayHit hit;
    const bool got = world.physics.raycast(c.origin, c.direction, c.mask, hit);
    ASSERT_EQ(got, c.object != nullptr);
    if (!got) return;
    EXPECT_EQ(hit.object->name(), c.object);
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
    EXPECT_NEAR(hit.point.z, c.point.z, 1e-4f);
    EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 1e-4f);
}

constexpr std::uint32_t kItems = Physics::layerBit(20) | Physics::layerBit(21);
const float kDiamondEdge = 10.f - (std::sqrt(2.f) - 0.5f);  // rotated face at x = -4.5

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRays,
    ::testing::Values(
        RayCase{"TriggersCountAndDisabledOrInactiveDoNot",
                {0, 0, 0},
                {0, 0, 1},
                kItems,
                "item",
                {0, 0, 4.5f}},
        RayCase{"OtherLayersAreIgnored",
                {0, 0, 0},
                {0, 0, 1},
                Physics::layerBit(21),
                "figure",
                {0, 0, 9.5f}},
        RayCase{"DefaultLayer", {0, 0, 0}, {0, 0, 1}, Physics::layerBit(0), "plain", {0, 0, 2.5f}},
        RayCase{"DirectionNeedNotBeUnitLength",
                {0, 0.2f, 0},
                {0, 0, 7},
                kItems,
                "item",
                {0, 0.2f, 4.5f}},
        RayCase{"NoLayersNoHit", {0, 0, 0}, {0, 0, 1}, 0u, nullptr, {}},
        RayCase{"Miss", {0, 3, 0}, {0, 0, 1}, kItems, nullptr, {}},
        RayCase{
            "OriginInsideHitsAtZero", {0, 0.1f, 5.2f}, {0, 0, 1}, kItems, "item", {0, 0.1f, 5.2f}},
        RayCase{"RotatedLongBox", {5, 0, 0}, {0, 0, 1}, kItems, "turned", {5, 0, 8}},
        RayCase{"RotatedBoxIsExactNotItsBounds",
                {-4.5f, 0, 0},
                {0, 0, 1},
                kItems,
                "diamond",
                {-4.5f, 0, kDiamondEdge}},
        RayCase{"DownwardRay", {0, 5, 5}, {0, -1, 0}, kItems, "item", {0, 0.5f, 5}},
        RayCase{"DiagonalRay", {-3, 0, 2}, {3, 0, 3}, kItems, "item", {-0.5f, 0, 4.5f}},
        RayCase{"BoxesBehindTheOriginAreIgnored",
                {0, 0, -3},
                {0, 0, 1},
                Physics::layerBit(20),
                "item",
                {0, 0, 4.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsRaycast, ScaledParentAndCenterOffset) {
    Object& parent = world.scene.create("parent");
    parent.node().setPosition({0, 0, 10});
    parent.node().setLocalScale({2, 2, 2});
    Object& child = box("child", {0, 0, 10}, false, 21, &parent.node());
    child.get<BoxCollider>()->center = {0, 0, 1};  // world box spans z 11..13
    RayHit hit;
    ASSERT_TRUE(world.physics.raycast({0, 0, 0}, {0, 0, 1}, kItems, hit));
    EXPECT_EQ(hit.object, &child);
    EXPECT_NEAR(hit.point.z, 11.f, 1e-4f);
}

// ---- Bodies -----------------------------------------------------------------------------

using PhysicsBodies = PhysicsFixture;

TEST_F(PhysicsBodies, FallsUnderGravityStepByStep) {
    Object& note = world.scene.create("banknote");
    note.node().setPosition({1, 10, 2});
    Rigidbody& rb = note.add<Rigidbody>();
    rb.mass = 10;
    steps(10);
    // Velocity first, then position: after n steps the drop is g dt^2 n (n + 1) / 2.
    const float g = 9.81f;
    EXPECT_NEAR(rb.velocity.y, -g * kStep * 10, 1e-4f);
    EXPECT_NEAR(note.node().position().y, 10.f - g * kStep * kStep * 55, 1e-4f);
    EXPECT_FLOAT_EQ(note.node().position().x, 1.f);
    EXPECT_FLOAT_EQ(rb.mass, 10.f);
}

TEST_F(PhysicsBodies, KinematicOrGravityFreeBodiesStayPut) {
    Object& a = world.scene.create("a");
    a.add<Rigidbody>().isKinematic = true;
    Object& b = world.scene.create("b");
    b.add<Rigidbody>().useGravity = false;
    steps(5);
    EXPECT_EQ(a.node().position(), glm::vec3(0.f));
    EXPECT_EQ(b.node().position(), glm::vec3(0.f));
}

struct FallCase {
    const char* name;
    std::function<void(BoxCollider&)> setUp;
    bool rests;
};

class PhysicsFall : public PhysicsFixture, public ::testing::WithParamInterface<FallCase> {};

TEST_P(PhysicsFall, RestsOnTopOfSolidBoxesOnly) {
    const FallCase& c = GetParam();
    Object& ground = box("ground", {0, -0.5f, 0}, false);  // top at y = 0
    ground.get<BoxCollider>()->size = {10, 1, 10};
    Object& note = box("banknote", {0.3f, 3, 0.2f}, false);
    note.get<BoxCollider>()->size = {0.5f, 0.2f, 0.5f};
    c.setUp(*note.get<BoxCollider>());
    Rigidbody& rb = note.add<Rigidbody>();
    rb.mass = 10;
    for (int i = 0; i < 120; ++i) world.frame(1.f / 60);
    if (c.rests) {
        EXPECT_NEAR(note.node().position().y, 0.1f, 1e-4f);  // bottom face on the top face
        EXPECT_EQ(rb.velocity, glm::vec3(0.f));
        EXPECT_NEAR(note.node().position().x, 0.3f, 1e-6f);
    } else {
        EXPECT_LT(note.node().position().y, -5.f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsFall,
    ::testing::Values(
        FallCase{"SolidCollider", [](BoxCollider&) {}, true},
        FallCase{"DisabledCollider", [](BoxCollider& c) { c.setEnabled(false); }, false},
        FallCase{"TriggerCollider", [](BoxCollider& c) { c.isTrigger = true; }, false},
        FallCase{"Beside",
                 [](BoxCollider& c) {
                     c.center = {20, 0, 0};
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, OtherBodiesAreNotGroundAndTheGroundsTopIsItsBounds) {
    // A ground turned 45 degrees about z: its bounds' top is at sqrt(2) / 2.
    Object& ground = box("ground", {0, 0, 0}, false);
    ground.node().setEuler({0, 0, 45});
    Object& kinematic = box("cart", {0, 3, 0}, false);
    kinematic.add<Rigidbody>().isKinematic = true;
    Object& note = box("banknote", {0, 6, 0}, false);
    note.get<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    note.add<Rigidbody>();
    steps(200);
    EXPECT_NEAR(note.node().position().y, std::sqrt(2.f) / 2 + 0.1f, 1e-4f);
}

TEST_F(PhysicsBodies, BodyAddedToAChildFallsFromWhereItIs) {
    Object& hand = world.scene.create("hand");
    hand.node().setPosition({0, 5, 0});
    Object& note = world.scene.create("banknote", &hand.node());
    note.node().setLocalPosition({0, 1, 0});
    steps(1);
    note.node().setParent(nullptr);
    note.add<Rigidbody>().mass = 10;
    steps(1);
    EXPECT_NEAR(note.node().position().y, 6.f - 9.81f * kStep * kStep, 1e-5f);
    EXPECT_EQ(hand.node().position(), glm::vec3(0, 5, 0));
}

TEST_F(PhysicsBodies, FallingBodyEntersAndLeavesAVolume) {
    Object& gate = volume("zone", {0, 0, 0});
    Object& note = box("banknote", {0, 1.2f, 0}, false, 3);
    note.get<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    note.add<Rigidbody>();
    steps(60);
    ASSERT_GE(rec(gate).calls.size(), 2u);
    EXPECT_EQ(rec(gate).calls.front(), "enter banknote 3");
    EXPECT_EQ(rec(gate).calls.back(), "exit banknote 3");
    EXPECT_EQ(rec(gate).count("exit"), 1);
}

// ---- Allocation ---------------------------------------------------------------------------

// Counts calls without allocating, so the count below is the physics' own.
class Tally : public Component {
    ENGINE_COMPONENT(Tally)
public:
    int enters = 0, stays = 0, exits = 0;
    void onTriggerEnter(Object&) override { ++enters; }
    void onTriggerStay(Object&) override { ++stays; }
    void onTriggerExit(Object&) override { ++exits; }
};

TEST(PhysicsAlloc, WarmStepsAllocateNothing) {
    World world;
    Object& floor = world.scene.create("floor");
    floor.node().setPosition({0, -0.5f, 50});
    floor.add<BoxCollider>().size = {10, 1, 100};
    for (int i = 0; i < 50; ++i) {
        Object& v = world.scene.create("volume");
        v.node().setPosition({0, 1, i * 2.f});
        v.add<BoxCollider>().isTrigger = true;
        v.add<Tally>();
        Object& note = world.scene.create("banknote");
        note.node().setPosition({0.3f, 1.f + i * 0.1f, i * 2.f + 0.2f});
        note.add<BoxCollider>().size = {0.4f, 0.05f, 0.2f};
        note.add<Rigidbody>();
    }
    Object& h = world.scene.create("hero");
    h.setLayer(10);
    h.add<BoxCollider>();
    h.add<Rigidbody>().isKinematic = true;
    Tally& seen = h.add<Tally>();
    auto run = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            h.node().setPosition({0, 1, (i % 250) * 0.4f});
            world.physics.step(kStep);
        }
    };
    run(0, 250);  // one lap: every scratch buffer reaches its size
    engine_test::AllocCounter::start();
    run(250, 750);
    EXPECT_EQ(engine_test::AllocCounter::stop(), 0u);
    EXPECT_GE(seen.enters, 50);
    EXPECT_GE(seen.exits, 50);
}

}  // namespace
