// What made the two clients of a relayed match part ways when their clocks differ: each case a match
// built around the ability (or the button) that did, at unequal, jittered frame rates with relay delay.
// The battle state is compared at every tick, and the match must end once, agreed, without a stall.
#include <gtest/gtest.h>

#include <map>

#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "engine/ui.h"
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
    ASSERT_TRUE(m.untilBoth("all", 3));
    m.tap(Side::Red, 4, 10);
    m.tap(Side::Blue, 4, 3);
    ASSERT_TRUE(m.untilBoth("red", 60));
    // Red presses End turn with nothing else done; blue's turn passes idle on its own timer.
    ASSERT_TRUE(m.endTurn(Side::Red));
    ASSERT_TRUE(m.untilBoth("red", 90));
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

// The turn timer shows the battle state's timer: at every tick both clients have drawn, both screens
// show the same time, at unequal, jittered frame rates with relay delay, through the placement, a turn
// ended with End turn, an idle turn that runs out by itself and the next turn.
TEST(RelayedTimer, BothScreensShowTheSameTimeAtEveryTick) {
    TwoClientMatch m;
    m.roomHub().setLatencyFrames(6);
    m.clocks({30, 0.3f, 5}, {60, 0.4f, 6});
    for (MatchClient* c : {&m.red(), &m.blue()})
        c->hub().setRules({.placementTicks = ticks::of(4), .turnTicks = ticks::of(6)});
    // What each screen shows at each battle tick it has drawn (the text and the seconds behind it).
    std::map<long, std::pair<std::string, float>> shown[2];
    auto look = [&] {
        for (int i = 0; i < 2; ++i) {
            const BattleHub& h = m.client(i == 0 ? Side::Red : Side::Blue).hub();
            const CountHub& count = *h.countTerm;
            if (count.timeRunning && count.time)
                shown[i][h.battleTick()] = {count.time->getComponent<eng::Text>()->text, count.timeLeft};
        }
        return false;
    };
    auto watchUntil = [&](const std::function<bool()>& done, float seconds) {
        return m.until([&] { return look() || done(); }, seconds);
    };
    m.red().hub().StartGame();
    ASSERT_TRUE(m.untilBoth("all", 3));
    m.tap(Side::Red, 4, 10);
    m.tap(Side::Blue, 4, 3);
    ASSERT_TRUE(watchUntil([&] { return m.bothIn("red"); }, 20));
    ASSERT_TRUE(watchUntil([&] { return m.red().hub().countTerm->endTurnOpen(); }, 5));
    m.red().hub().countTerm->CloseTurn();
    ASSERT_TRUE(watchUntil([&] { return m.bothIn("blue"); }, 20));
    ASSERT_TRUE(watchUntil([&] { return m.bothIn("red"); }, 30)); // blue idles: its time runs out
    watchUntil([] { return false; }, 3);

    int common = 0;
    std::map<std::string, int> texts;
    for (const auto& [tick, red] : shown[0]) {
        const auto blue = shown[1].find(tick);
        if (blue == shown[1].end()) continue;
        ++common;
        ++texts[red.first];
        EXPECT_EQ(red.first, blue->second.first) << "tick " << tick;
        EXPECT_EQ(red.second, blue->second.second) << "tick " << tick;
    }
    // Both screens drew many of the same ticks (the slower one draws about every other tick) across
    // the phases, and the timer counted through them.
    EXPECT_GT(common, ticks::of(4)) << "ticks both screens drew";
    EXPECT_GE(texts.size(), 6u) << "distinct times shown";
}

} // namespace
} // namespace tt::testing
