// The ballistic arc of shots and leaps.
#include "rules/ballistic.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tt;

namespace {

// The apex is an absolute height: from y 1 up to 3 the rise is 2, so ty is sqrt(2 * 9.8 * 2) =
// 6.261. Rising takes 0.639 s, falling 3 takes 0.782 s, and tx is 4 / 1.421.
TEST(BallisticArc, LaunchNumbers) {
    BallisticArc arc = aimArc({0, 1, 0}, {4, 0, 0}, 3.f);
    EXPECT_NEAR(arc.ty, 6.261f, 1e-3f);
    EXPECT_NEAR(arc.flightTime, 1.421f, 1e-3f);
    EXPECT_NEAR(arc.tx, 2.814f, 1e-3f);
    EXPECT_FLOAT_EQ(arc.tz, 0.f);
    eng::Vec3 end = arc.at(arc.flightTime);
    EXPECT_NEAR(end.x, 4.f, 1e-3f);
    EXPECT_NEAR(end.y, 0.f, 1e-3f);
}

TEST(BallisticArc, TargetAtLaunchHeightTakesTwiceTheRise) {
    BallisticArc arc = aimArc({0, 0.5f, 0}, {0, 0.5f, 6}, 2.f);
    EXPECT_NEAR(arc.flightTime, 2.f * arc.ty / 9.8f, 1e-5f);
    EXPECT_NEAR(arc.at(arc.flightTime).z, 6.f, 1e-4f);
}

TEST(BallisticArc, ApexBelowTheEndsIsRaisedSoTheShotStillLands) {
    // Both ends stand at height 1, so even apex 1 leaves no rise: unraised, it would mean zero
    // flight time and a division by zero.
    for (float apex : {0.f, 1.f, -3.f, NAN}) {
        BallisticArc arc = aimArc({0, 1, 0}, {3, 1, 3}, apex);
        EXPECT_TRUE(std::isfinite(arc.flightTime)) << apex;
        EXPECT_GT(arc.flightTime, 0.f) << apex;
        EXPECT_TRUE(std::isfinite(arc.tx)) << apex;
        EXPECT_NEAR(arc.at(arc.flightTime).x, 3.f, 1e-3f) << apex;
    }
}

} // namespace
