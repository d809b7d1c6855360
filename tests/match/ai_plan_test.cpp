// The computer's planning pass on the real board: who is planned, where to, and by which score.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/match/ai_stage.h"

namespace tt::testing {
namespace {

// Scores candidates by their object name, after the unit behaviour has scored them.
class ScoreProbe : public eng::Component {
  public:
    std::map<std::string, int> scores;
    eng::Ref<tt::toy> unit;
    void checkWeight(eng::Object* en) {
        if (auto it = scores.find(en ? en->name() : ""); it != scores.end() && unit)
            unit->weight = it->second;
    }
    TT_OPS(ScoreProbe, eng::Component, TT_OP(checkWeight))
};

const Slots kRed = {{"Adam", 1, 4}, {"Baba", 1, 2}, {"Neal", 1, 2},    {"Justin", 1, 2},
                    {"Poco", 1, 1}, {"Zaza", 1, 1}, {"Charlie", 1, 1}, {"Murphy", 1, 1}};
// Slots: 0 pawn, 1 rook, 2 bishop (its place score adds to the target score), 3 knight, 4 king, 5 rook
// healer, 6 king healer, 7 pawn.
const Slots kBlue = {{"Adam", 1, 4},   {"Baba", 1, 3},  {"Jefferson", 1, 2}, {"Justin", 1, 2},
                     {"Murphy", 1, 2}, {"James", 1, 2}, {"Rex", 1, 2},       {"Charlie", 1, 2}};

struct Plan : ::testing::Test {
    AiBattle b{5};
    void SetUp() override {
        b.enter(kRed, kBlue);
        b.placementByHand();
    }
    void plan() {
        b.bluePhase(false); // plan only: the executor does not start without a running timer
        b.planner().TeamMove();
    }
};

TEST_F(Plan, StandingAttackersStayHealersAndFreeUnitsArePlannedOncePerTile) {
    ASSERT_NE(b.placeRed(0, 4, 7), nullptr);
    ASSERT_NE(b.placeRed(1, 1, 7), nullptr);
    auto* striker = b.placeBlue(0, 4, 6); // next to red: strikes from where it stands
    auto* healer = b.placeBlue(5, 3, 6);  // James, next to red too
    auto* rook = b.placeBlue(1, 0, 3);
    auto* rook2 = b.placeBlue(1, 2, 3);
    auto* locked = b.placeBlue(1, 6, 3);
    auto* weak = b.placeBlue(4, 7, 3);
    for (auto* o : {striker, healer, rook, rook2, locked, weak})
        ASSERT_NE(o, nullptr);
    AiBattle::unit(locked).lockMove = true;
    AiBattle::unit(weak).lives = 1;
    plan();

    EXPECT_EQ(b.plannedFor(striker), "");
    EXPECT_NE(b.plannedFor(healer), "") << "a healer is planned even where it could strike";
    EXPECT_NE(b.plannedFor(rook), "");
    EXPECT_NE(b.plannedFor(rook2), "");
    EXPECT_EQ(b.plannedFor(locked), "");
    EXPECT_EQ(b.plannedFor(weak), "");
    std::set<std::string> tiles;
    std::set<const eng::Object*> units;
    auto& ex = b.executor();
    for (size_t i = 0; i < ex.toyPot.size(); ++i) {
        EXPECT_TRUE(units.insert(ex.toyPot[i].get()).second) << "a unit planned twice";
        EXPECT_TRUE(tiles.insert(ex.tilePot[i].back()->name()).second) << "a tile given twice";
        EXPECT_EQ(ex.tilePot[i].back()->childCount(), 0);
    }
}

TEST_F(Plan, ARookGoesUpTheLastColumnInFewestMoves) {
    ASSERT_NE(b.placeRed(0, 8, 10), nullptr);
    auto* rook = b.placeBlue(1, 8, 2);
    ASSERT_NE(rook, nullptr);
    plan();
    EXPECT_EQ(b.plannedFor(rook), "89");
    ASSERT_EQ(b.executor().tilePot.size(), 1u);
    EXPECT_EQ(b.executor().tilePot[0].size(), 2u); // 7 tiles straight, 4 a move
}

TEST_F(Plan, ACandidateScoresItsBestTargetNotTheLastScanned) {
    auto* r1 = b.placeRed(0, 3, 8);
    auto* r2 = b.placeRed(0, 5, 8);
    auto* bishop = b.placeBlue(2, 4, 3);
    ASSERT_TRUE(r1 && r2 && bishop);
    auto& probe = AiBattle::unit(bishop).move->addComponent<ScoreProbe>();
    probe.unit = &AiBattle::unit(bishop);
    // From (4, 7) r1 is scanned first and r2 last.
    auto valueAt47 = [&](int s1, int s2) {
        probe.scores = {{r1->name(), s1}, {r2->name(), s2}};
        plan();
        for (auto& a : b.planner().AtList)
            if (a.site == Cell{4, 7}) return a.damage;
        ADD_FAILURE() << "no candidate on (4, 7)";
        return 0;
    };
    const int bestFirst = valueAt47(40, 3);
    EXPECT_EQ(valueAt47(3, 40), bestFirst) << "the scan order changed the tile's value";
    EXPECT_NE(valueAt47(3, 3), bestFirst) << "the best target did not count";
}

TEST_F(Plan, AttackDistancesOutsideTheRingsFallOnTheNearestRing) {
    ASSERT_NE(b.placeRed(0, 4, 12), nullptr);
    auto* far = b.placeBlue(1, 1, 2);
    auto* none = b.placeBlue(1, 7, 2);
    ASSERT_TRUE(far && none);
    AiBattle::unit(far).attackDistance = 7;
    AiBattle::unit(none).attackDistance = 0;
    plan();
    auto& p = b.planner();
    auto in = [](const std::vector<Cell>& v, Cell c) { return std::find(v.begin(), v.end(), c) != v.end(); };
    int farN = 0, noneN = 0;
    for (auto& a : p.AtList) {
        if (a.toy.get() == far) {
            ++farN;
            EXPECT_TRUE(in(p.RidePot[2], a.site));
        }
        if (a.toy.get() == none) {
            ++noneN;
            EXPECT_TRUE(in(p.RidePot[0], a.site));
        }
    }
    EXPECT_GT(farN, 0);
    EXPECT_GT(noneN, 0);
}

} // namespace
} // namespace tt::testing
