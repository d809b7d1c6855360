// The table of the 39 toys: names, record ids, piece kinds, and the refusal of names not in it.
#include "records/toys.h"
#include "rules/toy_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tt;

namespace {

// Holds the toy table to the toy records and to itself: same names in the same order, piece kinds
// that fit the way each toy moves, save ids, resource paths and clip times. The tests share no
// state; each reads the table afresh through toyTable or findToy. Some loop over every entry, so a
// toy added or changed later is checked without a new case.
TEST(ToyTable, HoldsTheThirtyNineToysOfTheRecordsInTheirOrder) {
    auto toys = toyTable();
    auto records = Vaultmere::toys();
    ASSERT_EQ(toys.size(), 39u);
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(records.size(), toys.size());
    std::set<std::string_view> names;
    for (size_t i = 0; i < toys.size(); ++i) {
        // insert reports false in second for a name already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(names.insert(toys[i].name).second) << toys[i].name;
        EXPECT_EQ(toys[i].name, records[i].name);
    }
    EXPECT_EQ(toys.back().name, "Zeki");
    EXPECT_FALSE(toys.back().kind.has_value());
    EXPECT_EQ(toys.back().style, MoveStyle::Puppet);
}

struct KindCase {
    const char* name;
    CHESS_TYPE kind;
    MoveStyle style;
};

TEST(ToyTable, PieceKindsAndMovement) {
    const KindCase cases[] = {
        {"Adam", CHESS_TYPE::PAWN, MoveStyle::Walker},     {"Baba", CHESS_TYPE::ROOK, MoveStyle::Slider},
        {"Baxter", CHESS_TYPE::BISHOP, MoveStyle::Slider}, {"Murphy", CHESS_TYPE::KING, MoveStyle::Walker},
        {"Nero", CHESS_TYPE::KNIGHT, MoveStyle::Jumper},   {"Rudolph", CHESS_TYPE::BISHOP, MoveStyle::Jumper},
        {"Bianca", CHESS_TYPE::QUEEN, MoveStyle::Slider},  {"Rudy", CHESS_TYPE::ROOK, MoveStyle::Slider},
        {"Ryan", CHESS_TYPE::BISHOP, MoveStyle::Slider},   {"Mattew", CHESS_TYPE::KNIGHT, MoveStyle::Slider},
        {"Davod", CHESS_TYPE::PAWN, MoveStyle::Walker},    {"Esteban", CHESS_TYPE::KNIGHT, MoveStyle::Slider},
    };
    for (const KindCase& c : cases) {
        const ToyEntry* t = findToy(c.name);
        // Ends the test when the name is missing, since the next lines dereference t.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->kind, c.kind) << c.name;
        EXPECT_EQ(t->style, c.style) << c.name;
    }
    // the kinds agree with the seed chart's grade words (the piece each toy moves as)
    // walkers are exactly the pawn and king toys
    for (const ToyEntry& t : toyTable()) {
        // Zeki's kind is empty, and reading an empty optional is undefined, so such entries are
        // left out.
        if (!t.kind) continue;
        bool walkerKind = *t.kind == CHESS_TYPE::PAWN || *t.kind == CHESS_TYPE::KING;
        // Jumpers may be of various kinds, such as Nero the knight and Rudolph the bishop. For the
        // others the equality works both ways: a pawn must walk, and a rook must not.
        if (t.style != MoveStyle::Jumper) {
            EXPECT_EQ(t.style == MoveStyle::Walker, walkerKind) << t.name;
        }
    }
}

TEST(ToyTable, SaveIdsAndMatthewsTwoSpellings) {
    EXPECT_EQ(statSaveId(*findToy("Adam")), "adamData");
    EXPECT_EQ(statSaveId(*findToy("Mattew")), "matthewData");
    EXPECT_EQ(statSaveId(*findToy("Zeki")), "");
}

// The match is exact: case, a trailing space or newline and path parts all refuse a name. Matthew
// fails too, because the table spells him Mattew.
TEST(ToyTable, ResourcePathsOnlyForKnownNames) {
    EXPECT_EQ(toyPackPath("Adam"), "ToyPack/Adam");
    EXPECT_EQ(toyPackPath("Zeki"), "ToyPack/Zeki");
    for (const char* bad :
         {"", "adam", "Matthew", "Adam ", "../Adam", "Load/Warning/X", "ToyPack/Adam", "Adam\n"})
        EXPECT_FALSE(toyPackPath(bad).has_value()) << bad;
}

TEST(ToyTable, ClipEventsFallInsideTheirClips) {
    for (const ToyEntry& t : toyTable()) {
        EXPECT_GT(t.clips.hitFrame, 0.f) << t.name;
        // Strictly less, so a hit at the very end of the attack clip fails.
        EXPECT_LT(t.clips.hitFrame, t.clips.attackLength) << t.name;
        for (float f : t.clips.footsteps)
            EXPECT_LT(f, t.clips.runLength) << t.name;
        EXPECT_GT(t.clips.deathLength, 0.f) << t.name;
        EXPECT_GT(t.walkingSpeed, 0.f) << t.name;
    }
}

} // namespace
