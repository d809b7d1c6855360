// Attack areas and the best-score target choice of the chess components, on the hub's board in an
// attack phase (against the computer, so the chosen target comes straight back to the unit).
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "rules/state_text.h"

#include <gtest/gtest.h>

#include <map>

using namespace tt;
using tt::testing::UnitStage;

namespace {

class TargetChoice : public ::testing::Test {
  protected:
    explicit TargetChoice(uint64_t seed = 7) : st(seed) {}
    void SetUp() override { attacker("Adam", 4, 7); }

    void attacker(const char* toyName, int x, int z) {
        red = st.place(Side::Red, toyName, x, z);
        ASSERT_NE(red, nullptr);
        chess = UnitStage::moveOf(red)->getComponent<ChessPiece>();
        probe = &st.probe(red);
    }
    // Starts red's attack phase: the move phase ends, red's units may attack.
    void attackPhase() {
        st.phase("red", 1);
        st.hub().ChangeTurn();
        st.world().step(); // the move phase's end takes effect at the next tick
        ASSERT_TRUE(st.hub().state().cycle.attacking());
        calls0 = st.attackTimes().calls;
    }
    // One target choice; the chosen object, or nullptr when the unit found nothing.
    eng::Object* choose() {
        size_t before = probe->saved.size();
        chess->searchTarget();
        return probe->saved.size() > before ? probe->saved.back().get() : nullptr;
    }
    std::map<std::string, int> tally(int trials) {
        std::map<std::string, int> seen;
        for (int i = 0; i < trials; ++i)
            if (eng::Object* t = choose()) ++seen[t->name()];
        return seen;
    }

