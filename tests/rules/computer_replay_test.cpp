// A match against the computer replayed on the battle state: the computer plays again and its calls
// must be the log's; a log with one computer call changed is refused, saying where.
#include "rules/computer/computer_player.h"
#include "rules/computer/computer_seat.h"
#include "rules/replay_state.h"
#include "rules/stat_book.h"

#include "support/fixed_book.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::fixedBook;

struct Played {
    CallLog log;
    BattleState end;
};

// The game's side of a computer match, headless: red places two units and ends each of its turns at
// once; the computer plays blue from the state whenever it acts. Every call goes into the log.
Played computerMatch() {
    Played p;
    CallLog& log = p.log;
    log.race[0] = "HUMAN";
    log.race[1] = "HUMAN";
    log.slots[0] = {{"Vudoz", 1, 2}};
    log.slots[1] = {{"Vudoz", 1, 3}, {"Davod", 1, 2}};
    log.seed = 11;
    log.computer = true;
    log.maxTurn = 6;
    BattleSetup setup = setupOf(log, fixedBook());
    setup.layObstacles = true; // the map's obstacles, as the game lays them and the replay does
    BattleState s(setup);
    auto apply = [&](LoggedCall c) {
        if (c.tick - 1 > s.tick) s.advance(c.tick - 1 - s.tick);
        const Events ev = s.apply(battleCallOf(c));
        ASSERT_TRUE(ev.empty() || ev.front().kind != EventKind::Refused) << c.name << " " << ev.front().text;
        log.calls.push_back(std::move(c));
    };
    auto red = [&](std::string name, rooms::Args args = {}) {
        apply(LoggedCall{s.tick + 1, Side::Red, false, std::move(name), std::move(args), false});
    };
    auto computer = [&] {
        for (const TimedCall& t : computerCalls(s))
            apply(loggedComputerCall(t.tick, t.call));
    };
    // The start takes effect before the first tick runs, as the game logs it; the computer deploys at
    // once, red places after.
    apply(LoggedCall{0, Side::Red, false, "allPlace", {}, false});
    computer();
    red("redTeamSpawn", {tileName(Cell{3, 10}), 0});
    red("redTeamSpawn", {tileName(Cell{5, 10}), 0});
    int blueTurnSeen = -1;
    for (long guard = 0; guard < 20000 && !s.outcome.over; ++guard) {
        if (s.cycle.phase() == Phase::Moves && s.cycle.inTurn() == Side::Red) {
            red("ChangingTurn", {1});
        } else if (s.cycle.phase() == Phase::Moves && s.cycle.inTurn() == Side::Blue &&
                   s.turn != blueTurnSeen) {
            blueTurnSeen = s.turn;
            computer();
        } else {
            s.advance(1);
        }
    }
    p.end = s;
    return p;
}

TEST(ComputerReplay, TheComputerPlaysTheSameCallsAgain) {
    const Played p = computerMatch();
    ASSERT_TRUE(p.end.outcome.over) << p.end.dump();
    const StateReplay r = replayState(p.log, fixedBook());
    EXPECT_EQ(r.computerMismatch, "");
    EXPECT_TRUE(r.refusals.empty()) << r.refusals.front();
    EXPECT_EQ(r.outcome, p.end.outcome);
    EXPECT_EQ(r.digest, p.end.hash()) << r.final.dump() << "\n" << p.end.dump();
}

// The seat the game's battle asks at every tick start, fed what the battle applied before that tick,
// hands out exactly the computer's calls of the log, each at its tick: the game's computer and the
// replay's are one.
TEST(ComputerReplay, TheSeatOfTheGameMakesTheLoggedComputerCallsAtTheirTicks) {
    const Played p = computerMatch();
    ComputerSeat seat(p.log, fixedBook());
    // The game's seat is told the obstacles its scene laid.
    for (int z = 0; z <= p.end.cubeZ; ++z)
        for (int x = 0; x <= p.end.cubeX; ++x)
            if (p.end.cell({x, z}).obstacle) seat.block({x, z});
    CallLog applied = p.log;
    applied.calls.clear();
    std::size_t next = 0;
    int computerCalls = 0;
    for (long tick = 1; next < p.log.calls.size(); ++tick) {
        std::vector<BattleCall> logged;
        for (const LoggedCall& c : p.log.calls)
            if (c.tick == tick && c.computer) logged.push_back(battleCallOf(c));
        computerCalls += static_cast<int>(logged.size());
        for (; next < p.log.calls.size() && p.log.calls[next].tick < tick; ++next)
            applied.calls.push_back(p.log.calls[next]);
        ASSERT_EQ(seat.callsAt(tick, applied), logged) << "tick " << tick;
    }
    EXPECT_GT(computerCalls, 10);
}

TEST(ComputerReplay, ALogWithOneComputerCallChangedIsRefused) {
    const Played p = computerMatch();
    struct Case {
        const char* call;
        void (*change)(LoggedCall&);
    };
    const Case cases[] = {
        {"blueTeamSpawn",
         [](LoggedCall& c) {
             c.args[0] = tileName(Cell{0, 6}) == std::get<std::string>(c.args[0]) ? tileName(Cell{1, 6})
                                                                                  : tileName(Cell{0, 6});
         }},
        {"MovingToy", [](LoggedCall& c) { ++c.tick; }},
        {"ChangingTurn", [](LoggedCall& c) { c.tick += 30; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CallLog changed = p.log;
        auto it = std::find_if(changed.calls.begin(), changed.calls.end(),
                               [&](const LoggedCall& l) { return l.computer && l.name == c.call; });
        ASSERT_NE(it, changed.calls.end());
        c.change(*it);
        const StateReplay r = replayState(changed, fixedBook());
        EXPECT_NE(r.computerMismatch.find(c.call), std::string::npos) << r.computerMismatch;
        EXPECT_NE(r.computerMismatch.find("is not the computer's"), std::string::npos) << r.computerMismatch;
    }
}

} // namespace
} // namespace tt
