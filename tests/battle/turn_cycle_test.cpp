// The turn cycle's transitions as a table: from each phase, each operation either moves the machine to
// the listed phase or is refused and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rules/turn_cycle.h"

namespace tt {
namespace {

constexpr Side R = Side::Red, B = Side::Blue, N = Side::None;

struct Op {
    const char* name;
    std::function<bool(TurnCycle&)> run;
};

const Op kStart{"start", [](TurnCycle& c) { return c.start(); }};
const Op kRed{"beginTurn(red)", [](TurnCycle& c) { return c.beginTurn(R); }};
const Op kBlue{"beginTurn(blue)", [](TurnCycle& c) { return c.beginTurn(B); }};
const Op kNone{"beginTurn(none)", [](TurnCycle& c) { return c.beginTurn(N); }};
const Op kClose{"closeMoves", [](TurnCycle& c) { return c.closeMoves(); }};
const Op kEnd{"end", [](TurnCycle& c) { return c.end(EndCause::Castle); }};
const Op kHold{"hold", [](TurnCycle& c) { return c.hold(); }};
const Op kResumeRed{"resume(red)", [](TurnCycle& c) { return c.resume(R); }};
const Op kResumeNone{"resume(none)", [](TurnCycle& c) { return c.resume(N); }};

struct Case {
    Phase from;
    Side fromSide;
    const Op* op;
    bool accepted;
    Phase to;
    Side toSide;
    const char* word; // termStatue after the operation
};

const Case kCases[] = {
    {Phase::Waiting, N, &kStart, true, Phase::Placement, N, "all"},
    {Phase::Waiting, N, &kRed, false, Phase::Waiting, N, ""},
    {Phase::Waiting, N, &kClose, false, Phase::Waiting, N, ""},
    {Phase::Waiting, N, &kEnd, true, Phase::Ended, N, ""},
    {Phase::Placement, N, &kStart, false, Phase::Placement, N, "all"},
    {Phase::Placement, N, &kRed, true, Phase::Moves, R, "red"},
    {Phase::Placement, N, &kBlue, false, Phase::Placement, N, "all"}, // red always moves first
    {Phase::Placement, N, &kNone, false, Phase::Placement, N, "all"},
    {Phase::Placement, N, &kClose, false, Phase::Placement, N, "all"},
    {Phase::Placement, N, &kEnd, true, Phase::Ended, N, "all"}, // a give-up while placing
    {Phase::Moves, R, &kClose, true, Phase::Attacks, R, "red"},
    {Phase::Moves, R, &kBlue, false, Phase::Moves, R, "red"}, // not before red's attacks
    {Phase::Moves, R, &kRed, false, Phase::Moves, R, "red"},
    {Phase::Moves, R, &kStart, false, Phase::Moves, R, "red"},
    {Phase::Moves, B, &kEnd, true, Phase::Ended, B, "blue"},
    {Phase::Attacks, R, &kBlue, true, Phase::Moves, B, "blue"},
    {Phase::Attacks, R, &kRed, false, Phase::Attacks, R, "red"}, // a side never moves twice running
    {Phase::Attacks, R, &kClose, false, Phase::Attacks, R, "red"},
    {Phase::Attacks, B, &kRed, true, Phase::Moves, R, "red"},
    {Phase::Attacks, B, &kEnd, true, Phase::Ended, B, "blue"},
    {Phase::Ended, R, &kRed, false, Phase::Ended, R, "red"}, // nothing leaves the end
    {Phase::Ended, R, &kBlue, false, Phase::Ended, R, "red"},
    {Phase::Ended, R, &kClose, false, Phase::Ended, R, "red"},
    {Phase::Ended, R, &kStart, false, Phase::Ended, R, "red"},
    {Phase::Ended, R, &kEnd, false, Phase::Ended, R, "red"},
    // A stage's hold: from anywhere but the end; while held no turn start or move-phase end is taken.
    {Phase::Waiting, N, &kHold, true, Phase::Held, N, "stop"},
    {Phase::Moves, R, &kHold, true, Phase::Held, N, "stop"},
    {Phase::Attacks, R, &kHold, true, Phase::Held, N, "stop"},
    {Phase::Ended, R, &kHold, false, Phase::Ended, R, "red"},
    {Phase::Held, N, &kHold, false, Phase::Held, N, "stop"},
    {Phase::Held, N, &kBlue, false, Phase::Held, N, "stop"}, // the turn start pending at the hold
    {Phase::Held, N, &kRed, false, Phase::Held, N, "stop"},
    {Phase::Held, N, &kClose, false, Phase::Held, N, "stop"},
    {Phase::Held, N, &kStart, false, Phase::Held, N, "stop"},
    {Phase::Held, N, &kResumeNone, false, Phase::Held, N, "stop"},
    {Phase::Held, N, &kResumeRed, true, Phase::Moves, R, "red"},
    {Phase::Moves, R, &kResumeRed, false, Phase::Moves, R, "red"}, // only a held battle resumes
    {Phase::Held, N, &kEnd, true, Phase::Ended, N, "stop"},
};

TurnCycle at(Phase p, Side s) {
    TurnCycle c;
    if (p == Phase::Held) {
        EXPECT_TRUE(c.advanceTo(Phase::Attacks, Side::Red));
        EXPECT_TRUE(c.hold());
    } else if (p == Phase::Ended) {
        if (s != N) {
            EXPECT_TRUE(c.advanceTo(Phase::Moves, s));
        }
        EXPECT_TRUE(c.end(EndCause::Castle));
    } else {
        EXPECT_TRUE(c.advanceTo(p, s));
    }
    return c;
}

TEST(TurnCycle, TransitionsAsATable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::string(k.op->name) + " from phase " + std::to_string(static_cast<int>(k.from)) +
                     " side " + std::string(sideWord(k.fromSide)));
        TurnCycle c = at(k.from, k.fromSide);
        EXPECT_EQ(k.op->run(c), k.accepted);
        EXPECT_EQ(c.phase(), k.to);
        EXPECT_EQ(c.inTurn(), k.toSide);
        EXPECT_EQ(c.word(), k.word);
        EXPECT_EQ(c.snapshot().phase, k.to);
    }
}

