// Deployment of units through the hub, their stats from the records, and a paid move.
#include "tests/battle/support/unit_stage.h"

#include "abilities/unit_behaviour.h"
#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/ui.h"
#include "records/records.h"
#include "records/saver.h"
#include "rules/state_text.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

TEST(UnitDeploy, PlacesNamedUnitsOnTheirTilesWithRecordStats) {
    UnitStage st;
    // The numbers are column, row and level, so this Adam stands on tile (4, 10) and must show the
    // level 3 values of its record.
    eng::Object* red1 = st.place(Side::Red, "Adam", 4, 10, 3);
    eng::Object* red2 = st.place(Side::Red, "Baba", 2, 12, 12);
    eng::Object* blue1 = st.place(Side::Blue, "Mattew", 5, 2, 1);
    ASSERT_TRUE(red1 && red2 && blue1);
    // Names are numbered per side in order of placing, so blue starts again at 1.
    EXPECT_EQ(red1->name(), "red1");
    EXPECT_EQ(red2->name(), "red2");
    EXPECT_EQ(blue1->name(), "blue1");
    EXPECT_EQ(red1->parent(), st.hub().team(Side::Red));
    EXPECT_EQ(blue1->parent(), st.hub().team(Side::Blue));

    // A unit is two objects: the body hangs under its team, while the move object sits on the
    // tile. Both carry the same name, so the parent is what tells them apart.
    eng::Object* move = UnitStage::moveOf(red1);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->name(), "red1");
    EXPECT_EQ(move->tag(), "redTile");
    EXPECT_EQ(move->parent(), st.tile(4, 10));
    EXPECT_EQ(st.tile(4, 10)->child(0), move);
    EXPECT_EQ(UnitStage::moveOf(blue1)->tag(), "blueTile");
    EXPECT_EQ(st.hub().movePot.size(), 3u);

    auto& saver = Vaultmere::Saver::of(st.world());
    // Expected values are read from the record instead of written out, so a change of balance data
    // does not break the test. The level picks the field: 3 reads liv3 and dam3, 12 reads liv12.
    auto adam = saver.Load<Vaultmere::AdamSd>("adamData");
    toy& a = UnitStage::unitOf(red1);
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(a.firstLives, adam.liv3);
    EXPECT_EQ(a.lives, adam.liv3);
    EXPECT_EQ(a.damage, adam.dam3);
    EXPECT_EQ(a.moveEnergy, adam.mve);
    EXPECT_EQ(a.moveDistance, adam.mvd);
    EXPECT_EQ(a.attackDistance, adam.attd);
    EXPECT_EQ(a.typel, 1);
    EXPECT_EQ(a.TeamDir, -1);
    EXPECT_EQ(a.c_type, CHESS_TYPE::PAWN);
    // Without this, a record that loaded as zeros would satisfy the equalities above.
    EXPECT_GT(a.lives, 0);

    // The toy is placed as "Mattew" but its record key is "matthewData"; the two spellings are not
    // interchangeable, and the next test has the toy name "Matthew" refused.
    auto matthew = saver.Load<Vaultmere::MatthewSd>("matthewData");
    toy& m = UnitStage::unitOf(blue1);
    EXPECT_EQ(m.lives, matthew.liv1);
    EXPECT_EQ(m.c_type, CHESS_TYPE::KNIGHT);
    EXPECT_EQ(UnitStage::unitOf(red2).lives, saver.Load<Vaultmere::BabaSd>("babaData").liv12);

    // The behaviour knows its enemies; the chess component painted the bar in the side's colours.
    auto* chess = move->getComponent<ChessPiece>();
    ASSERT_NE(chess, nullptr);
    EXPECT_EQ(chess->enemyTag, "blueTile");
    EXPECT_EQ(chess->enCastleTag, "blueCastle");
    EXPECT_EQ(chess->enHouseTag, "blueHouse");
    EXPECT_EQ(a.attackPot.get(), st.hub().team(Side::Blue));
    ASSERT_TRUE(a.healthColor);
    EXPECT_EQ(a.healthColor->name(), "guage");
    EXPECT_EQ(looks::color(a.healthColor.get()), eng::Color::rgb8(214, 23, 1));
    EXPECT_FLOAT_EQ(looks::fill(a.healthColor.get()), 1.f);
    eng::Object* health = move->findChild("Healthbar/Health");
    EXPECT_EQ(health->transform().localPosition, (eng::Vec3{0, 20, 0}));
    EXPECT_EQ(health->getComponent<eng::RectTransform>()->sizeDelta, (eng::Vec2{50, 10}));
    EXPECT_EQ(health->findChild("guage")->getComponent<eng::RectTransform>()->sizeDelta, (eng::Vec2{46, 6}));
    eng::Object* badge = move->findChild("Healthbar/Health/Level(Clone)");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(looks::text(badge->findChild("Level")), "3");
}

