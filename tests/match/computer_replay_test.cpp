// A match against the computer replays from its call log: the player's calls take effect at the start
// of a tick, the computer plays again from the same board and the same random source (its calls must
// come out as logged), and the replay ends on the board the match ended on.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/match/ai_stage.h"
#include "settlement/battle_replay.h"

namespace tt::testing {
namespace {

struct Played {
    std::string digest;
    CallLog log;
};

// Red places units on its half as the player's taps do (its placement calls wait for the next tick),
// ends its turns with the button, and the computer plays blue. Short timers and a six-turn limit.
Played playAgainstTheComputer(const std::string& redRace, const std::string& blueRace, uint64_t seed) {
    AiBattle b(seed);
    const Slots deck = {{"Adam", 1, 2}, {"Rania", 1, 2}, {"Justin", 1, 2}, {"Nero", 1, 1},
                        {"Adam", 1, 1}, {"Rania", 1, 1}, {"Justin", 1, 1}, {"Nero", 1, 1}};
    b.enter(deck, deck, redRace, blueRace);
    BattleHub& hub = b.hub();
    auto& w = b.world();
    hub.placeTime = 6;
    hub.countTime = 8;
    hub.maxTurn = 6;
    EXPECT_TRUE(w.runUntil([&] { return !hub.MainCameraMove; }, 10));
    b.startPlacement();
    EXPECT_EQ(hub.termStatue(), "") << "the start waits for the next tick";
    w.step();
    EXPECT_EQ(hub.termStatue(), "all");
    for (auto [slot, x] : {std::pair{0, 2}, {1, 4}, {2, 6}}) {
        while (x < hub.CubeX && b.tile(x, 9)->childCount() > 0) // an obstacle there
            ++x;
        hub.changeStatue(slot);
        hub.PlaceCubeNear(*b.tile(x, 9));
        EXPECT_EQ(b.tile(x, 9)->childCount(), 0) << "placed before the tick";
        w.step();
        EXPECT_GT(b.tile(x, 9)->childCount(), 0) << "not placed at the next tick";
        w.runFor(0.3f);
    }
    for (int turn = 0; !hub.EndGameBool() && turn <= hub.maxTurn; turn = hub.turn) {
        w.runUntil([&] { return hub.EndGameBool() || hub.turn > turn; }, 60);
        if (hub.termStatue() == "red" && !hub.EndGameBool()) {
            w.runFor(2.5f); // the button is dead for the first 2 s of a turn
            hub.EndTurn();
        }
    }
    EXPECT_TRUE(w.runUntil([&] { return !hub.ownDigest().empty(); }, 60)) << "the match never ended";
    for (const auto& e : w.log().entries())
        EXPECT_NE(e.kind, eng::LogKind::Error) << e.message;
    return {hub.ownDigest(), hub.callLog()};
}

TEST(ComputerReplay, TheReplayEndsOnTheMatchsBoardAndTheComputerPlaysAsLogged) {
    struct Case {
        const char* red;
        const char* blue;
        uint64_t seed;
    };
    for (const Case& k : {Case{"HUMAN", "GOBLINE", 3}, Case{"ELF", "UNDEAD", 8}}) {
        SCOPED_TRACE(std::string(k.red) + " against the computer's " + k.blue);
        const Played p = playAgainstTheComputer(k.red, k.blue, k.seed);
        ASSERT_FALSE(p.digest.empty());
        int computer = 0, player = 0;
        for (const LoggedCall& call : p.log.calls) {
            computer += call.computer;
            player += call.direct && !call.computer && call.side == Side::Red;
        }
        EXPECT_GT(computer, 0) << "the computer made no call";
        EXPECT_GT(player, 0) << "the player made no call";
        const ReplayResult r = replayBattle(p.log);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.digest, p.digest);
        EXPECT_TRUE(r.ended);
        // The log as text replays the same.
        std::istringstream in(callLogText(p.log));
        std::string error;
        const auto back = readCallLog(in, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(replayBattle(*back).digest, p.digest);
    }
}

} // namespace
} // namespace tt::testing
