// Whole matches against the computer opponent on the real battle scene, in one World: red is scripted
// (a few units placed in the middle, every move phase ended early), blue is the computer from its first
// deployment to the end of the match. The same seed gives the same match, turn for turn.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "rules/ticks.h"
#include "tests/match/ai_stage.h"

namespace tt::testing {
namespace {

const Slots kRed = {{"Adam", 1, 2},    {"Poco", 1, 2}, {"Baba", 1, 1},   {"Neal", 1, 1},
                    {"Charlie", 1, 1}, {"Zaza", 1, 1}, {"Justin", 1, 1}, {"Murphy", 1, 1}};
const Slots kBlue = {{"Adam", 1, 3}, {"Charlie", 1, 3}, {"Baba", 1, 2},  {"Justin", 1, 2},
                     {"Neal", 1, 2}, {"Murphy", 1, 1},  {"James", 1, 1}, {"Rex", 1, 1}};

struct MatchLog {
    std::vector<std::string> turns; // the board after every turn's start
    int bluePlaced = 0;             // blue units on the board when red's first turn began
    int blueMoves = 0;              // blue move phases in which the computer spent energy
    bool ended = false;
    std::vector<std::string> refusals; // calls the hub dropped (the computer's, or the script's)
};

MatchLog playMatch(uint64_t seed, int maxTurn) {
    AiBattle b(seed);
    b.enter(kRed, kBlue);
    MatchLog log;
    b.until([&] { return !b.hub().zoom().MainCameraMove; }, 10);
    b.hub().setRules({.maxTurn = maxTurn});
    b.startPlacement();
    b.run(0.5f);
    for (auto [slot, x, z] : {std::tuple{0, 3, 8}, {1, 5, 8}, {2, 4, 9}, {3, 6, 9}})
        b.placeRed(slot, x, z);
    // One tick a step, as the game steps: the battle's timers count ticks.
    if (!b.until([&] { return b.hub().state().cycle.word() == "red"; }, 40, eng::World::kTick)) return log;
    log.bluePlaced = b.units(Side::Blue);
    int seenTurn = -1;
    bool spentThisTurn = false;
    for (float t = 0; t < 1500 && !b.hub().state().cycle.ended(); t += eng::World::kTick) {
        BattleHub& hub = b.hub();
        if (hub.state().turn != seenTurn) {
            if (spentThisTurn) ++log.blueMoves;
            spentThisTurn = false;
            seenTurn = hub.state().turn;
            log.turns.push_back(std::to_string(hub.state().turn) + " " + hub.state().cycle.word() + ": " +
                                b.board());
        }
        if (hub.state().cycle.word() == "blue" && !hub.state().cycle.movesClosed() &&
            hub.state().energy < BattleHub::kEnergyPerTurn)
            spentThisTurn = true;
        if (hub.state().cycle.word() == "red" && !hub.state().cycle.movesClosed() &&
            hub.countTerm->timeRunning &&
            hub.countTerm->timeLeft < ticks::secondsOf(hub.state().turnTicks) - 3)
            hub.countTerm->CloseTurn();
        b.world().step(eng::World::kTick);
    }
    if (spentThisTurn) ++log.blueMoves;
    log.ended = b.hub().state().cycle.ended();
    for (auto& m : eng::testkit::logMessages(b.world(), eng::LogKind::Warning))
        if (m.find("battle: dropped") != std::string::npos) log.refusals.push_back(m);
    return log;
}

TEST(AiMatch, FromPlacementToTheEndAndTheSameSeedPlaysTheSameMatch) {
    const MatchLog first = playMatch(42, 12);
    ASSERT_TRUE(first.ended) << "the match did not end";
    EXPECT_GT(first.bluePlaced, 0) << "the computer placed nothing in the placement phase";
    EXPECT_GT(first.blueMoves, 0) << "the computer never moved";
    EXPECT_TRUE(first.refusals.empty()) << first.refusals.front();
    ASSERT_GE(first.turns.size(), 3u);

    const MatchLog again = playMatch(42, 12);
    ASSERT_EQ(first.turns.size(), again.turns.size());
    for (size_t i = 0; i < first.turns.size(); ++i)
        EXPECT_EQ(first.turns[i], again.turns[i]) << "turn " << i;
}

TEST(AiMatch, NoComputerSeatInAMatchBetweenTwoPlayers) {
    AiBattle b(3);
    auto& rec = createToyMagazine(b.world());
    rec.wPlayer = kRecordRed;
    rec.blueTeamAI = false;
    rec.Fground = rec.Sground = "HUMAN";
    b.world().loadScene("battle");
    b.world().step();
    b.world().step();
    EXPECT_FALSE(b.hub().computerSeat) << "a computer seat in a match between two players";
}

} // namespace
} // namespace tt::testing
