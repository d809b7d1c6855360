// Vector and rotation maths the board and the previews rely on.
#include <gtest/gtest.h>

#include "engine/world.h"

using namespace eng;

TEST(Math, EulerRoundTripsAndTurnsForwardTowardRight) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},    {{0, 90, 0}, {1, 0, 0}},
        {{0, 180, 0}, {0, 0, -1}}, {{90, 0, 0}, {0, -1, 0}}, // pitch down
        {{-90, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        // The last case pins the sign of the pitch: a positive x angle turns forward down to {0,
        // -1, 0}, a negative one turns it up.
        Quat q = Quat::euler(c.euler);
        EXPECT_TRUE(nearlyEqual(q * Vec3::forward(), c.forward)) << c.euler.x << "," << c.euler.y;
    }
    // The comparison is between rotations, not angle triples, because one rotation has several
    // triples: {0, 180, 180} and {180, 0, 0} turn an object the same way.
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{45, 0, 0}, Vec3{0, 180, 180}, Vec3{300, 100, 5}}) {
        Quat q = Quat::euler(e);
        EXPECT_TRUE(nearlyEqual(Quat::euler(q.eulerAngles()), q)) << e.x << "," << e.y << "," << e.z;
    }
    // An angle given as -90 reads back as 270, so code that compares read-back angles must expect
    // the wrapped value.
    Vec3 e = Quat::euler(0, -90, 0).eulerAngles();
    EXPECT_NEAR(e.y, 270, 1e-3);
}

TEST(Math, LookAtAndMoveTowards) {
    World w;
    Object& o = w.createObject("turret");
    o.transform().lookAt({0, 0, -5});
    EXPECT_TRUE(nearlyEqual(o.transform().forward(), {0, 0, -1}));
    Quat before = o.transform().rotation();
    o.transform().lookAt(o.transform().position()); // zero direction: unchanged, no NaN
    EXPECT_TRUE(nearlyEqual(o.transform().rotation(), before));
    o.transform().localPosition = {0, 2, 0};
    // The target is 2 units below the object, yet forward stays level, so the height difference is
    // ignored.
    o.transform().lookAtFlat({3, 0, 0});
    EXPECT_TRUE(nearlyEqual(o.transform().forward(), {1, 0, 0}));

    EXPECT_EQ(moveTowards(Vec3{0, 0, 0}, Vec3{1, 0, 0}, 0.25f), (Vec3{0.25f, 0, 0}));
    // The step of 5 exceeds the distance of 1, so the result stops on the target.
    EXPECT_EQ(moveTowards(Vec3{0, 0, 0}, Vec3{1, 0, 0}, 5), (Vec3{1, 0, 0}));
    EXPECT_EQ(truncToInt(-0.7f), 0);
    EXPECT_EQ(truncToInt(8.99f), 8);
}

TEST(Math, WorldPoseThroughParents) {
    World w;
    Object& p = w.createObject("p");
    p.transform().localPosition = {1, 0, 0};
    p.transform().setLocalEulerAngles({0, 90, 0});
    p.transform().localScale = {2, 2, 2};
    Object& c = w.createObject("c", &p);
    c.transform().localPosition = {0, 0, 1};
    // The child offset is scaled to {0, 0, 2}, turned to {2, 0, 0}, then shifted by the parent to
    // {3, 0, 0}.
    EXPECT_TRUE(nearlyEqual(c.transform().position(), {3, 0, 0}));
    c.transform().setPosition({1, 0, 0});
    EXPECT_TRUE(nearlyEqual(c.transform().localPosition, {0, 0, 0}));
    EXPECT_TRUE(
        nearlyEqual(p.transform().inverseTransformPoint(p.transform().transformPoint({1, 2, 3})), {1, 2, 3}));
}
