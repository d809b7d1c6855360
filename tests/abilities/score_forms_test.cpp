// Every toy's two scores on one board: what it gives a target ("checkWeight") and what it gives a
// destination for the computer opponent ("placeWeight"), and the computer's value of a destination
// that builds on the target score.
//
// The board: the toy (red, damage 100) on (4, 8); enemy pawns A (4, 7) with 30 lives, B (5, 6) with 60
// and C (4, 5) with 200. A is the target candidate; the destination is the empty tile (5, 7), with A
// and B around it. Before "placeWeight" the score holds 1000, as if the target scan had left it: a
// toy whose place score starts from the scan shows 1000 and its own amounts, one that starts from
// its damage shows 100 and its amounts.
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

constexpr int kLeftByScan = 1000;
constexpr int kUntouched = 777; // a target score nobody writes stays

struct Row {
    const char* toy;
    int target; // checkWeight(A)
    int place;  // placeWeight((5, 7))
};

std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << r.toy;
}

struct Board {
    UnitStage st;
    eng::Object* me = nullptr;
    eng::Object* a = nullptr;

    explicit Board(const std::string& toyName) {
        me = st.placeAt(Side::Red, toyName, 4, 8);
        if (!me) return;
        toy& u = UnitStage::unitOf(me);
        u.damage = 100;
        u.firstLives = u.lives = 1000;
        u.attackDistance = 2;
        a = enemy(4, 7, 30);
        enemy(5, 6, 60);
        enemy(4, 5, 200);
    }
    eng::Object* enemy(int x, int z, int lives) {
        eng::Object* e = st.placeAt(Side::Blue, "Vudoz", x, z);
        toy& u = UnitStage::unitOf(e);
        u.firstLives = u.lives = lives;
        u.damage = 10;
        u.moveEnergy = 4;
        u.attackFinish = true;
        return e;
    }
    toy& unit() { return UnitStage::unitOf(me); }
    eng::Object* move() { return UnitStage::moveOf(me); }
};

struct ScoreForms : ::testing::TestWithParam<Row> {};

TEST_P(ScoreForms, TargetAndDestination) {
    const Row& r = GetParam();
    Board b(r.toy);
    ASSERT_TRUE(b.me && b.a) << r.toy;
    toy& u = b.unit();
    u.weight = kUntouched;
    b.move()->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(b.a)));
    EXPECT_EQ(u.weight, r.target) << r.toy << ": target score";
    u.weight = kLeftByScan;
    b.move()->send("placeWeight", eng::ObjectRef(b.st.tile(5, 7)));
    EXPECT_EQ(u.weight, r.place) << r.toy << ": destination score";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryToy, ScoreForms, ::testing::Values(
    // zero form: every target 0
    Row{"Adam", 0, 100},           // his damage alone
    Row{"Baba", 0, 90},            // damage, -5 per enemy (+0.2 of a strong one's damage)
    Row{"Bianca", 0, 60},          // damage, -20 per enemy
    Row{"Edgar", 0, 100},          // his damage
    Row{"Davod", 0, 10},           // damage, -30 per enemy within his reach of 2 (A, B, C)
    Row{"Gili", 0, 80},            // walker: damage, -10 per enemy
    Row{"Vudoz", 0, 80},
    Row{"James", 0, 0},            // damage, -50 per enemy
    Row{"Jerome", 0, 40},          // damage, -30 per enemy
    Row{"Neal", 0, 80},            // calm: damage, -10 per enemy
    Row{"Poco", 0, 80},
    Row{"Rania", 0, 40},
    Row{"Tailor", 0, kLeftByScan}, // no wounded ally near: the scan's value
    Row{"Waldo", 0, 140},          // damage, +20 per enemy pawn
    Row{"Walter", 0, 1200},        // the scan's value + damage per booked hit (A and B fall at a blow)
    Row{"Yaro", 0, 140},           // damage, +20 per enemy
    Row{"Zaza", 0, 90},            // damage, -5 per enemy
    // lowest-of form: the lives the hit takes, min(30, 100)
    Row{"Charlie", 30, 1010},      // the scan's value, +5 per enemy
    Row{"Dino", 30, 990},          // the scan's value, -5 per enemy (+10 per castle part or house)
    Row{"Esteban", 30, 980},       // -10 per enemy
    Row{"Farrell", 30, kLeftByScan}, // calm: the scan's value
    Row{"Mattew", 30, 980},        // -10 per enemy
    Row{"Rex", 30, 900},           // -50 per enemy while no heal is due
    Row{"Rudy", 30, 940},          // -30 per enemy
    Row{"Vincent", 30, 992},       // -4 per enemy
    Row{"Wallace", 30, 980},       // -10 per enemy
    // forms of their own
    Row{"Eve", 4, 80},             // the target's move energy
    Row{"Murphy", 120, kLeftByScan}, // A, then A and B in the block around A
    Row{"Rudolph", 120, 920},      // the same stomp sum; -40 per enemy
    Row{"Baxter", 90, 990},        // the block around A (A and B); -5 per enemy
    Row{"Umberto", 190, 960},      // the chain A, B, C; -20 per enemy
    Row{"Grace", 30, 900},         // A's row; -50 per enemy
    Row{"Hunter", 1, 40},          // the distance to A; damage, -30 per enemy
    Row{"Jefferson", 130, 990},    // A and the line beyond it (C); -5 per enemy
    Row{"Justin", 90, 960},        // A, and his corner toward A (A twice); -20 per enemy
    Row{"Nero", 130, 920},         // a killing blow: damage + A's lives; -40 per enemy
    Row{"Ryan", 30, 1010},         // the sweep around him: A; +5 per enemy
    Row{"Sabrina", 130, kLeftByScan}, // the line through A (A and C); the scan's value
    Row{"Zeki", kUntouched, kLeftByScan})); // a scripted piece scores nothing
