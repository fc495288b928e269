#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "support/Frame.h"

using namespace engine;

namespace {

using engine_test::kFrame;

::testing::AssertionResult near(const glm::vec3& actual, const glm::vec3& expected,
                                float tol = 1e-4f) {
    if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

struct TweenFixture : ::testing::Test {
    World world;
    Object& obj = world.scene.create("x");
    Node& node = obj.node();
    int calls = 0;

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    Callback count() {
        return [this] { ++calls; };
    }
};

// A component field driven by a float tween.
struct Gauge : Component {
    ENGINE_COMPONENT(Gauge)
public:
    float level = 0.f;
};

// Created in the per-frame step, before the tween phase of the same frame.
struct Starter : Component {
    ENGINE_COMPONENT(Starter)
public:
    int fired = 0;
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        tweens().moveLocal(object(), {0, 0, 10}, 1.f).setEase(Ease::Linear);
        tweens().delayedCall(
            0.f, [this] { ++fired; }, true, &object());
    }
};

}  // namespace

// --- timing ---

using TweenTiming = TweenFixture;

TEST_F(TweenTiming, InOutSineMoveIsHalfwayAtHalfTimeAndEndsOnTheLastFrame) {
    world.tweens.moveLocal(obj, {0, 10, 0}, 1.f).setEase(Ease::InOutSine).onComplete(count());
    frames(29);
    EXPECT_LT(node.localPosition().y, 4.9f);
    frames(1);  // 0.5 s
    EXPECT_TRUE(near(node.localPosition(), {0, 5, 0}));
    frames(29);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(node.localPosition().y, 10.f);
    frames(1);                                             // 1 s
    EXPECT_EQ(node.localPosition(), glm::vec3(0, 10, 0));  // the end value exactly
    EXPECT_EQ(calls, 1);
    frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world.tweens.activeCount(), 0u);
}

TEST_F(TweenTiming, DefaultEaseIsOutQuad) {
    world.tweens.moveLocal(obj, {0, 0, 1}, 1.f);
    frames(30);
    EXPECT_NEAR(node.localPosition().z, 0.75f, 1e-4f);
}

TEST_F(TweenTiming, StartValuesAreReadWhenTheDelayIsOver) {
    world.tweens.moveLocal(obj, {10, 0, 0}, 1.f).setEase(Ease::Linear).setDelay(0.5f);
    frames(15);
    node.setLocalPosition({2, 0, 0});  // moved by someone else during the delay
    frames(15);                        // 0.5 s: just started, nothing moved yet
    EXPECT_TRUE(near(node.localPosition(), {2, 0, 0}));
    frames(30);  // halfway from where the object was when the tween started
    EXPECT_TRUE(near(node.localPosition(), {6, 0, 0}));
    frames(30);
    EXPECT_EQ(node.localPosition(), glm::vec3(10, 0, 0));
}

TEST_F(TweenTiming, ZeroDurationCompletesAtTheFirstFramePastTheDelay) {
    world.tweens.moveLocal(obj, {1, 2, 3}, 0.f).setDelay(0.25f).onComplete(count());
    frames(14);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node.localPosition(), glm::vec3(0));
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node.localPosition(), glm::vec3(1, 2, 3));
}

TEST_F(TweenTiming, DelaysAndDurationsEndOnTheFrameTheTimeIsReached) {
    struct Case {
        float seconds;
        float dt;
        int frame;  // the frame after creation in which the delayed call and the tween finish
    };
    const Case cases[] = {{0.f, kFrame, 1},   {kFrame, kFrame, 1},        {0.25f, kFrame, 15},
                          {0.5f, kFrame, 30}, {0.35f * 0.25f, kFrame, 6}, {0.3f, 0.1f, 3}};
    for (const auto& c : cases) {
        World w;
        Object& o = w.scene.create("o");
        int frame = 0, callAt = 0, tweenAt = 0, floatAt = 0;
        float value = 0.f;
        w.tweens.delayedCall(
            c.seconds, [&] { callAt = frame; }, true);
        w.tweens.moveLocal(o, {1, 0, 0}, c.seconds).onComplete([&] { tweenAt = frame; });
        w.tweens.value(o, &value, 1.f, c.seconds).onComplete([&] { floatAt = frame; });
        for (frame = 1; frame <= 40 && !(callAt && tweenAt && floatAt); ++frame) w.frame(c.dt);
        EXPECT_EQ(callAt, c.frame) << c.seconds << " s in frames of " << c.dt;
        EXPECT_EQ(tweenAt, c.frame) << c.seconds << " s in frames of " << c.dt;
        EXPECT_EQ(floatAt, c.frame) << c.seconds << " s in frames of " << c.dt;
        EXPECT_EQ(value, 1.f);
    }
}