    UnitStage st;
    eng::Object* red = nullptr;
    ChessPiece* chess = nullptr;
    tt::testing::UnitProbe* probe = nullptr;
    int calls0 = 0;
};

TEST_F(TargetChoice, TheBestScoreWinsAndTiesAreDrawn) {
    st.place(Side::Blue, "Baba", 3, 6);
    st.place(Side::Blue, "Baba", 4, 6);
    st.place(Side::Blue, "Baba", 5, 6);
    probe->scores = {{"blue1", 4}, {"blue2", 7}, {"blue3", 7}};
    attackPhase();
    auto seen = tally(80);
    EXPECT_EQ(seen.count("blue1"), 0u);
    EXPECT_GT(seen["blue2"], 20);
    EXPECT_GT(seen["blue3"], 20);
    EXPECT_EQ(seen["blue2"] + seen["blue3"], 80);
}

TEST_F(TargetChoice, AllZeroScoresDrawAmongEveryCandidate) {
    st.place(Side::Blue, "Baba", 3, 6);
    st.placeAt(Side::Blue, "Baba", 5, 8);
    st.placeAt(Side::Blue, "Baba", 4, 8);
    attackPhase(); // Adam scores every candidate 0
    auto seen = tally(90);
    EXPECT_EQ(seen.size(), 3u);
    for (auto& [name, n] : seen)
        EXPECT_GT(n, 15) << name;
}

TEST_F(TargetChoice, EachCastlePartIsACandidateOfItsOwn) {
    st.castlePart(Side::Blue, 3, 8);
    st.castlePart(Side::Blue, 4, 8);
    st.castlePart(Side::Blue, 5, 8);
    st.place(Side::Blue, "Baba", 4, 6);
    attackPhase();
    auto seen = tally(400);
    EXPECT_NEAR(seen["castlePoint"] / 400.0, 0.75, 0.07);
    EXPECT_EQ(seen["castlePoint"] + seen["blue1"], 400);
}

TEST_F(TargetChoice, NothingWorthAttackingEndsTheUnitsAttackOnce) {
    st.place(Side::Blue, "Baba", 3, 6);
    probe->scores = {{"blue1", -5}};
    attackPhase();
    EXPECT_EQ(choose(), nullptr);
    EXPECT_TRUE(UnitStage::unitOf(red).attackFinish);
    EXPECT_EQ(st.attackTimes().calls - calls0, 1);
}

TEST_F(TargetChoice, OwnUnitsDyingUnitsAndUnitsBehindAnotherObjectAreNoCandidates) {
    st.place(Side::Red, "Baba", 3, 6); // own unit
    eng::Object* dying = st.place(Side::Blue, "Baba", 4, 6);
    UnitStage::moveOf(dying)->setTag("death"); // a dying enemy
    st.block(5, 6);                            // an obstacle first on the tile ...
    eng::Object* behind = st.place(Side::Blue, "Baba", 5, 2);
    UnitStage::moveOf(behind)->setParent(st.tile(5, 6)); // ... and an enemy behind it
    attackPhase();
    EXPECT_EQ(choose(), nullptr);
    EXPECT_TRUE(UnitStage::unitOf(red).attackFinish);
}

TEST_F(TargetChoice, AKnightAttacksItsJumpTilesOnly) {
    eng::Object* knight = st.place(Side::Red, "Hunter", 1, 10);
    UnitStage::unitOf(knight).attackDistance = 3;
    auto* kChess = UnitStage::moveOf(knight)->getComponent<ChessPiece>();
    auto& kProbe = st.probe(knight);
    st.placeAt(Side::Blue, "Baba", 2, 10); // next to it: out of a knight's reach
    attackPhase();
    kChess->searchTarget();
    EXPECT_TRUE(kProbe.saved.empty());
    EXPECT_TRUE(UnitStage::unitOf(knight).attackFinish);

    UnitStage::unitOf(knight).attackFinish = false;
    eng::Object* far = st.placeAt(Side::Blue, "Baba", 3, 11); // a jump away
    ASSERT_NE(far, nullptr);
    kChess->searchTarget();
    ASSERT_EQ(kProbe.saved.size(), 1u);
    EXPECT_EQ(kProbe.saved[0].get(), UnitStage::moveOf(far));
}

TEST_F(TargetChoice, TheSameBattleSeedDrawsTheSameTargets) {
    auto run = [](uint64_t seed) {
        UnitStage s(seed);
        s.hub().battleRandom().setSeed(seed); // both clients draw from the battle's source
        eng::Object* r = s.place(Side::Red, "Adam", 4, 7);
        for (auto [x, z] : {std::pair{3, 6}, {4, 6}, {5, 6}, {3, 8}})
            s.placeAt(Side::Blue, "Baba", x, z);
        auto* c = UnitStage::moveOf(r)->getComponent<ChessPiece>();
        auto& p = s.probe(r);
        s.phase("red", 1);
        s.hub().ChangeTurn();
        s.world().step(); // the move phase's end takes effect at the next tick
        std::string picks;
        for (int i = 0; i < 12; ++i) {
            c->searchTarget();
            picks += p.saved.back()->name() + " ";
        }
        return picks;
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

TEST_F(TargetChoice, OnlyTheClientChoosingTheSidesAttacksDraws) {
    st.place(Side::Blue, "Baba", 3, 6);
    attackPhase();
    st.record().blueTeamAI = false; // a match between two players, seen from red's client ...
    st.hub().standAt(stateFromText("attacks blue")); // ... while blue attacks
    eng::Object* blueUnit = st.world().find("BlueTeam")->child(0);
    auto* blueChess = UnitStage::moveOf(blueUnit)->getComponent<ChessPiece>();
    UnitStage::unitOf(blueUnit).attackFinish = false;
    eng::Random before = st.world().random();
    blueChess->searchTarget();
    EXPECT_EQ(st.world().random().next(), before.next()); // nothing drawn
    EXPECT_FALSE(UnitStage::unitOf(blueUnit).attackFinish);
    EXPECT_EQ(st.attackTimes().calls, calls0);
}

TEST_F(TargetChoice, TheComputersProbeLeavesTheLastCandidateAndItsScore) {
    st.place(Side::Blue, "Baba", 3, 2); // blue1: examined first around (4,3)
    st.place(Side::Blue, "Baba", 5, 4); // blue2: examined last
    probe->scores = {{"blue1", 90}, {"blue2", 3}};
    toy& u = UnitStage::unitOf(red);
    u.weight = -1;
    red->getComponent<toy>()->LookTarget.reset();
    UnitStage::moveOf(red)->send("searchTargetAi", eng::ObjectRef(st.tile(4, 3)));
    ASSERT_TRUE(u.LookTarget);
    EXPECT_EQ(u.LookTarget->name(), "blue2");
    EXPECT_EQ(u.weight, 3);
    EXPECT_EQ(chess->weight, 0);

    // a tile with nothing around leaves both as they were
    UnitStage::moveOf(red)->send("searchTargetAi", eng::ObjectRef(st.tile(8, 13)));
    EXPECT_EQ(u.LookTarget->name(), "blue2");
    EXPECT_EQ(u.weight, 3);
}

TEST_F(TargetChoice, TheAttackAreaIsMarkedOnEveryTileOnTheBoard) {
    st.world().templates().add("Load/targetSign",
                               [](eng::World&, eng::Object& root) { root.setActive(false); });
    eng::Object* corner = st.place(Side::Red, "Baba", 0, 14);
    UnitStage::moveOf(corner)->send("searchTargetMark");
    int marked = 0;
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 14; ++z)
            if (st.tile(x, z)->getComponent<TileCell>()->ToystatueTo) ++marked;
    EXPECT_EQ(marked, 4); // its own tile and the three neighbours on the board
    EXPECT_TRUE(st.tile(0, 14)->getComponent<TileCell>()->ToystatueTo);
}

TEST_F(TargetChoice, TheRangeShowsOnceAfterTheBodyArrives) {
    eng::Object* move = UnitStage::moveOf(red);
    move->send("showAttackRange");
    move->send("showAttackRange");
    st.run(1.1f);
    int shown = 0;
    for (eng::Object* o : st.world().roots())
        if (o->name() == "targetShowing(Clone)") ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(chess->sarange);
    // while one is on the board no other is added
    move->send("showAttackRange");
    st.run(1.1f);
    shown = 0;
    for (eng::Object* o : st.world().roots())
        if (o->name() == "targetShowing(Clone)") ++shown;
    EXPECT_EQ(shown, 1);
}

TEST(TargetArea, CornersEdgesAndTheKnightsJumps) {
    EXPECT_EQ(attackArea(CHESS_TYPE::PAWN, {0, 0}, 1, 8, 14).size(), 4u);
    EXPECT_EQ(attackArea(CHESS_TYPE::QUEEN, {4, 7}, 2, 8, 14).size(), 25u);
    EXPECT_EQ(attackArea(CHESS_TYPE::ROOK, {8, 7}, 1, 8, 14).size(), 6u);
    auto knight = attackArea(CHESS_TYPE::KNIGHT, {4, 7}, 3, 8, 14);
    ASSERT_EQ(knight.size(), 8u);
    EXPECT_EQ(knight[0], (Cell{3, 5}));
    EXPECT_EQ(attackArea(CHESS_TYPE::KNIGHT, {0, 0}, 1, 8, 14).size(), 2u);
    // the square is walked column by column
    auto sq = attackArea(CHESS_TYPE::KING, {4, 7}, 1, 8, 14);
    EXPECT_EQ(sq.front(), (Cell{3, 6}));
    EXPECT_EQ(sq[1], (Cell{3, 7}));
    EXPECT_EQ(sq.back(), (Cell{5, 8}));
    EXPECT_EQ(rangeDisplaySize(CHESS_TYPE::KNIGHT, 3), 5);
    EXPECT_EQ(rangeDisplaySize(CHESS_TYPE::BISHOP, 3), 3);
}

} // namespace
