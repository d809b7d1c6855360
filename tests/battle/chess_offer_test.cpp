// The chess components on the hub's board: offers with prices and marks, and what happens when
// nothing can be offered.
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "rules/state_text.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Drives the chess components of units standing on a staged board and reads the outcome from the
// scene. A test places units, overwrites their move values, then sends searchTile to the move
// object; offers appear as tiles tagged pointTile, which this helper counts over the whole board.
// If nothing can be offered, the notice under the canvas and the phase of the turn are checked
// instead. The last test switches a piece off and on to see its side-dependent setup run again.
int offered(UnitStage& st) {
    int n = 0;
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 14; ++z)
            if (st.tile(x, z)->tag() == "pointTile") ++n;
    return n;
}

TEST(ChessOffers, ARedPawnIsOfferedItsStepsWithPrices) {
    UnitStage st;
    st.stand(stateFromText("red Adam e10; blue Baba e9; turn red; energy 7")); // a blocker ahead
    eng::Object* red = st.bodyAt(4, 10);
    toy& u = UnitStage::unitOf(red);
    // These values are set after the unit stands and before the search, so the prices below do not
    // depend on Adam's own records.
    u.moveEnergy = 3;
    u.moveDistance = 1;
    UnitStage::moveOf(red)->send("searchTile");
    // Row 9 gives two tiles because Baba holds (4,9), and row 8 gives five, columns 2 to 6. A
    // third step would cost 9 of the 7 energy.
    EXPECT_EQ(offered(st), 2 + 5);
    EXPECT_EQ(st.tile(3, 9)->getComponent<TileCell>()->useEnergy, 3);
    EXPECT_EQ(st.tile(4, 8)->getComponent<TileCell>()->useEnergy, 6);
    EXPECT_EQ(st.tile(4, 8)->getComponent<TileCell>()->toy, "red1");
    EXPECT_NE(st.tile(4, 9)->tag(), "pointTile");
    EXPECT_NE(st.tile(4, 7)->tag(), "pointTile");
}

struct NoOfferCase {
    const char* name;
    int energy;
    int otherMoveEnergy; // another own unit's move energy
    bool turnEnds;
};

class ChessNoOffer : public ::testing::TestWithParam<NoOfferCase> {};

TEST_P(ChessNoOffer, ShowsTheNoticeAndEndsTheMovePhaseOnlyWhenNoUnitCouldPay) {
    const NoOfferCase& c = GetParam();
    UnitStage st;
    // The template is registered before the search, so that the notice has something to be cloned
    // from; the test later finds it by its "(Clone)" name.
    st.world().templates().add("Load/BattleInfo/sortageEnergy",
                               [](eng::World&, eng::Object& root) { root.setActive(false); });
    st.stand(stateFromText("red Adam e7; red Baba a14; turn red; energy " + std::to_string(c.energy)));
    eng::Object* red = st.bodyAt(4, 7);
    // The searching unit costs 5 against an energy of 4, so it gets no offer in any case; whether
    // the phase ends hangs on the other unit.
    UnitStage::unitOf(red).moveEnergy = 5;
    UnitStage::unitOf(st.bodyAt(0, 14)).moveEnergy = c.otherMoveEnergy;
    UnitStage::moveOf(red)->send("searchTile");
    EXPECT_EQ(offered(st), 0);
    EXPECT_NE(st.hub().Canvas->findChild("sortageEnergy(Clone)"), nullptr);
    EXPECT_EQ(st.hub().state().cycle.attacking(), c.turnEnds);
}

// A unit keeps the move phase open just when its price is strictly below the energy: 3 against 4
// does, while 4 against 4 does not.
INSTANTIATE_TEST_SUITE_P(Table, ChessNoOffer,
                         ::testing::Values(NoOfferCase{"EveryUnitAtOrAboveTheEnergy", 4, 5, true},
                                           NoOfferCase{"AUnitCostingExactlyTheEnergyDoesNotCount", 4, 4,
                                                       true},
                                           NoOfferCase{"OneUnitCheaperKeepsThePhase", 4, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChessEnable, ReEnabledWithTheOtherSideItSwapsTagsColoursAndAddsABadge) {
    UnitStage st;
    eng::Object* red = st.place(Side::Red, "Baba", 2, 10);
    eng::Object* move = UnitStage::moveOf(red);
    toy& u = UnitStage::unitOf(red);
    // The direction must change before the object is switched off and on, because enabling is what
    // reads it and sets the enemy tags and colour.
    u.TeamDir = 1;
    move->setActive(false);
    move->setActive(true);
    auto* chess = move->getComponent<ChessPiece>();
    EXPECT_EQ(chess->enemyTag, "redTile");
    EXPECT_EQ(chess->enCastleTag, "redCastle");
    EXPECT_EQ(looks::color(u.healthColor.get()), eng::Color::rgb8(0, 182, 238));
    eng::Object* health = move->findChild("Healthbar/Health");
    int badges = 0;
    for (int i = 0; i < health->childCount(); ++i)
        if (health->child(i)->name() == "Level(Clone)") ++badges;
    // Enabling adds a badge without removing the earlier one, so the second time leaves two, the
    // newest as last child.
    EXPECT_EQ(badges, 2);
    EXPECT_EQ(health->child(health->childCount() - 1)->name(), "Level(Clone)");
}

} // namespace