TEST_F(TweenTiming, RealTimeRunsWhileGameTimeIsFrozen) {
    Object& other = world.scene.create("other");
    int real = 0, game = 0;
    world.tweens.delayedCall(
        0.5f, [&] { ++real; }, true);
    world.tweens.delayedCall(
        0.5f, [&] { ++game; }, false, &obj);
    world.tweens.moveLocal(obj, {1, 0, 0}, 1.f);
    world.tweens.moveLocal(other, {1, 0, 0}, 1.f).setRealTime();
    auto& frozen = obj.add<Gauge>();
    auto& running = other.add<Gauge>();
    world.tweens.value(obj, &frozen.level, 1.f, 1.f).setEase(Ease::Linear);
    world.tweens.value(other, &running.level, 1.f, 1.f).setEase(Ease::Linear).setRealTime();
    world.time.timeScale = 0.f;
    frames(30);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(node.localPosition().x, 0.f);
    EXPECT_NEAR(other.node().localPosition().x, 0.75f, 1e-4f);
    EXPECT_EQ(frozen.level, 0.f);
    EXPECT_NEAR(running.level, 0.5f, 1e-4f);
    frames(120);
    EXPECT_EQ(game, 0);
    world.time.timeScale = 1.f;
    frames(30);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 1);
}

TEST_F(TweenTiming, WorkStartedDuringAFrameCountsFromThatFrame) {
    auto& s = obj.add<Starter>();
    frames(1);
    EXPECT_EQ(s.fired, 1);  // a zero delay fires in the frame it was made in
    EXPECT_EQ(node.localPosition().z, 0.f);
    frames(30);
    EXPECT_TRUE(near(node.localPosition(), {0, 0, 5}));
}

// --- eases ---