// clang-format on

// The computer's value of a destination is the target scan from there followed by the place score.
// With every target at 0 a healer or an enraged swordsman values a tile by its own terms only. Here
// the destination is the toy's own tile, with a fourth enemy D (30 lives) on its diagonal (3, 7), so
// that rooks (A) and bishops (D) both have a target from there.
TEST(ScoreForms, TheComputersDestinationValueBuildsOnTheZeroTargetScore) {
    struct Case {
        const char* toy;
        bool enraged;
        int value;
    } cases[] = {
        {"Tailor", false, 0}, // no wounded ally around: the scan's 0 stays
        {"Neal", true, 200},  // enraged: the scan's 0 + his damage for each enemy around (A, D)
        {"Baba", false, 90},  // his own form replaces the scan's value anyway: 100, -5 per enemy
    };
    for (const Case& c : cases) {
        Board b(c.toy);
        ASSERT_TRUE(b.me) << c.toy;
        b.enemy(3, 7, 30);
        toy& u = b.unit();
        if (c.enraged) {
            u.lives = 100; // below half of 1000
            b.move()->send("react", eng::ObjectRef(b.me));
            u.damage = 100; // the rage doubled it; back to the board's round figure
        }
        u.weight = kUntouched;
        b.move()->send("searchTargetAi", eng::ObjectRef(b.st.tile(4, 8)));
        b.move()->send("placeWeight", eng::ObjectRef(b.st.tile(4, 8)));
        EXPECT_EQ(u.weight, c.value) << c.toy;
    }
}

// Destination scores on boards of their own: which neighbours count and which do not. The toy has
// damage 100; `preset` is what the score holds before "placeWeight" (the target scan's value).
struct Piece {
    Side side;
    const char* toy; // "castle": a part of that side's castle
    int x, z;
    int damage = -1; // -1: the loaded value
};

struct PlaceCase {
    const char* name;
    Piece me;
    std::vector<Piece> others;
    int attackDistance; // -1: the loaded value
    int preset;
    int gx, gz;
    int expected;
};

std::ostream& operator<<(std::ostream& o, const PlaceCase& c) {
    return o << c.name;
}

