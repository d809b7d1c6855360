// Seeded relayed matches on real clocks (see support/stress_match.h): every match ends once on both
// clients with the same board at every turn start and at the end, and with agreeing digests. A longer
// run of the same matches lives in bench/battle.
#include <gtest/gtest.h>

#include "tests/battle/support/stress_match.h"

namespace tt::testing {
namespace {

const StressConfig kConfigs[] = {
    {"lockstep60", {60, 0, 1}, {60, 0, 2}, 0},
    {"red60_blue45_delay2", {60, 0, 3}, {45, 0, 4}, 2},
    {"red30j30_blue60j30_delay6", {30, 0.3f, 5}, {60, 0.3f, 6}, 6},
    {"both60j40_delay1", {60, 0.4f, 7}, {60, 0.4f, 8}, 1},
};

class RelayedStress : public ::testing::TestWithParam<StressConfig> {};

TEST_P(RelayedStress, SeededMatchesEndAlikeOnBothClients) {
    for (uint64_t seed : {101u, 202u}) {
        const StressResult r =
            stressMatch(seed * 31 + static_cast<uint64_t>(GetParam().delay), GetParam(), 10);
        EXPECT_TRUE(r.ended) << GetParam().name << " seed " << seed << ": " << r.detail;
        EXPECT_FALSE(r.desynced) << GetParam().name << " seed " << seed << ":\n" << r.detail;
        EXPECT_FALSE(r.disputed) << GetParam().name << " seed " << seed;
        EXPECT_TRUE(r.replayAgrees) << GetParam().name << " seed " << seed << ": " << r.detail;
        EXPECT_EQ(r.stalls, 0) << GetParam().name << " seed " << seed << ": longest hold " << r.longestHold;
        EXPECT_EQ(r.errors, 0) << GetParam().name << " seed " << seed << ": " << r.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, RelayedStress, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<StressConfig>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace tt::testing
