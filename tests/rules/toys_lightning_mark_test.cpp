// The lightning mark on the battle state: a held group is part of the value (copied, compared,
// hashed), out of every search and volley, unable to move, and given back at the third turn start in
// every copy at the same tick.
#include "rules/battle_state.h"
#include "rules/replay_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "rules/toys/lightning_mark.h"
#include "tests/rules/support/state_events.h"
#include "tests/rules/support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::count;
using testing::moveCall;
using testing::refusal;

Cell at(const char* c) {
    return *cellFromText(c);
}

int markOn(BattleState& s, const char* unit, Events* told = nullptr) {
    Events ev;
    Step step{s, ev};
    const int held = toys::placeLightningMark(step, s.unitNamed(unit)->id);
    if (told) *told = ev;
    return held;
}

bool held(const BattleState& s, const char* unit) {
    const Unit& u = *s.unitNamed(unit);
    return u.hidden && u.lockMove && u.markedAt >= 0;
}

// Red's four in an L (e9, e10, e11, f11) touch one another; red's h11 stands two cells from them;
// blue's d8 touches e9.
constexpr const char* kBoard = "red Vudoz e9; red Vudoz e10; red Vudoz e11; red Vudoz f11; red Vudoz h11; "
                               "blue Vudoz d8; turn red";

TEST(LightningMark, HoldsTheWholeGroupInTheValueAndGivesItBackAtTheThirdTurnStartInEveryCopy) {
    BattleState s = stateFromText(kBoard);
    const BattleState unmarked = s;
    Events told;
    ASSERT_EQ(markOn(s, "red1", &told), 4);
    EXPECT_EQ(count(told, EventKind::StatusChanged, "lightningMark"), 4);
    for (const char* u : {"red1", "red2", "red3", "red4"}) {
        EXPECT_TRUE(held(s, u)) << u << "\n" << s.dump();
        EXPECT_FALSE(s.unitNamed(u)->lockAttack) << u << ": a held unit still attacks";
        EXPECT_FALSE(s.isEnemy(Side::Blue, s.targetAt(s.unitNamed(u)->at))) << u;
    }
    EXPECT_FALSE(s.unitNamed("red5")->hidden);
    EXPECT_FALSE(s.unitNamed("blue1")->hidden);
    // The hold is the state's own: it tells two boards apart, in their hash too.
    EXPECT_NE(s, unmarked);
    EXPECT_NE(s.hash(), unmarked.hash());
    EXPECT_EQ(markOn(s, "red2"), 0) << "a held unit is not held twice";

    s.energy = 24;
    EXPECT_EQ(refusal(s.apply(moveCall(s, "red3", at("d11")))), "MovingToy: the unit may not move");
    EXPECT_EQ(refusal(s.apply(moveCall(s, "red5", at("h10")))), "");

    // Two copies run on; they stay equal tick by tick, and both give the group back at the tick the
    // third turn start after the mark comes.
    BattleState copy = s;
    const int start = s.turn;
    long releasedAt = -1;
    while (s.turn < start + toys::kMarkTurns && s.tick < 40000) {
        const Events ev = s.advance(1);
        ASSERT_EQ(copy.advance(1), ev);
        ASSERT_EQ(copy, s);
        if (s.turn < start + toys::kMarkTurns) {
            ASSERT_TRUE(held(s, "red4")) << "turn " << s.turn;
        } else {
            releasedAt = s.tick;
            EXPECT_EQ(count(ev, EventKind::StatusChanged, "lightningMarkEnded"), 4);
        }
    }
    ASSERT_GE(releasedAt, 0) << s.dump();
    for (const char* u : {"red1", "red2", "red3", "red4"}) {
        const Unit& r = *s.unitNamed(u);
        EXPECT_FALSE(r.hidden || r.lockMove || r.markedAt >= 0) << u << "\n" << s.dump();
    }
}

// What the mark gives back at its end: only what it took.
TEST(LightningMark, TheReleaseGivesBackOnlyWhatTheMarkTook) {
    struct Case {
        const char* what;
        const char* board;
        void (*meanwhile)(BattleState&);
        bool lockMoveAfter;
    };
    const Case cases[] = {
        {"a free unit moves again", "red Vudoz e9; turn red", [](BattleState&) {}, false},
        {"a unit locked before stays locked", "red Vudoz e9 lockMove; turn red", [](BattleState&) {}, true},
        {"a unit whose own ability locked its attacks since stays locked", "red Vudoz e9; turn red",
         [](BattleState& s) { s.unitNamed("red1")->lockAttack = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleState s = stateFromText(c.board);
        ASSERT_EQ(markOn(s, "red1"), 1);
        c.meanwhile(s);
        const int start = s.turn;
        while (s.turn < start + toys::kMarkTurns && s.tick < 40000)
            s.advance(1);
        const Unit& u = *s.unitNamed("red1");
        EXPECT_FALSE(u.hidden);
        EXPECT_EQ(u.lockMove, c.lockMoveAfter) << s.dump();
    }
}

// A held unit is out of every volley's reach and out of the fire's, as it is out of every search's:
// the scene's castle shots and fire find a unit by its side's tag, which a held unit does not bear.
TEST(LightningMark, AHeldUnitIsStruckByNoVolleyAndBurnsInNoFire) {
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "held" : "free");
        BattleState s =
            stateFromText("castle red 1000 GOBLINE dmg=10 cost=5; blue Eve d9; blue Gili e9; turn red");
        if (marked) {
            ASSERT_EQ(markOn(s, "blue1"), 2);
        }
        ASSERT_EQ(refusal(s.apply({"GoblineCannon", Side::Red, {CallArg::of(3), CallArg::of(9)}})), "");
        ASSERT_EQ(refusal(s.apply({"GoblinShoot", Side::Red, {}})), "");
        s.advance(ticks::kShotFlight);
        EXPECT_EQ(s.unitNamed("blue1")->lives, marked ? 100 : 80) << s.dump();
        EXPECT_EQ(s.unitNamed("blue2")->lives, marked ? 100 : 90);

        // Red's fire on blue2's cell burns at the next turn start (blue's).
        s.fires.push_back(Fire{at("e9"), Side::Red, 7, 1});
        const int before = s.unitNamed("blue2")->lives;
        ASSERT_GE(testing::runUntil(s, EventKind::TurnStarted), 0);
        EXPECT_EQ(s.unitNamed("blue2")->lives, marked ? before : before - 7) << s.dump();
    }
}

} // namespace
} // namespace tt
