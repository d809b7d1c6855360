// What made the two clients of a relayed match part ways when their clocks differ: each case a match
// built around the ability (or the button) that did, at unequal, jittered frame rates with relay delay.
// The battle state is compared at every tick, and the match must end once, agreed, without a stall.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "rules/ticks.h"
#include "rules/turn_cycle.h"
#include "services/rooms/local_hub.h"
#include "tests/battle/support/hub_match.h"
#include "tests/battle/support/stress_match.h"

namespace tt::testing {
namespace {

const StressConfig kCases[] = {
    // Hit again while his dogs are in the air: the first bite must land on both boards.
    {"hunter_dogs", {30, 0.3f, 11}, {60, 0.4f, 12}, 2, "Hunter"},
    // A second hit before the counter's hit frame must not switch its target on one client only.
    {"charlie_counter", {60, 0.4f, 13}, {45, 0.2f, 14}, 2, "Charlie"},
    // The aura's damage at a turn start, seen on both boards at the same tick.
    {"bianca_aura", {60, 0, 15}, {45, 0.3f, 16}, 2, "Bianca"},
    // Dying during his own attack leaves a tomb; no client may hold the others' calls for it.
    {"rudolph_tomb", {30, 0.3f, 17}, {60, 0.3f, 18}, 6, "Rudolph"},
    // Castle shots and volleys until a castle falls mid-strike: the end digests must agree.
    {"volley_end", {60, 0.4f, 19}, {30, 0.3f, 20}, 2, "Nero"},
};

class RelayedCause : public ::testing::TestWithParam<StressConfig> {};

TEST_P(RelayedCause, BothClientsKeepTheSameBattleAtEveryTick) {
    const StressConfig& c = GetParam();
    const StressResult r = stressMatch(4242 + static_cast<uint64_t>(c.delay), c, 12);
    EXPECT_TRUE(r.ended) << c.name << ": " << r.detail;
    EXPECT_FALSE(r.desynced) << c.name << ":\n" << r.detail;
    EXPECT_FALSE(r.disputed) << c.name;
    EXPECT_TRUE(r.replayAgrees) << c.name << ": " << r.detail;
    EXPECT_EQ(r.stalls, 0) << c.name << ": longest hold " << r.longestHold << " s";
    EXPECT_EQ(r.errors, 0) << c.name << ": " << r.detail;
    EXPECT_GT(r.ticksCompared, 1000) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Causes, RelayedCause, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StressConfig>& i) {
                             return std::string(i.param.name);
                         });

// End turn marks the side as having acted on both clients: its next turn's timer reads the same full
// time on both screens (it used to be full on the pressing phone and the idle time on the other).
TEST(RelayedEndTurn, TheNextTurnsTimerIsTheSameOnBothScreens) {
    TwoClientMatch m;
    m.roomHub().setLatencyFrames(2);
    m.clocks({60, 0.3f, 3}, {45, 0.3f, 4});
    m.red().hub().StartGame();
    ASSERT_TRUE(m.until(
        [&] {
            return m.red().hub().state().cycle.word() == "all" &&
                   m.blue().hub().state().cycle.word() == "all";
        },
        3));
    m.tap(Side::Red, 4, 10);
    m.tap(Side::Blue, 4, 3);
    ASSERT_TRUE(m.until(
        [&] {
            return m.red().hub().state().cycle.word() == "red" &&
                   m.blue().hub().state().cycle.word() == "red";
        },
        60));
    // Red presses End turn with nothing else done; blue's turn passes idle on its own timer.
    ASSERT_TRUE(m.endTurn(Side::Red));
    ASSERT_TRUE(m.until(
        [&] {
            return m.red().hub().state().cycle.word() == "red" &&
                   m.blue().hub().state().cycle.word() == "red";
        },
        90));
    // Both at the same tick of red's new turn: the same timer, the full turn's.
    m.until([&] { return m.red().hub().battleTick() == m.blue().hub().battleTick(); }, 2);
    for (MatchClient* c : {&m.red(), &m.blue()}) {
        EXPECT_FALSE(c->hub().state().cycle.idleLastTurn(Side::Red)) << (c == &m.red() ? "red" : "blue");
        EXPECT_GT(c->hub().countTerm->timeLeft, ticks::secondsOf(ticks::kIdleTurn))
            << (c == &m.red() ? "red" : "blue");
    }
    if (m.red().hub().battleTick() == m.blue().hub().battleTick()) {
        EXPECT_EQ(m.red().hub().countTerm->timeLeft, m.blue().hub().countTerm->timeLeft);
    }
}

} // namespace
} // namespace tt::testing