TEST(TurnCycle, AHoldStopsTheAttackOrderAndTheResumedTurnStartsClean) {
    TurnCycle c;
    c.advanceTo(Phase::Attacks, R);
    ASSERT_TRUE(c.startAttackOrder());
    ASSERT_TRUE(c.hold());
    EXPECT_FALSE(c.attacking());
    EXPECT_FALSE(c.attackOrderRunning());
    EXPECT_FALSE(c.finishAttackOrder()); // the attack under way when the hold came ends nothing
    EXPECT_FALSE(c.startAttackOrder());
    EXPECT_FALSE(c.askCloseMoves());
    EXPECT_EQ(c.inTurn(), N);
    ASSERT_TRUE(c.resume(R));
    EXPECT_FALSE(c.attacking());
    EXPECT_TRUE(c.askCloseMoves());
    EXPECT_TRUE(c.closeMoves());
    EXPECT_TRUE(c.startAttackOrder());
    EXPECT_TRUE(c.finishAttackOrder());
    EXPECT_TRUE(c.beginTurn(B)); // and the ordinary cycle goes on
}

TEST(TurnCycle, StartIsAskedOnceAndOnlyBeforeTheBattle) {
    TurnCycle c;
    EXPECT_TRUE(c.askStart());
    EXPECT_FALSE(c.askStart()); // the handshake and a direct caller both asking start it once
    EXPECT_TRUE(c.start());
    TurnCycle late;
    late.start();
    EXPECT_FALSE(late.askStart());
}

