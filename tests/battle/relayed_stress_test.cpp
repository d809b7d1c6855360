// Seeded relayed matches on real clocks (see support/stress_match.h), played out in full: every match
// ends once on both clients with the same battle state at every tick, agreeing digests and a replay of
// its log that ends alike, and the relay's record of it stays small. The clocks are unequal and
// jittered and the relay slower than the input delay in most cases. Between them the matches end by
// give-up, by the timers running out to the turn limit and by a player quitting mid-match. A longer run
// of the same matches lives in bench/battle (ctest -L stress runs these).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/backend/net_service.h"
#include "services/rooms/room_record.h"

#include "tests/battle/support/stress_match.h"

namespace tt::testing {
namespace {

struct StressCase {
    StressConfig clocks;
    uint64_t seed;
};

// The clocks and relay delays of the long run (bench/battle) for these seeds: each was a failure there
// (a move on its way at a give-up's end, a tomb holding every call, the script tapping the result
// screen), so a case here replays that very match.
const StressCase kCases[] = {
    {{"red30j30_blue60j30_delay10", {30, 0.3f, 7}, {60, 0.3f, 8}, 10}, 672},
    {{"red30j30_blue60j30_delay10_b", {30, 0.3f, 7}, {60, 0.3f, 8}, 10}, 16},
    {{"both60_delay10", {60, 0, 1}, {60, 0, 2}, 10}, 13},
    {{"both60j40_delay10", {60, 0.4f, 3}, {60, 0.4f, 4}, 10}, 14},
    {{"red60_blue45_delay2", {60, 0, 5}, {45, 0, 6}, 2}, 55},
    {{"both60_delay2", {60, 0, 1}, {60, 0, 2}, 2}, 165},
};

void expectAlike(const StressConfig& c, const StressResult& r) {
    EXPECT_TRUE(r.ended) << c.name << ": " << r.detail;
    EXPECT_FALSE(r.desynced) << c.name << ":\n" << r.detail;
    EXPECT_FALSE(r.disputed) << c.name;
    EXPECT_TRUE(r.replayAgrees) << c.name << ": " << r.detail;
    EXPECT_EQ(r.stalls, 0) << c.name << ": longest hold " << r.longestHold;
    EXPECT_EQ(r.errors, 0) << c.name << ": " << r.detail;
    EXPECT_GT(r.ticksCompared, 0) << c.name;

    // The relay's record of the whole match, every heartbeat counted in it, stays far below the cap
    // and the back end's largest request in the form the back end receives it (escaped, in a request).
    std::string why;
    const auto record = rooms::readRecord(r.record, why);
    ASSERT_TRUE(record) << c.name << ": " << why;
    EXPECT_FALSE(record->full) << c.name;
    int beats = 0;
    for (const auto& call : record->calls)
        if (call.name == "Heartbeat") beats += call.times;
    EXPECT_GT(beats, r.ticksCompared / 3) << c.name << ": every heartbeat relayed";
    const std::size_t carried = nlohmann::json(r.record).dump().size();
    EXPECT_LT(carried, rooms::kMaxRecordBytes / 8) << c.name << ": " << r.turns << " turns";
    EXPECT_LT(carried, backend::kMaxRequestBytes / 8) << c.name;
}

class RelayedStress : public ::testing::TestWithParam<StressCase> {};

TEST_P(RelayedStress, AFullMatchEndsAlikeOnBothClients) {
    expectAlike(GetParam().clocks, stressMatch(GetParam().seed, GetParam().clocks, 30));
}

// A player quits mid-match and the other plays on alone to the end, at unequal, jittered clocks: the
// replay of the remaining client's log (which chose both sides' targets from the leave on) agrees.
TEST(RelayedStressLeaving, APlayerQuitsAndTheOtherPlaysOnAloneToTheEnd) {
    const StressConfig c{"red30j30_blue60j30_delay6_leaving", {30, 0.3f, 7}, {60, 0.3f, 8}, 6, nullptr, true};
    const StressResult r = stressMatch(31, c, 30);
    EXPECT_NE(r.left, Side::None) << "nobody quit";
    expectAlike(c, r);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RelayedStress, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StressCase>& i) {
                             return std::string(i.param.clocks.name);
                         });

} // namespace
} // namespace tt::testing
