// A logged match played again on the battle state alone: the same log gives the same ticks' hashes
// and result every time, through its text form too; calls the state has no part in are skipped, and
// a refused call is reported, not applied.
#include "rules/call_log.h"
#include "rules/replay_state.h"
#include "rules/ticks.h"
#include "tests/rules/support/fixed_book.h"
#include "tests/rules/support/state_events.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tt {
namespace {

// The replay is the subject here, not the toys: they fight with the template behaviour.
const bool kPlain = testing::plainBehaviour({"Adam", "Baba", "Charlie"});

using testing::fixedBook;

LoggedCall at(long tick, Side side, std::string name, rooms::Args args = {}) {
    return LoggedCall{tick, side, false, std::move(name), std::move(args), false};
}

// Red and blue place face to face; red moves up, both end their turns, and blue gives up in turn 3.
CallLog shortMatch() {
    CallLog log;
    log.race[0] = "HUMAN";
    log.race[1] = "ELF";
    log.castleLevel[0] = 2;
    log.castleLevel[1] = 1;
    log.slots[0] = {{"Adam", 1, 1}, {"Baba", 2, 1}};
    log.slots[1] = {{"Charlie", 1, 1}};
    log.seed = 77;
    log.placeTime = 1;
    log.countTime = 30;
    log.maxTurn = 30;
    log.calls = {
        at(1, Side::Red, "allPlace"),
        at(20, Side::Red, "redTeamSpawn", {std::string("28"), 0}),
        at(25, Side::Blue, "blueTeamSpawn", {std::string("26"), 0}),
        at(30, Side::Red, "Heartbeat", {30}),
        at(40, Side::Red, "RedTurn"), // an older client's turn start: the state starts it at tick 60
        at(70, Side::Red, "MovingToy", {std::string("27"), std::string("red1"), 2}),
        at(80, Side::Red, "MovingToy", {std::string("05"), std::string("red1"), 2}), // out of reach
        at(100, Side::Red, "ChangingTurn", {1}),
        at(600, Side::Blue, "GiveUpShoot", {std::string("blue")}),
    };
    return log;
}

TEST(StateReplay, ReplaysAlikeEveryTimeAndThroughItsText) {
    const CallLog log = shortMatch();
    const StateReplay a = replayState(log, fixedBook());
    std::istringstream text(callLogText(log));
    std::string error;
    const auto back = readCallLog(text, error);
    ASSERT_TRUE(back) << error;
    const StateReplay b = replayState(*back, fixedBook());
    EXPECT_EQ(a.tickHashes, b.tickHashes);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.final, b.final) << a.final.dump() << "\n" << b.final.dump();
    EXPECT_EQ(describe(a), describe(b));
    // Without the tick hashes (the replay command's way): the same end, nothing kept per tick.
    const StateReplay endOnly = replayState(log, fixedBook(), /*tickHashes=*/false);
    EXPECT_TRUE(endOnly.tickHashes.empty());
    EXPECT_EQ(endOnly.final, a.final);
    EXPECT_EQ(describe(endOnly), describe(a));
    EXPECT_EQ(endOnly.refusals, a.refusals);
}

TEST(StateReplay, ResultSkipsAndRefusals) {
    const StateReplay r = replayState(shortMatch(), fixedBook());
    EXPECT_EQ(r.outcome, (MatchOutcome{true, Side::Red, "giveUp"})) << r.final.dump();
    EXPECT_EQ(r.skipped, 2); // the heartbeat and the old turn start
    ASSERT_EQ(r.refusals.size(), 1u);
    EXPECT_NE(r.refusals[0].find("tick 80 MovingToy"), std::string::npos) << r.refusals[0];
    // The castles as the stat book gave them; blue's emptied by its drain.
    EXPECT_EQ(r.tally[0].castleFirstLives, 700);
    EXPECT_EQ(r.tally[0].castleLives, 700);
    EXPECT_EQ(r.tally[1].castleLives, 0);
    // Red received two units and placed one; it stands at the end.
    EXPECT_EQ(r.tally[0].initialUnits, 2);
    EXPECT_EQ(r.tally[0].endUnits, 2);
    EXPECT_EQ(r.final.unitNamed("red1")->at, (Cell{2, 7}));
    EXPECT_EQ(r.final.unitNamed("red1")->lives, 100);
    EXPECT_EQ(static_cast<long>(r.tickHashes.size()), r.final.tick);
}

// Logs recorded while a client still sent the turn starts and the attack order's targets keep
// replaying: the state passes over those calls and makes both steps itself, at the same ticks and with
// the same targets as in a log without them, whatever the old calls said (an early turn start, a
// target out of reach).
TEST(StateReplay, OldTurnStartsAndTargetsArePassedOver) {
    CallLog plain = shortMatch();
    plain.calls = {
        at(1, Side::Red, "allPlace"),
        at(20, Side::Red, "redTeamSpawn", {std::string("27"), 0}),
        at(25, Side::Blue, "blueTeamSpawn", {std::string("26"), 0}),
        at(100, Side::Red, "ChangingTurn", {1}),
        at(1400, Side::Blue, "GiveUpShoot", {std::string("blue")}),
    };
    CallLog old = plain;
    old.calls.insert(old.calls.begin() + 3, at(30, Side::Red, "RedTurn"));
    old.calls.insert(old.calls.begin() + 5,
                     at(200, Side::Red, "sendTarget", {std::string("red1"), std::string("05")}));
    old.calls.insert(old.calls.begin() + 6, at(210, Side::Red, "BlueTurn"));
    old.calls.insert(old.calls.begin() + 7, at(900, Side::Blue, "RedTurn"));
    const StateReplay a = replayState(plain, fixedBook());
    const StateReplay b = replayState(old, fixedBook());
    EXPECT_TRUE(b.refusals.empty()) << b.refusals.front();
    EXPECT_EQ(b.skipped, a.skipped + 4);
    EXPECT_EQ(a.tickHashes, b.tickHashes);
    EXPECT_EQ(describe(a), describe(b));
    // Red's unit attacked blue's at the state's own time: the state played the whole turn cycle.
    EXPECT_LT(b.final.unitNamed("blue1")->lives, b.final.unitNamed("blue1")->firstLives);
    EXPECT_EQ(b.final.turn, 2) << "blue's turn began with no call";
}

// The card game decides how many units of a slot enter the battle: the header's granted count, where
// it has one, and not the slot's full count.
TEST(StateReplay, EachSlotPlacesWhatTheCardGameGranted) {
    CallLog log = shortMatch();
    log.slots[1] = {{"Adam", 1, 6, 0}, {"Baba", 1, 3, -1}, {"Charlie", 1, 2, 5}};
    const BattleState s(setupOf(log, fixedBook()));
    const auto& slots = s.slotsOf(Side::Blue);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].left, 0);
    EXPECT_EQ(slots[1].left, 3);
    EXPECT_EQ(slots[2].left, 5);
}

} // namespace
} // namespace tt
