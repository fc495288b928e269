#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/data/Codecs.h"
#include "engine/data/Context.h"
#include "engine/data/Curve.h"
#include "engine/data/TrackPath.h"

enum class dvLevel { none, some };
ENGINE_ENUM_NAMES(dvLevel, "none", "some")

using namespace engine;

namespace {

// Plain fields side by side, one that is not authored between them, and values copied through
// their codecs among them.
struct dvSpan {
    ENGINE_RECORD(dvSpan)
    int a = 0;
    float b = 0.f;
    int unlisted = 0;
    glm::vec3 c{0.f};
    std::string name;
    bool d = false;
    dvLevel e = dvLevel::none;
    std::vector<int> list;
    static void reflect(Reflector<dvSpan>& r) {
        r.field("a", &dvSpan::a)
            .field("b", &dvSpan::b)
            .field("c", &dvSpan::c)
            .field("name", &dvSpan::name)
            .field("d", &dvSpan::d)
            .field("e", &dvSpan::e)
            .field("list", &dvSpan::list);
    }
};

TEST(DataCurve, HermiteBetweenKeysAndFlatOutside) {
    Curve lin = Curve::linear(0.f, 0.f, 2.f, 4.f);
    EXPECT_FLOAT_EQ(lin.evaluate(0.5f), 1.f);
    EXPECT_FLOAT_EQ(lin.evaluate(1.5f), 3.f);
    EXPECT_FLOAT_EQ(lin.evaluate(-1.f), 0.f);
    EXPECT_FLOAT_EQ(lin.evaluate(3.f), 4.f);

    // Flat tangents: smoothstep from 0 to 1.
    Curve ease({{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
    EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
    EXPECT_NEAR(ease.evaluate(0.25f), 0.15625f, 1e-6f);

    // Tangents are slopes per unit time and scale with the key spacing.
    Curve bump({{0.f, 0.f, 0.f, 4.f}, {2.f, 0.f, -4.f, 0.f}});
    EXPECT_NEAR(bump.evaluate(1.f), 0.5f * 2.f * (4.f + 4.f) / 4.f, 1e-6f);

    Curve three({{0.f, 1.f, 0.f, 0.f}, {1.f, 3.f, 0.f, 0.f}, {2.f, 2.f, 0.f, 0.f}});
    EXPECT_FLOAT_EQ(three.evaluate(1.f), 3.f);
    EXPECT_FLOAT_EQ(three.evaluate(1.5f), 2.5f);

    EXPECT_FLOAT_EQ(Curve().evaluate(0.3f), 0.f);
    EXPECT_FLOAT_EQ(Curve::constant(7.f).evaluate(0.3f), 7.f);
}

TEST(DataTrackPath, WalksByDistanceAndStopsAtTheEnds) {
    TrackPath p;
    p.points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    EXPECT_FLOAT_EQ(p.length(), 20.f);
    EXPECT_EQ(p.pointAt(5.f), glm::vec3(0, 0, 5));
    EXPECT_EQ(p.pointAt(15.f), glm::vec3(5, 0, 10));
    EXPECT_EQ(p.pointAt(-3.f), glm::vec3(0, 0, 0));
    EXPECT_EQ(p.pointAt(99.f), glm::vec3(10, 0, 10));

    auto forward = [](const glm::quat& q) { return q * glm::vec3(0, 0, 1); };
    auto up = [](const glm::quat& q) { return q * glm::vec3(0, 1, 0); };
    EXPECT_NEAR(glm::distance(forward(p.rotationAt(5.f)), glm::vec3(0, 0, 1)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(forward(p.rotationAt(15.f)), glm::vec3(1, 0, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(forward(p.rotationAt(50.f)), glm::vec3(1, 0, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(up(p.rotationAt(15.f)), glm::vec3(0, 1, 0)), 0.f, 1e-5f);
}

TEST(DataTrackPath, DegeneratePaths) {
    TrackPath none;
    EXPECT_FLOAT_EQ(none.length(), 0.f);
    EXPECT_EQ(none.pointAt(1.f), glm::vec3(0.f));
    TrackPath one;
    one.points = {{1, 2, 3}};
    EXPECT_EQ(one.pointAt(4.f), glm::vec3(1, 2, 3));
    TrackPath repeated;
    repeated.points = {{0, 0, 0}, {0, 0, 0}, {0, 0, 4}};
    EXPECT_EQ(repeated.pointAt(2.f), glm::vec3(0, 0, 2));
    EXPECT_NEAR(glm::distance(repeated.rotationAt(0.f) * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)),
                0.f, 1e-5f);
}

}  // namespace

TEST(DataCopy, CopiesEveryAuthoredFieldAndNothingElse) {
    dvSpan from;
    from.a = 7;
    from.b = 2.5f;
    from.unlisted = 11;
    from.c = {1.f, -0.f, 3.f};
    from.name = "a name too long to sit inside the string";
    from.d = true;
    from.e = dvLevel::some;
    from.list = {4, 5};
    CopyContext ctx;
    // Twice: the second copy goes the way the first one worked out.
    for (int round = 0; round < 2; ++round) {
        dvSpan to;
        to.unlisted = 42;
        codec::copyFields(Types::record<dvSpan>(), &from, &to, ctx);
        EXPECT_EQ(to.a, 7);
        EXPECT_EQ(to.b, 2.5f);
        EXPECT_EQ(to.unlisted, 42) << "a member that is not authored keeps its value";
        EXPECT_EQ(to.c, from.c);
        EXPECT_TRUE(std::signbit(to.c.y));
        EXPECT_EQ(to.name, from.name);
        EXPECT_TRUE(to.d);
        EXPECT_EQ(to.e, dvLevel::some);
        EXPECT_EQ(to.list, from.list);
    }
}
