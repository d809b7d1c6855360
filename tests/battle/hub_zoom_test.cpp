// The opening zoom: the camera starts with a 50-degree horizontal view and narrows to 36 degrees,
// first falling faster and faster, then braking in the last 8 degrees, and stops exactly at the target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

constexpr float kDegrees = 57.29578f;

TEST(HubZoom, NarrowsFromFiftyToThirtySixDegreesWithAFallThenABrake) {
    MatchClient c("zoom", 2);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    BattleHub& hub = c.hub();
    const float aspect = static_cast<float>(c.world().options().screenWidth) /
                         static_cast<float>(c.world().options().screenHeight);
    EXPECT_NEAR(hub.zoom().targetFov, 2 * std::atan(std::tan(18 / kDegrees) / aspect) * kDegrees, 1e-3f);
    const float start = 2 * std::atan(std::tan(25 / kDegrees) / aspect) * kDegrees;
    eng::Object* cam = hub.MainCamera.get();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(hub.zoom().MainCameraMove);

    std::vector<float> fov{fx::fieldOfView(cam)};
    EXPECT_LE(fov[0], start);
    EXPECT_GT(fov[0], start - 1); // two frames in: barely moved
    for (int i = 0; i < 60 * 10 && hub.zoom().MainCameraMove; ++i) {
        c.world().step(1.f / 60);
        fov.push_back(fx::fieldOfView(cam));
    }
    ASSERT_FALSE(hub.zoom().MainCameraMove) << "the zoom never ended";
    EXPECT_FLOAT_EQ(fov.back(), hub.zoom().targetFov);

    // Never widens, never overshoots; the steps grow while more than 8 degrees are left, and do not
    // grow once the brake is on.
    float lastFallStep = 0, lastBrakeStep = 1e9f;
    bool braked = false;
    for (std::size_t i = 1; i < fov.size(); ++i) {
        const float step = fov[i - 1] - fov[i];
        EXPECT_GE(step, 0) << "frame " << i;
        EXPECT_GE(fov[i], hub.zoom().targetFov) << "frame " << i;
        if (fov[i] - hub.zoom().targetFov >= 8 && !braked) {
            EXPECT_GE(step, lastFallStep) << "frame " << i;
            lastFallStep = step;
        } else if (fov[i - 1] - hub.zoom().targetFov < 8 && fov[i] > hub.zoom().targetFov) {
            braked = true;
            EXPECT_LE(step, lastBrakeStep + 1e-4f) << "frame " << i;
            lastBrakeStep = step;
        }
    }
    EXPECT_TRUE(braked);
    EXPECT_TRUE(hub.zoom().FovBounce);
    // It takes a second or two, not a moment and not forever.
    EXPECT_GT(fov.size(), 30u);
    EXPECT_LT(fov.size(), 60u * 5);

    // Once ended, the view stays put.
    c.world().runFor(1);
    EXPECT_FLOAT_EQ(fx::fieldOfView(cam), hub.zoom().targetFov);
}

} // namespace
} // namespace tt::testing