TEST(TweenEase, CurvesHitTheirKnownValues) {
    const Ease all[] = {Ease::Unset,     Ease::Linear,     Ease::InSine,     Ease::OutSine,
                        Ease::InOutSine, Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,
                        Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart,
                        Ease::OutQuart,  Ease::InOutQuart, Ease::InExpo,     Ease::OutExpo,
                        Ease::InOutExpo, Ease::InBack,     Ease::OutBack,    Ease::InOutBack,
                        Ease::OutBounce, Ease::OutElastic};
    for (Ease e : all) {
        EXPECT_NEAR(evaluate(e, 0.f), 0.f, 1e-3f) << static_cast<int>(e);
        EXPECT_NEAR(evaluate(e, 1.f), 1.f, 1e-5f) << static_cast<int>(e);
    }
    struct Case {
        Ease ease;
        float t, value;
    };
    const Case cases[] = {
        {Ease::Unset, 0.5f, 0.75f},          {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.292893f},     {Ease::OutSine, 0.5f, 0.707107f},
        {Ease::InOutSine, 0.25f, 0.146447f}, {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},       {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(evaluate(c.ease, c.t), c.value, 1e-4f)
            << static_cast<int>(c.ease) << " at " << c.t;
}

TEST_F(TweenFixture, OvershootingEasesAreNotClamped) {
    world.tweens.moveLocal(obj, {0, 1, 0}, 1.f).setEase(Ease::OutBack);
    frames(30);
    EXPECT_NEAR(node.localPosition().y, 1.0876975f, 1e-4f);
}

// --- properties ---

using TweenProperties = TweenFixture;

TEST_F(TweenProperties, RotateLocalHalfTurnEndsAtEuler180) {
    world.tweens.rotateLocal(obj, {0, 0, 180}, 0.35f);
    frames(21);  // 0.35 s
    const glm::vec3 e = node.localEuler();
    EXPECT_NEAR(e.x, 0.f, 1e-3f);
    EXPECT_NEAR(e.y, 0.f, 1e-3f);
    EXPECT_NEAR(e.z, 180.f, 1e-3f);
}

TEST_F(TweenProperties, TurnsStartedTogetherEachEndOnTheirOwnAngles) {
    const glm::vec3 angles[] = {{0, 0, 180}, {0, 0, 180}, {0, 90, 0}, {0, 0, 180}, {30, 0, 0}};
    std::vector<Object*> objs;
    for (const glm::vec3& a : angles) {
        objs.push_back(&world.scene.create("turned"));
        world.tweens.rotateLocal(*objs.back(), a, 0.5f);
    }
    frames(30);
    for (std::size_t i = 0; i < objs.size(); ++i) {
        const glm::quat want = eulerToQuat(angles[i]);
        EXPECT_NEAR(std::fabs(glm::dot(objs[i]->node().localRotation(), want)), 1.f, 1e-5f) << i;
    }
}

TEST_F(TweenProperties, RotationsTakeTheShortWayEulerAnglesDoNot) {
    struct Case {
        bool quaternion;
        float halfwayZ;
    };
    const Case cases[] = {{true, 0.f}, {false, 180.f}};
    for (const auto& c : cases) {
        node.setLocalEuler({0, 0, 350});
        if (c.quaternion) {
            world.tweens.rotateLocal(obj, {0, 0, 10}, 1.f).setEase(Ease::Linear);
        } else {
            world.tweens.eulerLocal(obj, {0, 0, 10}, 1.f).setEase(Ease::Linear);
        }
        frames(30);
        EXPECT_NEAR(deltaAngle(node.localEuler().z, c.halfwayZ), 0.f, 1e-2f) << c.quaternion;
        frames(30);
        EXPECT_NEAR(deltaAngle(node.localEuler().z, 10.f), 0.f, 1e-3f) << c.quaternion;
    }
}

TEST_F(TweenProperties, WorldTweensWorkThroughTheParent) {
    Object& parent = world.scene.create("parent");
    parent.node().setPosition({10, 0, 0});
    parent.node().setLocalEuler({0, 90, 0});
    Object& child = world.scene.create("child", &parent.node());
    // The parent turns meanwhile; its tween is applied first, so the child's targets stay world.
    world.tweens.euler(parent, {0, 90, 30}, 0.5f);
    world.tweens.move(child, {10, 5, 0}, 0.5f);
    world.tweens.rotate(child, {0, 0, 0}, 0.5f);
    frames(15);
    EXPECT_NEAR(parent.node().euler().z, 22.5f, 1e-3f);  // OutQuad at 0.5
    frames(15);
    EXPECT_TRUE(near(child.node().position(), {10, 5, 0}));
    EXPECT_NEAR(std::fabs(glm::dot(child.node().rotation(), glm::quat(1, 0, 0, 0))), 1.f, 1e-5f);
}

TEST_F(TweenProperties, ScaleAndFloatTweens) {
    auto& g = obj.add<Gauge>();
    g.level = 2.f;
    world.tweens.scaleLocal(obj, {3, 3, 3}, 1.f).setEase(Ease::Linear);
    world.tweens.value(obj, &g.level, 4.f, 1.f).setEase(Ease::Linear);
    frames(30);
    EXPECT_TRUE(near(node.localScale(), {2, 2, 2}));
    EXPECT_NEAR(g.level, 3.f, 1e-4f);
    frames(30);
    EXPECT_EQ(g.level, 4.f);
}

// --- paths ---

using TweenPath = TweenFixture;

TEST_F(TweenPath, ConstantSpeedAlongStraightSegments) {
    const glm::vec3 pts[] = {{0, 1, 0}, {0, 1, 3}};  // lengths 1 and 3
    world.tweens.path(obj, pts, 2, 1.f, true).setEase(Ease::Linear).onComplete(count());
    struct Step {
        int frames;
        glm::vec3 at;
    };
    const Step steps[] = {{6, {0, 0.4f, 0}}, {9, {0, 1, 0}}, {15, {0, 1, 1}}, {30, {0, 1, 3}}};
    for (const auto& s : steps) {
        frames(s.frames);
        EXPECT_TRUE(near(node.localPosition(), s.at)) << "after " << s.frames;
    }
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenPath, StartsWhereTheObjectIsOnceTheDelayIsOver) {
    Object& parent = world.scene.create("parent");
    parent.node().setPosition({10, 0, 0});
    struct Case {
        bool local;
        glm::vec3 point;  // local (0, 0, 2) either way
    };
    const Case cases[] = {{true, {0, 0, 2}}, {false, {10, 0, 2}}};
    for (const auto& c : cases) {
        Object& o = world.scene.create("o", &parent.node());
        glm::vec3 pts[] = {c.point};
        world.tweens.path(o, pts, 1, 0.5f, c.local).setEase(Ease::Linear).setDelay(0.1f);
        pts[0] = {99, 99, 99};  // the points were copied
        frames(3);
        o.node().setLocalPosition({0, 0, 6});  // where the path starts from
        frames(3 + 15);
        EXPECT_TRUE(near(o.node().localPosition(), {0, 0, 4})) << c.local;
        frames(15);
        EXPECT_TRUE(near(o.node().localPosition(), {0, 0, 2})) << c.local;
    }
}

TEST_F(TweenPath, HalfwayByDistanceUnderSineInOut) {
    const glm::vec3 pts[] = {{0, 3, 0}, {0, 0, 0}};  // the hop of a range delete from (0, 2, 0)
    node.setLocalPosition({0, 2, 0});
    world.tweens.path(obj, pts, 2, 0.5f, true).setEase(Ease::InOutSine);
    frames(15);
    EXPECT_TRUE(
        near(node.localPosition(), {0, 2, 0}));  // 1 up and 3 down: halfway is 1 down from the top
    frames(15);
    EXPECT_EQ(node.localPosition(), glm::vec3(0));
}

// --- safety ---

using TweenSafety = TweenFixture;

TEST_F(TweenSafety, WorkOnADestroyedObjectIsDroppedWithoutCallback) {
    auto& g = obj.add<Gauge>();
    world.tweens.moveLocal(obj, {1, 0, 0}, 1.f).onComplete(count());
    world.tweens.value(obj, &g.level, 1.f, 1.f).onComplete(count());
    const glm::vec3 pts[] = {{1, 1, 1}};
    world.tweens.path(obj, pts, 1, 0.5f, true).onComplete(count());
    world.tweens.rotateLocal(obj, {0, 0, 180}, 0.1f).setDelay(0.5f).onComplete(count());
    world.tweens.delayedCall(0.2f, count(), true, &obj);
    world.tweens.delayedCall(0.2f, count(), false, &obj);
    frames(5);
    world.scene.destroy(obj);
    frames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.tweens.activeCount(), 0u);
}

// An object deleted at once by a callback of the same pass: its float tweens, later in that
// pass, must see it gone before they write to its components.
TEST_F(TweenSafety, AnObjectDeletedEarlierInThePassIsNotWrittenTo) {
    Object& doomed = world.scene.create("doomed");
    auto& g = doomed.add<Gauge>();
    world.tweens.moveLocal(obj, {1, 0, 0}, 0.5f).onComplete([this, &doomed] {
        world.scene.destroyImmediate(doomed);
    });
    world.tweens.value(doomed, &g.level, 1.f, 1.f).onComplete(count());
    frames(29);
    EXPECT_GT(g.level, 0.f);
    frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.tweens.activeCount(), 0u);
}