// A refusal must leave nothing behind: no body is returned, the tile has no child and movePot
// gains no entry.
TEST(UnitDeploy, UnknownToyNamesAreRefused) {
    UnitStage st;
    EXPECT_EQ(st.place(Side::Red, "Matthew", 4, 10), nullptr);
    EXPECT_EQ(st.place(Side::Red, "../Adam", 4, 10), nullptr);
    EXPECT_EQ(st.tile(4, 10)->childCount(), 0);
    EXPECT_TRUE(st.hub().movePot.empty());
}

TEST(UnitDeploy, ZekiKeepsItsTemplateValuesAndNeverHoldsUpAnAttack) {
    UnitStage st;
    eng::Object* z = st.place(Side::Red, "Zeki", 3, 9);
    ASSERT_NE(z, nullptr);
    toy& u = UnitStage::unitOf(z);
    EXPECT_GT(u.lives, 0);
    EXPECT_EQ(u.lives, u.firstLives);
    // lockAttack is already set on placing, and there is no ChessPiece on the move object, unlike
    // on Adam's.
    EXPECT_TRUE(u.lockAttack);
    EXPECT_EQ(UnitStage::moveOf(z)->getComponent<ChessPiece>(), nullptr);
    EXPECT_EQ(UnitStage::moveOf(z)->tag(), "redTile");
}

TEST(UnitMove, APaidMoveTakesItsPriceAndWalksThePath) {
    UnitStage st;
    // In the state text the letter is the column counted from a = 0, so e10 is tile (4, 10).
    st.stand(stateFromText("red Adam e10; turn red; energy 24"));
    eng::Object* red1 = st.bodyAt(4, 10);
    ASSERT_NE(red1, nullptr);
    eng::Object* move = UnitStage::moveOf(red1);
    auto& probe = st.probe(red1);
    const int me = UnitStage::unitOf(red1).moveEnergy;

    // The search has to come before the move: it tags the reachable tiles and writes the unit's
    // name and the price into their cells, which the checks below read.
    move->send("searchTile");
    eng::Object* dest = st.tile(4, 8); // two rows ahead: the second step
    ASSERT_EQ(dest->tag(), "pointTile");
    auto* cell = dest->getComponent<TileCell>();
    EXPECT_EQ(cell->toy, "red1");
    EXPECT_EQ(cell->useEnergy, 2 * me);

    // "48" is column 4, row 8. The price passed in is what leaves the side's energy, here two
    // steps at moveEnergy apiece out of 24.
    st.hub().MovingToyAI("48", "red1", 2 * me);
    EXPECT_EQ(st.hub().state().energy, 24 - 2 * me);
    // The move object changes tile at once, before any time has run; the body follows over the
    // next frames. Game logic that asks for the unit's tile therefore gets the destination while
    // the body is still walking.
    EXPECT_EQ(move->parent(), dest);
    EXPECT_NEAR(move->transform().position().y, 0.02f, 1e-5f);
    EXPECT_EQ(st.tile(4, 10)->childCount(), 0);

    // The body walks tile by tile: after a short while it is between the tiles, running.
    st.run(0.3f);
    eng::Vec3 p = red1->transform().position();
    EXPECT_LT(p.z, 10.f);
    EXPECT_GT(p.z, 8.f);
    st.run(2.f);
    EXPECT_EQ(red1->transform().position(), move->transform().position());
    // Checked after the body has caught up with its move object: the whole two-step walk shows the
    // range once, not once per tile.
    EXPECT_EQ(probe.ranges, 1);
    EXPECT_EQ(cell->toyObject.get(), move);
}

TEST(UnitMove, ASliderGlidesStraightAndShowsItsRangeOnce) {
    UnitStage st;
    st.stand(stateFromText("red Baba a12; turn red; energy 24"));
    eng::Object* red1 = st.bodyAt(0, 12);
    eng::Object* move = UnitStage::moveOf(red1);
    auto& probe = st.probe(red1);
    move->send("searchTile");
    auto* cell = st.tile(0, 9)->getComponent<TileCell>();
    ASSERT_EQ(st.tile(0, 9)->tag(), "pointTile");
    // The price comes from the cell the search filled in, so this test does not depend on how a
    // slider's three-row move from (0, 12) to (0, 9) is charged.
    st.hub().MovingToyAI("09", "red1", cell->useEnergy);
    EXPECT_EQ(move->parent(), st.tile(0, 9));
    st.run(3.f);
    EXPECT_EQ(red1->transform().position(), move->transform().position());
    EXPECT_EQ(probe.ranges, 1);
    EXPECT_EQ(cell->toyObject.get(), move);
    auto* slider = move->getComponent<SliderToy>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->gliding());
}

} // namespace
