// The table of the 39 toys: names, record ids, piece kinds, and the refusal of names not in it.
#include "battle/toy_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tt;

namespace {

TEST(ToyTable, HoldsThirtyNineDistinctToysInRecordOrder) {
    auto toys = toyTable();
    ASSERT_EQ(toys.size(), 39u);
    std::set<std::string_view> names;
    for (size_t i = 0; i < toys.size(); ++i) {
        EXPECT_TRUE(names.insert(toys[i].name).second) << toys[i].name;
        if (i < 38) {
            EXPECT_EQ(toys[i].recordIndex, static_cast<int>(i)) << toys[i].name;
        }
    }
    EXPECT_EQ(toys.back().name, "Zeki");
    EXPECT_EQ(toys.back().recordIndex, -1);
    EXPECT_FALSE(toys.back().kind.has_value());
}

struct KindCase {
    const char* name;
    CHESS_TYPE kind;
    MoveStyle style;
    int tl;
};

TEST(ToyTable, PieceKindsMovementAndPlacementClass) {
    const KindCase cases[] = {
        {"Adam", CHESS_TYPE::PAWN, MoveStyle::Walker, 1},     {"Baba", CHESS_TYPE::ROOK, MoveStyle::Slider, 3},
        {"Baxter", CHESS_TYPE::BISHOP, MoveStyle::Slider, 2}, {"Murphy", CHESS_TYPE::KING, MoveStyle::Walker, 3},
        {"Nero", CHESS_TYPE::KNIGHT, MoveStyle::Jumper, 2},   {"Rudolph", CHESS_TYPE::BISHOP, MoveStyle::Jumper, 2},
        {"Bianca", CHESS_TYPE::QUEEN, MoveStyle::Slider, 0},  {"Rudy", CHESS_TYPE::ROOK, MoveStyle::Slider, 2},
        {"Ryan", CHESS_TYPE::BISHOP, MoveStyle::Slider, 1},   {"Mattew", CHESS_TYPE::KNIGHT, MoveStyle::Slider, 2},
    };
    for (const KindCase& c : cases) {
        const ToyEntry* t = findToy(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->kind, c.kind) << c.name;
        EXPECT_EQ(t->style, c.style) << c.name;
        EXPECT_EQ(t->placementClass, c.tl) << c.name;
    }
    // walkers are exactly the pawn and king toys
    for (const ToyEntry& t : toyTable()) {
        if (!t.kind) continue;
        bool walkerKind = *t.kind == CHESS_TYPE::PAWN || *t.kind == CHESS_TYPE::KING;
        if (t.style != MoveStyle::Jumper) {
            EXPECT_EQ(t.style == MoveStyle::Walker, walkerKind) << t.name;
        }
    }
}

TEST(ToyTable, SaveIdsAndMatthewsTwoSpellings) {
    EXPECT_EQ(statSaveId(*findToy("Adam")), "adamData");
    EXPECT_EQ(statSaveId(*findToy("Mattew")), "matthewData");
    EXPECT_EQ(findToy("Mattew")->recordName, "Matthew");
    EXPECT_EQ(statSaveId(*findToy("Zeki")), "");
}

TEST(ToyTable, ResourcePathsOnlyForKnownNames) {
    EXPECT_EQ(toyPackPath("Adam"), "ToyPack/Adam");
    EXPECT_EQ(toyPackPath("Zeki"), "ToyPack/Zeki");
    for (const char* bad : {"", "adam", "Matthew", "Adam ", "../Adam", "Load/Warning/X", "ToyPack/Adam", "Adam\n"})
        EXPECT_FALSE(toyPackPath(bad).has_value()) << bad;
}

TEST(ToyTable, ClipEventsFallInsideTheirClips) {
    for (const ToyEntry& t : toyTable()) {
        EXPECT_GT(t.clips.hitFrame, 0.f) << t.name;
        EXPECT_LT(t.clips.hitFrame, t.clips.attackLength) << t.name;
        for (float f : t.clips.footsteps) EXPECT_LT(f, t.clips.runLength) << t.name;
        EXPECT_GT(t.clips.deathLength, 0.f) << t.name;
        EXPECT_GT(t.walkingSpeed, 0.f) << t.name;
    }
}

} // namespace