TEST_F(TweenSafety, KillAllStopsWithoutCompleting) {
    Object& other = world.scene.create("other");
    world.tweens.moveLocal(obj, {1, 0, 0}, 1.f).onComplete(count());
    world.tweens.rotateLocal(obj, {0, 90, 0}, 1.f).onComplete(count());
    world.tweens.delayedCall(0.6f, count(), true, &obj);
    world.tweens.moveLocal(other, {1, 0, 0}, 1.f).onComplete(count());
    frames(30);
    const glm::vec3 at = node.localPosition();
    EXPECT_EQ(world.tweens.killAll(obj), 3);
    frames(60);
    EXPECT_EQ(node.localPosition(), at);
    EXPECT_EQ(calls, 1);  // only the other object's tween
}

TEST_F(TweenSafety, KillWithCompletionJumpsToTheEnd) {
    TweenRef a = world.tweens.moveLocal(obj, {0, 0, 5}, 1.f).onComplete(count());
    TweenRef b = world.tweens.delayedCall(3.f, count(), true);
    frames(10);
    a.kill(true);
    b.kill(false);
    EXPECT_EQ(node.localPosition(), glm::vec3(0, 0, 5));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b);
    frames(200);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenSafety, StaleRefsDoNotTouchTheTweenThatReusedTheirSlot) {
    TweenRef old = world.tweens.moveLocal(obj, {1, 0, 0}, 0.1f);
    frames(10);
    EXPECT_FALSE(old.active());
    TweenRef fresh =
        world.tweens.moveLocal(obj, {0, 8, 0}, 1.f).setEase(Ease::Linear).onComplete(count());
    old.setEase(Ease::InExpo).setDelay(5.f).kill(true);
    EXPECT_TRUE(fresh.active());
    frames(30);
    EXPECT_TRUE(near(node.localPosition(), {0.5f, 4, 0}));
    frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenSafety, ClearDropsEverything) {
    world.tweens.moveLocal(obj, {1, 0, 0}, 1.f).onComplete(count());
    world.tweens.delayedCall(0.1f, count(), true);
    world.tweens.clear();
    EXPECT_EQ(world.tweens.activeCount(), 0u);
    frames(100);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node.localPosition(), glm::vec3(0));
}

