// A whole match between two scripted clients over the in-process room hub: placement, a rook's run at
// the blue castle, its attack, the castle's fall and the result screen, boards equal at every turn.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct FullMatch : ::testing::Test {
    TwoClientMatch m;
    void expectSameBoards(const char* when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
};

TEST_F(FullMatch, FromPlacementToAFallenCastleAndTheResultScreen) {
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    // The blue castle is at its last lives: one blow ends it (the same on both clients).
    for (auto* c : {&m.red(), &m.blue()})
        c->castle(Side::Blue).lives = 1;
    m.red().hub().StartGame();
    m.frames(3);

    // Red picks its rook slot on the panel and places it; blue places a pawn out of the way.
    auto* slot = m.red().hub().Canvas->findChild("DashBoard/ToySlot/4");
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->getComponent<eng::Button>()->press());
    EXPECT_EQ(m.red().hub().targetStatue, 4);
    m.tap(Side::Red, 5, 7);
    m.tap(Side::Blue, 0, 5);
    expectSameBoards("placement");
    ASSERT_TRUE(m.until([&] { return m.blue().hub().state().cycle.word() == "red"; }, 40));
    expectSameBoards("turn 1");

    // The rook slides toward the blue castle in two paid moves, down column 5: the obstacles, laid
    // from the match's own seed, leave it free (column 4 is blocked at row 3).
    m.tap(Side::Red, 5, 7);
    ASSERT_EQ(m.red().tile(5, 3)->tag(), "pointTile");
    m.tap(Side::Red, 5, 3);
    m.seconds(2);
    m.tap(Side::Red, 5, 3);
    ASSERT_EQ(m.red().tile(5, 1)->tag(), "pointTile");
    m.tap(Side::Red, 5, 1);
    m.seconds(2);
    expectSameBoards("after the moves");
    EXPECT_EQ(m.red().hub().state().energy, m.blue().hub().state().energy);
    EXPECT_LT(m.red().hub().state().energy, 24);

    // End of red's move phase: the rook attacks the castle; it falls on both clients.
    m.red().hub().countTerm->CloseTurn();
    ASSERT_TRUE(m.until(
        [&] { return m.red().castle(Side::Blue).fallen() && m.blue().castle(Side::Blue).fallen(); }, 20));
    m.seconds(3);
    for (auto* c : {&m.red(), &m.blue()}) {
        EXPECT_EQ(c->castle(Side::Blue).lives, 0);
        EXPECT_FALSE(c->castle(Side::Red).fallen());
        EXPECT_TRUE(c->hub().state().cycle.ended());
        EXPECT_EQ(c->endCanvasActivations(), 1);
        EXPECT_TRUE(c->world().find("EndCanvas") != nullptr);
    }
    expectSameBoards("after the fall");
    m.seconds(5);
    for (auto* c : {&m.red(), &m.blue()}) {
        EXPECT_EQ(c->endCanvasActivations(), 1);
        EXPECT_EQ(c->hub().state().cycle.word(), "red"); // no further turn
    }
}

} // namespace
} // namespace tt::testing
