// Two Worlds in one room of the in-process room hub: placement, moves and attack phases driven by
// scripted touches on both sides, with both boards compared after every turn.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct TwoClients : ::testing::Test {
    TwoClientMatch m;
    void waitForZoom() {
        m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    }
    void expectSameBoards(const char* when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
    // The side in turn ends its move phase with the end-turn button; waits for the other side's turn.
    void endTurn(Side s) {
        auto& c = m.client(s);
        m.until([&] { return c.hub().countTerm->endTurnOpen(); }, 5);
        c.hub().countTerm->CloseTurn();
        const std::string next(sideWord(otherSide(s)));
        ASSERT_TRUE(m.untilBoth(next, 60)) << "no turn start after " << sideWord(s);
    }
    // Selects the unit on (x, z) of side s and moves it to the first offered tile among `wanted`.
    bool moveUnit(Side s, int x, int z, std::initializer_list<std::pair<int, int>> wanted) {
        auto& c = m.client(s);
        m.tap(s, x, z);
        for (auto [tx, tz] : wanted) {
            auto* t = c.tile(tx, tz);
            if (t && t->tag() == "pointTile") {
                m.tap(s, tx, tz);
                m.frames(3);
                return true;
            }
        }
        return false;
    }
};

TEST_F(TwoClients, PlacementMovesAndAttacksKeepBothBoardsEqual) {
    waitForZoom();
    m.red().hub().StartGame();
    m.frames(3);
    ASSERT_EQ(m.red().hub().state().cycle.word(), "all");
    ASSERT_EQ(m.blue().hub().state().cycle.word(), "all");

    // Placement: both sides at once, each on its own half.
    m.tap(Side::Red, 4, 8);
    m.tap(Side::Blue, 4, 6);
    m.tap(Side::Red, 2, 9);
    m.tap(Side::Blue, 6, 5);
    m.frames(3);
    expectSameBoards("after placement");
    ASSERT_EQ(snapshot(m.red().hub()).size(), 4u);
    EXPECT_EQ(m.red().record().redSlot[0].sumCount, 0);
    EXPECT_EQ(m.blue().record().redSlot[0].sumCount, 0);

    // A blue tap on the red half is refused on blue's own client: nothing travels.
    m.tap(Side::Blue, 3, 10);
    m.frames(3);
    EXPECT_EQ(snapshot(m.red().hub()).size(), 4u);

    ASSERT_TRUE(m.untilBoth("red", 40));
    EXPECT_EQ(m.red().hub().state().turn, 1);
    EXPECT_EQ(m.blue().hub().state().turn, 1);
    expectSameBoards("turn 1 start");

    for (int round = 0; round < 3; ++round) {
        // Red advances a unit toward blue, then ends its turn; the attack phase follows on both.
        moveUnit(Side::Red, 4, 8 - round, {{4, 7 - round}, {3, 7 - round}, {5, 7 - round}});
        EXPECT_EQ(m.red().hub().state().energy, m.blue().hub().state().energy);
        expectSameBoards("after red's move");
        endTurn(Side::Red);
        expectSameBoards("after red's attack phase");
        moveUnit(Side::Blue, 6, 5, {{6, 6}, {5, 6}, {7, 6}});
        EXPECT_EQ(m.red().hub().state().energy, m.blue().hub().state().energy);
        endTurn(Side::Blue);
        expectSameBoards("after blue's attack phase");
    }
    for (auto* c : {&m.red(), &m.blue()})
        EXPECT_EQ(c->world().log().count(eng::LogKind::Warning, "dropped"), 0);
    EXPECT_EQ(m.red().hub().state().turn, m.blue().hub().state().turn);
    EXPECT_GE(m.red().hub().state().turn, 7);
    EXPECT_EQ(m.red().castle(Side::Blue).lives, m.blue().castle(Side::Blue).lives);
    EXPECT_EQ(m.red().castle(Side::Red).lives, m.blue().castle(Side::Red).lives);
}

} // namespace
} // namespace tt::testing