// --- order and callbacks ---

using TweenOrder = TweenFixture;

TEST_F(TweenOrder, TheTweenStartedLastWinsEachFrame) {
    world.tweens.moveLocal(obj, {10, 0, 0}, 1.f).setEase(Ease::Linear);
    frames(6);
    world.tweens.moveLocal(obj, {-10, 0, 0}, 0.5f).setEase(Ease::Linear).onComplete(count());
    world.tweens.moveLocal(obj, {0, 0, 0}, 0.2f).setDelay(2.f);  // not yet playing: writes nothing
    frames(15);
    // The newer one read its start in its first pass, after the older one had written.
    const float start = 10.f * 7 / 60;
    EXPECT_NEAR(node.localPosition().x, start + (-10.f - start) * 0.5f, 1e-3f);
    frames(15);
    EXPECT_EQ(node.localPosition().x, -10.f);
    frames(1);  // the older tween goes on once the newer is done
    EXPECT_NEAR(node.localPosition().x, 10.f * 37 / 60, 1e-3f);
}

TEST_F(TweenOrder, CallbacksStartTweensThatBeginOnTheNextFrame) {
    world.tweens.moveLocal(obj, {0, 0, 1}, 0.5f).onComplete([this] {
        world.tweens.moveLocal(obj, {0, 0, 3}, 1.f).setEase(Ease::Linear).onComplete(count());
        world.tweens.delayedCall(0.f, count(), true);
    });
    frames(30);
    EXPECT_EQ(node.localPosition().z, 1.f);
    EXPECT_EQ(calls, 0);  // not run in the pass that created them
    frames(1);
    EXPECT_EQ(calls, 1);
    frames(29);
    EXPECT_NEAR(node.localPosition().z, 2.f, 1e-4f);
    frames(30);
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenOrder, CallbacksMayKillClearAndDestroy) {
    Object& victim = world.scene.create("victim");
    TweenRef later = world.tweens.moveLocal(victim, {5, 0, 0}, 2.f).onComplete(count());
    world.tweens.delayedCall(
        0.1f,
        [&] {
            later.kill(false);
            world.scene.destroy(victim);
            world.tweens.moveLocal(victim, {1, 1, 1}, 0.1f).onComplete(count());  // gone next frame
        },
        false);
    world.tweens.delayedCall(
        0.1f,
        [&] {
            // Started after the chain above, in the same pass, then everything is cleared.
            world.tweens.delayedCall(0.f, count(), true);
            world.tweens.clear();
        },
        false);
    world.tweens.moveLocal(obj, {0, 1, 0}, 0.5f).onComplete(count());
    frames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.tweens.activeCount(), 0u);
    world.tweens.moveLocal(obj, {0, 2, 0}, 0.1f).onComplete(count());
    frames(6);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenOrder, ManyFlipsOfAStackLandInOrder) {
    // Each banknote waits for a delay of its own, then hops along a path with a half turn.
    constexpr int kCount = 4;
    std::vector<Object*> notes;
    std::vector<int> landed;
    for (int i = 0; i < kCount; ++i) {
        Object& o = world.scene.create("note");
        o.node().setLocalPosition({0, 0.1f * i, 0});
        notes.push_back(&o);
        const float d = 0.35f * inverseLerp(kCount, 0, static_cast<float>(i));
        const glm::vec3 to{0, 0.1f * (kCount - 1 - i), 0};
        world.tweens.delayedCall(
            d,
            [&, i, to] {
                const glm::vec3 pts[] = {to + glm::vec3(0, 3, 0), to};
                world.tweens.path(*notes[i], pts, 2, 0.35f, true).setEase(Ease::InOutSine);
                world.tweens.rotateLocal(*notes[i], {0, 0, 180}, 0.35f).onComplete([&, i] {
                    landed.push_back(i);
                });
            },
            true, &o);
    }
    frames(42);  // 0.7 s: the last flip starts at 0.35 s and lasts 0.35 s
    EXPECT_EQ(landed, (std::vector<int>{3, 2, 1, 0}));
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(near(notes[i]->node().localPosition(), {0, 0.1f * (kCount - 1 - i), 0})) << i;
}

