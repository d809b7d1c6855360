// What the battle scene shows and does, held against the battle state fed the same calls: the state is
// the truth, so a two-client match at unequal, jittered clocks with relay delay must see each of these
// at the state's own tick, on both clients.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "engine/world.h"
#include "rules/battle_calls.h"
#include "rules/replay_state.h"
#include "rules/stat_book.h"
#include "rules/ticks.h"
#include "services/rooms/local_hub.h"
#include "tests/battle/support/hub_match.h"
#include "tests/rules/support/fixed_book.h"

namespace tt::testing {
namespace {

// Notes, at every tick of its World, the battle tick (in the state's count: the tick that has run)
// at which the hub's first move phase began and closed, its attack order began, and blue's turn began.
class PhaseWatch : public eng::Component {
  public:
    long began = -1, closed = -1, attacks = -1, blueTurn = -1;
    void update() override {
        BattleHub* hub = findBattleHub(world());
        if (!hub) return;
        const long at = hub->battleTick() - 1;
        if (began < 0 && hub->state().cycle.phase() == Phase::Moves) began = at;
        if (closed < 0 && began >= 0 && hub->state().cycle.movesClosed()) closed = at;
        if (attacks < 0 && closed >= 0 && hub->state().cycle.attackOrderRunning()) attacks = at;
        if (blueTurn < 0 && hub->state().cycle.phase() == Phase::Moves &&
            hub->state().cycle.inTurn() == Side::Blue)
            blueTurn = at;
    }
};

// Two clients at different, jittered frame rates (30 and 60 a second, clocks seeded from `seed`), the
// room delivering 6 frames late, with a 3 s placement and 5 s turns, each World's hub keeping its
// hash after every tick and watched by a PhaseWatch.
struct WatchedMatch {
    TwoClientMatch m;
    PhaseWatch* watch[2] = {};
    explicit WatchedMatch(std::uint64_t seed) {
        m.roomHub().setLatencyFrames(6);
        m.clocks({30, 0.3f, seed}, {60, 0.4f, seed + 1});
        int i = 0;
        for (MatchClient* c : {&m.red(), &m.blue()}) {
            c->hub().setRules({.placementTicks = ticks::of(3), .turnTicks = ticks::of(5)});
            c->hub().keepTickHashes = true;
            watch[i++] = &c->world().createObject("phaseWatch").addComponent<PhaseWatch>();
        }
    }
    // Red starts the battle and, once the placement is open on both clients, each side places a unit
    // of its first slot by a tap on its cell; false if the placement never opened.
    bool placeBoth(Cell red, Cell blue) {
        m.red().hub().StartGame();
        if (!m.until(
                [&] {
                    return m.red().hub().state().cycle.word() == "all" &&
                           m.blue().hub().state().cycle.word() == "all";
                },
                3))
            return false;
        m.tap(Side::Red, red.x, red.z);
        m.tap(Side::Blue, blue.x, blue.z);
        return true;
    }
};

// The log played on the state alone, with every event it told.
Events stateEventsOf(const CallLog& log, long after) {
    BattleState s(setupOf(log, fixedBook()));
    Events all;
    auto keep = [&](Events ev) { all.insert(all.end(), ev.begin(), ev.end()); };
    for (const LoggedCall& c : log.calls) {
        if (!findCall(c.name)) continue;
        while (s.tick < c.tick - 1)
            keep(s.advance(1));
        keep(s.apply(battleCallOf(c)));
    }
    while (s.tick < after)
        keep(s.advance(1));
    return all;
}

long firstTick(const Events& ev, EventKind k, Side side = Side::None) {
    for (const Event& e : ev)
        if (e.kind == k && (side == Side::None || e.side == side)) return e.tick;
    return -1;
}

// The placement and red's first, idle move phase both end as their timers run out: on both clients at
// the tick the state ends them, though the clients run at different, jittered frame rates and the
// room delivers late (it used to take the relayed end of the phase, 12 ticks and more later).
TEST(SceneState, TimersEndThePhasesAtTheStatesTickOnBothClients) {
    WatchedMatch w(21);
    ASSERT_TRUE(w.placeBoth({4, 10}, {4, 3}));
    TwoClientMatch& m = w.m;
    PhaseWatch* const* watch = w.watch;
    ASSERT_TRUE(m.until([&] { return watch[0]->closed >= 0 && watch[1]->closed >= 0; }, 30));

    const Events ev = stateEventsOf(m.red().hub().callLog(), watch[0]->closed + 1);
    const long began = firstTick(ev, EventKind::TurnStarted), closed = firstTick(ev, EventKind::MovesClosed);
    ASSERT_GE(began, 0);
    EXPECT_EQ(closed, began + 5 * 60) << "the state's own timer";
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "red" : "blue");
        EXPECT_EQ(watch[k]->began, began);
        EXPECT_EQ(watch[k]->closed, closed);
    }
}

// Red's attack order and blue's turn start are the battle's own steps: both clients take them at the
// tick the state does, at unequal, jittered clocks with the room delivering late, and neither client's
// log holds a call for them (they used to be sent by red's client, 12 ticks and more after the state).
TEST(SceneState, AttacksAndTurnStartsAtTheStatesTickWithNoCall) {
    WatchedMatch w(31);
    // Face to face across the middle: red's unit attacks blue's in red's attack phase.
    ASSERT_TRUE(w.placeBoth({4, 7}, {4, 6}));
    TwoClientMatch& m = w.m;
    PhaseWatch* const* watch = w.watch;
    ASSERT_TRUE(m.until([&] { return watch[0]->blueTurn >= 0 && watch[1]->blueTurn >= 0; }, 40));

    const CallLog& log = m.red().hub().callLog();
    const Events ev = stateEventsOf(log, watch[0]->blueTurn + 1);
    const long closed = firstTick(ev, EventKind::MovesClosed);
    const long attacks = firstTick(ev, EventKind::AttackerChosen);
    const long blueTurn = firstTick(ev, EventKind::TurnStarted, Side::Blue);
    ASSERT_GE(closed, 0);
    EXPECT_EQ(attacks, closed + ticks::kAttackDelay) << "the state's own attack order";
    EXPECT_GE(firstTick(ev, EventKind::AttackStarted), 0) << "red's unit found its target";
    EXPECT_GE(blueTurn, firstTick(ev, EventKind::TurnEnded) + ticks::kNextTurnDelay);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "red" : "blue");
        EXPECT_EQ(watch[k]->attacks, attacks);
        EXPECT_EQ(watch[k]->blueTurn, blueTurn);
    }
    for (MatchClient* c : {&m.red(), &m.blue()}) {
        EXPECT_EQ(c->world().log().count(eng::LogKind::Error), 0);
        for (const LoggedCall& call : c->hub().callLog().calls)
            EXPECT_FALSE(retiredCall(call.name)) << "tick " << call.tick << " " << call.name;
    }
    // The whole board alike on both clients at every tick both have run.
    const auto& a = m.red().hub().tickHashes();
    const auto& b = m.blue().hub().tickHashes();
    const std::size_t both = std::min(a.size(), b.size());
    ASSERT_GT(both, static_cast<std::size_t>(blueTurn));
    for (std::size_t t = 0; t < both; ++t)
        ASSERT_EQ(a[t], b[t]) << "tick " << t;
}

} // namespace
} // namespace tt::testing
