// The move-pattern diagram: the cells of each grade word, the move-distance cap, the attack square,
// and redrawing.
#include "previews/chess_mapping.h"

#include "engine/object.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the diagram at two levels. The first two tests call the pattern functions directly and
// look at the offsets returned, with no world built. The last drives a chessMapping on a small
// canvas: the fixture wires its panels and template cells, then the test sets a grade and
// distance, calls moveCheck or attackCheck, steps the world and reads the cells back. The redraws
// share one component, so cells left from an earlier drawing would show.
TEST(MovePattern, CellsOfEveryGradeWord) {
    struct Case {
        const char* grade;
        int md;
        size_t count;
    };
    // Sliding grades give directions times distance, cut at 4: rook at 7 gives 4 x 4 = 16, queen
    // at 9 gives 8 x 4 = 32. Pawn, knight and king keep their count at distance 0. Case matters,
    // so "Pawn" yields no cells.
    const Case cases[] = {
        {"pawn", 1, 3},   {"pawn", 0, 3}, {"rook", 2, 8}, {"rook", 7, 16},  {"bishop", 3, 12},
        {"knight", 0, 8}, {"king", 0, 8}, {"king", 3, 8}, {"queen", 0, 0},  {"queen", 2, 16},
        {"joker", 2, 16}, {"Pawn", 1, 0}, {"", 1, 0},     {"queen", 9, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grade) + " " + std::to_string(c.md));
        EXPECT_EQ(tt::movePattern(c.grade, c.md).size(), c.count);
    }
    using P = std::pair<int, int>;
    EXPECT_EQ(tt::movePattern("pawn", 3), (std::vector<P>{{-1, 1}, {0, 1}, {1, 1}}));
    EXPECT_EQ(tt::movePattern("joker", 3), tt::movePattern("queen", 3));
    // Compared as a set, which leaves the order of directions free; the pawn's list above must
    // match in order.
    const auto rook = tt::movePattern("rook", 2);
    EXPECT_EQ(std::set<P>(rook.begin(), rook.end()),
              (std::set<P>{{-1, 0}, {-2, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {0, -1}, {0, -2}}));
    const auto knight = tt::movePattern("knight", 1);
    EXPECT_EQ(std::set<P>(knight.begin(), knight.end()),
              (std::set<P>{{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}, {1, -2}, {2, -1}, {1, 2}, {2, 1}}));
}

TEST(MovePattern, AttackSquares) {
    // A square of side 2d + 1 less its centre: 5 x 5 - 1 = 24 at distance 2.
    EXPECT_EQ(tt::attackPattern("bishop", 2).size(), 24u);
    EXPECT_EQ(tt::attackPattern("pawn", 1).size(), 8u);
    EXPECT_EQ(tt::attackPattern("anything", 0).size(), 0u);
    EXPECT_EQ(tt::attackPattern("knight", 5).size(), 8u);
}

struct Diagram : ::testing::Test {
    eng::World w;
    tt::chessMapping* map = nullptr;
    eng::Object* movePanel = nullptr;
    void SetUp() override {
        eng::Object& canvas = w.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        eng::Object& popup = w.createObject("Popup", &canvas);
        popup.addComponent<eng::RectTransform>();
        map = &popup.addComponent<tt::chessMapping>();
        movePanel = &w.createObject("MovePannel", &popup);
        movePanel->addComponent<eng::RectTransform>();
        eng::Object& attackPanel = w.createObject("AttackPannel", &popup);
        attackPanel.addComponent<eng::RectTransform>();
        for (const char* n : {"moveIm", "attackIm"}) {
            eng::Object& cell = w.createObject(n, &popup, false);
            cell.addComponent<eng::RectTransform>();
            cell.addComponent<eng::Image>("Board/Tile");
        }
        map->MovePannel = movePanel;
        map->AttackPannel = attackPanel;
        map->moveIm = popup.findChild("moveIm");
        map->attackIm = popup.findChild("attackIm");
    }
    // Two cells on one spot collapse into one entry here, so the tests count the cells separately
    // where that matters.
    std::set<std::pair<float, float>> placed(eng::Object& panel) {
        std::set<std::pair<float, float>> out;
        for (int i = 0; i < panel.childCount(); ++i)
            if (auto* r = panel.child(i)->getComponent<eng::RectTransform>())
                out.insert({r->anchoredPosition.x, r->anchoredPosition.y});
        return out;
    }
};

TEST_F(Diagram, CellsStandAtTheirOffsetsAndARedrawReplacesThem) {
    map->grade = "rook";
    map->moveDistance = 7;
    map->moveCheck();
    // The cap is written back to the field, so 7 does not survive the call.
    EXPECT_EQ(map->moveDistance, 4);
    EXPECT_EQ(map->Pot.size(), 16u);
    w.step();
    EXPECT_EQ(movePanel->childCount(), 16);
    // A tile is 100 units, so the offset (0, 4) stands at (0, 400).
    EXPECT_TRUE(placed(*movePanel).count({0.f, 400.f}));
    EXPECT_TRUE(placed(*movePanel).count({-400.f, 0.f}));

    map->grade = "pawn";
    map->moveCheck();
    w.step();
    EXPECT_EQ(placed(*movePanel), (std::set<std::pair<float, float>>{{-100, 100}, {0, 100}, {100, 100}}));

    map->grade = "bishop";
    map->attackDistance = 2;
    map->attackCheck();
    w.step();
    EXPECT_EQ(movePanel->childCount(), 0); // the diagram shows one or the other
    EXPECT_EQ(map->Pot.size(), 24u);
}

} // namespace
