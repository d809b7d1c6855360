// What the battle scene shows and does, held against the battle state fed the same calls: the state is
// the truth, so a two-client match at unequal, jittered clocks with relay delay must see each of these
// at the state's own tick, on both clients.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "engine/world.h"
#include "rules/battle_calls.h"
#include "rules/replay_state.h"
#include "rules/stat_book.h"
#include "services/rooms/local_hub.h"
#include "tests/battle/support/hub_match.h"
#include "tests/rules/support/fixed_book.h"

namespace tt::testing {
namespace {

// Notes, at every tick of its World, the battle tick (in the state's count: the tick that has run)
// at which the hub's first move phase began and at which it closed.
class PhaseWatch : public eng::Component {
  public:
    long began = -1, closed = -1;
    void update() override {
        BattleHub* hub = findBattleHub(world());
        if (!hub) return;
        if (began < 0 && hub->cycle().phase() == Phase::Moves) began = hub->battleTick() - 1;
        if (closed < 0 && began >= 0 && hub->cycle().movesClosed()) closed = hub->battleTick() - 1;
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

long firstTick(const Events& ev, EventKind k) {
    for (const Event& e : ev)
        if (e.kind == k) return e.tick;
    return -1;
}

// The placement and red's first, idle move phase both end as their timers run out: on both clients at
// the tick the state ends them, though the clients run at different, jittered frame rates and the
// room delivers late (it used to take the relayed end of the phase, 12 ticks and more later).
TEST(SceneState, TimersEndThePhasesAtTheStatesTickOnBothClients) {
    TwoClientMatch m;
    m.roomHub().setLatencyFrames(6);
    m.clocks({30, 0.3f, 21}, {60, 0.4f, 22});
    PhaseWatch* watch[2] = {};
    int i = 0;
    for (MatchClient* c : {&m.red(), &m.blue()}) {
        c->hub().placeTime = 3;
        c->hub().countTime = 5;
        watch[i++] = &c->world().createObject("phaseWatch").addComponent<PhaseWatch>();
    }
    m.red().hub().StartGame();
    ASSERT_TRUE(m.until(
        [&] { return m.red().hub().termStatue() == "all" && m.blue().hub().termStatue() == "all"; }, 3));
    m.tap(Side::Red, 4, 10);
    m.tap(Side::Blue, 4, 3);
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

} // namespace
} // namespace tt::testing