// The capacity counts tweens running at once, whatever room was made for them ahead.
TEST_F(TweenFixture, CapacityDoublesOnlyWhenMoreThanItRunAtOnce) {
    world.tweens.setup(true, true, TweenLog::Verbose, 4, 8);
    const int c = world.tweens.capacity();
    world.tweens.reserve(static_cast<std::size_t>(8 * c));
    auto start = [&](int n) {
        Log::startCapture();
        for (int i = 0; i < n; ++i) world.tweens.moveLocal(obj, {0, 1, 0}, 0.1f);
        int grown = 0;
        for (const auto& l : Log::stopCapture())
            grown += l.find("TWEEN POOL GROWN TO") != std::string::npos;
        return grown;
    };
    EXPECT_EQ(start(c), 0);
    EXPECT_EQ(world.tweens.capacity(), c);
    EXPECT_EQ(start(1), 1) << "one more than the capacity at once";
    EXPECT_EQ(world.tweens.capacity(), 2 * c);
    frames(10);
    EXPECT_EQ(start(2 * c), 0) << "as many at once again: within the capacity";
    frames(10);
    EXPECT_EQ(start(4 * c + 1), 2) << "past twice, then past four times the first capacity";
    EXPECT_EQ(world.tweens.capacity(), 8 * c);
    EXPECT_GE(world.tweens.room(), static_cast<std::size_t>(8 * c));
}

TEST_F(TweenFixture, PoolGrowsPastItsCapacityAndSaysSo) {
    world.tweens.setup(true, true, TweenLog::Verbose, 4, 8);
    EXPECT_GE(world.tweens.capacity(), 4);
    Log::startCapture();
    for (int i = 0; i < 300; ++i) world.tweens.moveLocal(obj, {0, 1, 0}, 0.1f).onComplete(count());
    const auto lines = Log::stopCapture();
    EXPECT_GE(world.tweens.capacity(), 300);
    bool grown = false;
    for (const auto& l : lines) grown = grown || l.find("TWEEN POOL GROWN TO") != std::string::npos;
    EXPECT_TRUE(grown);
    frames(6);
    EXPECT_EQ(calls, 300);
}