TEST(TurnCycle, ClosingTheMovesHoldsInputUntilTheAttackOrderRunsOut) {
    TurnCycle c;
    c.advanceTo(Phase::Moves, R);
    EXPECT_FALSE(c.attacking());
    EXPECT_FALSE(c.startAttackOrder()); // no attacks in the move phase
    EXPECT_TRUE(c.askCloseMoves());
    EXPECT_FALSE(c.askCloseMoves()); // asked once per turn
    EXPECT_TRUE(c.attacking());
    EXPECT_FALSE(c.movesClosed()); // asked for, not yet decided by the relayed call
    EXPECT_TRUE(c.closeMoves());
    EXPECT_TRUE(c.movesClosed());
    EXPECT_TRUE(c.attacking());
    EXPECT_FALSE(c.finishAttackOrder()); // no order runs yet
    EXPECT_TRUE(c.startAttackOrder());
    EXPECT_FALSE(c.startAttackOrder()); // one order per attack phase
    EXPECT_TRUE(c.attackOrderRunning());
    EXPECT_TRUE(c.finishAttackOrder());
    EXPECT_FALSE(c.attacking());
    EXPECT_FALSE(c.startAttackOrder()); // an order that ran out does not start again this turn
    // The next turn starts clean.
    EXPECT_TRUE(c.beginTurn(B));
    EXPECT_FALSE(c.attacking());
    EXPECT_FALSE(c.movesClosed());
    EXPECT_TRUE(c.askCloseMoves());
}

TEST(TurnCycle, AnEndDuringTheAttackDelayStillLetsTheSameOrderRun) {
    // Both clients run the order either way; what the end stops is the next turn.
    TurnCycle c;
    c.advanceTo(Phase::Attacks, B);
    EXPECT_TRUE(c.end(EndCause::Castle));
    EXPECT_TRUE(c.movesClosed());
    EXPECT_TRUE(c.startAttackOrder());
    EXPECT_TRUE(c.finishAttackOrder());
    EXPECT_FALSE(c.beginTurn(R));
    EXPECT_EQ(c.endCause(), EndCause::Castle);
    EXPECT_FALSE(c.end(EndCause::TurnLimit)); // the first cause stays
    EXPECT_EQ(c.endCause(), EndCause::Castle);
}

TEST(TurnCycle, AnIdleTurnShortensTheSideNextTurnOnly) {
    TurnCycle c;
    c.advanceTo(Phase::Moves, R);
    EXPECT_FALSE(c.idleLastTurn(R)); // the first turn is a full one
    EXPECT_TRUE(c.idle(R));
    c.closeMoves();
    c.beginTurn(B);
    c.acted(B);
    c.closeMoves();
    c.beginTurn(R); // red did nothing in its first turn
    EXPECT_TRUE(c.idleLastTurn(R));
    c.acted(R);
    EXPECT_FALSE(c.idle(R));
    c.closeMoves();
    c.beginTurn(B);
    EXPECT_FALSE(c.idleLastTurn(B)); // blue moved
    c.closeMoves();
    c.beginTurn(R);
    EXPECT_FALSE(c.idleLastTurn(R)); // red moved last time
}

TEST(TurnCycle, AdvancingGoesOnlyForwardAndChangesNothingWhenItCannot) {
    TurnCycle c;
    EXPECT_TRUE(c.advanceTo(Phase::Attacks, B));
    EXPECT_EQ(c.phase(), Phase::Attacks);
    EXPECT_EQ(c.inTurn(), B);
    EXPECT_FALSE(c.advanceTo(Phase::Placement)); // behind it
    EXPECT_EQ(c.phase(), Phase::Attacks);
    EXPECT_EQ(c.inTurn(), B);
    EXPECT_TRUE(c.advanceTo(Phase::Moves, B)); // a full round on
    EXPECT_EQ(c.word(), "blue");
    c.end(EndCause::TurnLimit);
    EXPECT_FALSE(c.advanceTo(Phase::Moves, R));
    EXPECT_TRUE(c.ended());
}

} // namespace
} // namespace tt