struct PlaceScores : ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceScores, WhatCountsAroundTheGoal) {
    const PlaceCase& c = GetParam();
    UnitStage st;
    eng::Object* me = st.placeAt(c.me.side, c.me.toy, c.me.x, c.me.z);
    ASSERT_TRUE(me) << c.name;
    for (const Piece& p : c.others) {
        if (std::string(p.toy) == "castle") {
            st.castlePart(p.side, p.x, p.z);
            continue;
        }
        eng::Object* o = st.placeAt(p.side, p.toy, p.x, p.z);
        ASSERT_TRUE(o) << c.name << ": " << p.toy;
        if (p.damage >= 0) UnitStage::unitOf(o).damage = p.damage;
    }
    toy& u = UnitStage::unitOf(me);
    u.damage = 100;
    if (c.attackDistance >= 0) u.attackDistance = c.attackDistance;
    u.weight = c.preset;
    UnitStage::moveOf(me)->send("placeWeight", eng::ObjectRef(st.tile(c.gx, c.gz)));
    EXPECT_EQ(u.weight, c.expected) << c.name;
}

constexpr Side R = Side::Red, B = Side::Blue;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Toys, PlaceScores, ::testing::Values(
    // a strong enemy beside the goal adds a fifth of its damage, a weak one only costs 5
    PlaceCase{"BabaStrongEnemy", {R, "Baba", 4, 10}, {{B, "Adam", 5, 8, 400}}, -1, 0, 4, 8, 100 - 5 + 80},
    PlaceCase{"BabaEnemyOfThreeHundred", {R, "Baba", 4, 10}, {{B, "Adam", 5, 8, 300}}, -1, 0, 4, 8, 100 - 5},
    PlaceCase{"James", {R, "James", 4, 12}, {{B, "Adam", 3, 9}, {B, "Adam", 5, 10}}, -1, 0, 4, 10, 100 - 100},
    PlaceCase{"Poco", {R, "Poco", 4, 12}, {{B, "Adam", 3, 9}, {B, "Adam", 5, 10}}, -1, 0, 4, 10, 100 - 20},
    PlaceCase{"Zaza", {R, "Zaza", 4, 12}, {{B, "Adam", 3, 9}, {B, "Adam", 5, 10}}, -1, 0, 4, 10, 100 - 10},
    PlaceCase{"Rania", {R, "Rania", 4, 12}, {{B, "Adam", 3, 9}}, -1, 0, 4, 10, 100 - 30},
    PlaceCase{"Yaro", {R, "Yaro", 4, 12}, {{B, "Adam", 3, 9}}, -1, 0, 4, 10, 100 + 20},
    PlaceCase{"Vincent", {R, "Vincent", 4, 6}, {{B, "Vudoz", 1, 1}, {B, "Vudoz", 2, 2}, {B, "Vudoz", 3, 3}}, -1, 0, 2, 2, -12},
    // an enemy pawn +20, any other enemy unit -30
    PlaceCase{"Waldo", {B, "Waldo", 4, 7}, {{R, "Vudoz", 1, 1}, {R, "Esteban", 2, 2}}, -1, 0, 1, 2, 100 + 20 - 30},
    // castle parts and houses do not count
    PlaceCase{"Umberto", {R, "Umberto", 0, 9}, {{B, "Vudoz", 3, 3}, {B, "Vudoz", 5, 4}, {B, "castle", 4, 5}}, -1, 55, 4, 4, 15},
    // everything within his reach of 2 around the goal counts, three columns away does not
    PlaceCase{"Davod", {R, "Davod", 4, 9}, {{B, "Vudoz", 2, 2}, {B, "Vudoz", 6, 6}, {B, "Vudoz", 4, 5}, {B, "Vudoz", 7, 4}}, 2, 0, 4, 4, 100 - 90},
    // enemy units cost 5, a castle part adds 10
    PlaceCase{"Dino", {R, "Dino", 4, 10}, {{B, "Vudoz", 1, 1}, {B, "Vudoz", 2, 2}, {B, "castle", 3, 3}}, -1, 0, 2, 2, 0},
    PlaceCase{"Wallace", {R, "Wallace", 4, 10}, {{B, "Vudoz", 1, 1}, {B, "Vudoz", 3, 3}}, -1, 4, 2, 2, 4 - 20}));
// clang-format on

} // namespace
