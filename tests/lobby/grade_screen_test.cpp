// The lobby's grade badge and the ladder built from the one rating table: the badge of every total on and
// off the ladder, the rows in their order with each grade's start and reward labels, and the player's row
// in sight at both ends of the list.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "engine/world.h"
#include "lobby/grade_screen.h"
#include "lobby/lobby_sv.h"

namespace tt {
namespace {

class GradeScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        lobby = &world.createObject(kLobbySvObject).addComponent<LobbySv>();
        // The component is woken by hand before any test sets a rating through thumbCh, and no
        // back end is attached in this fixture.
        lobby->LobbySvAwake();
        canvas = &world.createObject("LobbyCanvas");
        canvas->addComponent<eng::Canvas>();
        canvas->addComponent<eng::RectTransform>().stretch();
        spot = &world.createObject("BadgeSpot", canvas);
        auto& rt = spot->addComponent<eng::RectTransform>();
        rt.sizeDelta = {180, 180};
        rt.anchoredPosition = {-400, 780};
    }
    std::string text(eng::Object& row, const char* path) {
        eng::Object* o = row.findChild(path);
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    eng::World world;
    // These pointers only borrow objects created in the world above, and SetUp fills them afresh
    // for each test.
    LobbySv* lobby = nullptr;
    eng::Object* canvas = nullptr;
    eng::Object* spot = nullptr;
};

TEST_F(GradeScreen, TheBadgeShowsTheGradeOfEveryTotal) {
    struct Case {
        // The totals sit on both sides of a grade's start: 2499 is still 25 while 2500 is 26.
        // Totals below zero stay at grade 1, and those past the last start stay at 75.
        int rating, grade;
    } cases[] = {{0, 1},     {99, 1},     {100, 2},    {2499, 25}, {2500, 26},  {7499, 50},
                 {7500, 51}, {15000, 75}, {15001, 75}, {-1, 1},    {900000, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        lobby->thumbCh(c.rating);
        // The same spot is used on every pass, so a badge placed earlier must not leave a second
        // picture showing.
        eng::Object& badge = placeGradeBadge(world, *spot);
        world.step();
        EXPECT_EQ(badge.getComponent<GradeChecker>()->gradeNum, c.grade);
        int shown = 0;
        // Destroyed children may still be in the list, so only the live ones are counted and
        // checked by name.
        for (int i = 0; i < badge.childCount(); ++i)
            if (!badge.child(i)->destroyed()) {
                ++shown;
                EXPECT_EQ(badge.child(i)->name(), "Grade" + std::to_string(c.grade) + "(Clone)");
            }
        EXPECT_EQ(shown, 1);
    }
    // Shown again after the rating moved: the badge is replaced, not added to.
    eng::Object& badge = *spot->findChild(kGradeBadgeObject);
    // The new total alone is not what the test relies on to redraw: hiding and showing the badge
    // is. 7800 is 7500 + 300, the start of grade 52.
    lobby->thumbCh(7800);
    badge.setActive(false);
    badge.setActive(true);
    world.step();
    // Unlike the loop above, this counts all children, so the replaced picture must really be gone
    // after the step. The assert also guards child(0) on the next line.
    ASSERT_EQ(badge.childCount(), 1);
    EXPECT_EQ(badge.child(0)->name(), "Grade52(Clone)");
}

TEST_F(GradeScreen, TheLadderListsEveryGradeFromItsStart) {
    eng::Object& ladder = openGradeLadder(world, *canvas);
    world.step();
    eng::Object* content = ladder.findDescendant("Content");
    ASSERT_NE(content, nullptr);
    // 75 grade rows plus one object at each end, "Upper" first and "Downer" last.
    ASSERT_EQ(content->childCount(), 77);
    EXPECT_EQ(content->child(0)->name(), "Upper");
    EXPECT_EQ(content->child(76)->name(), "Downer");
    struct Row {
        int grade;
        const char *thumbs, *label;
    } rows[] = {{1, "0", "x1"},     {2, "100", "x1"},   {25, "2400", "x1"}, {26, "2500", "x2"},
                {27, "2700", "x2"}, {50, "7300", "x2"}, {51, "7500", "x3"}, {75, "14700", "x3"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.grade);
        // Rows run from the highest grade down, after "Upper" at index 0: grade 75 is child 1,
        // grade 26 is child 50 and grade 1 is child 75.
        eng::Object& row = *content->child(76 - r.grade);
        EXPECT_EQ(row.name(), "grade" + std::to_string(r.grade));
        EXPECT_EQ(text(row, "ThumbsUpBack/Text"), r.thumbs);
        // All three reward kinds carry the same label. Grades 1 to 25 read "x1" on the screen,
        // although ladderRows gives an empty multiplier for them.
        for (const char* kind :
             {"BattleReward/BronzBack/Text", "BattleReward/SilverBack/Text", "BattleReward/GoldBack/Text"})
            EXPECT_EQ(text(row, kind), r.label);
        ASSERT_NE(row.findChild("Grade/Grade"), nullptr) << "no badge in the row";
    }
}

// The player's row is in sight and marked for a rating at either end of the ladder and off it.
TEST_F(GradeScreen, TheLadderOpensOnThePlayersRowAtBothEnds) {
    // Only the first element spells out std::pair, because the list's type is deduced from it and
    // the plain braces then convert to that type.
    for (auto [rating, grade] : {std::pair{0, 1}, {-50, 1}, {2500, 26}, {14700, 75}, {99999, 75}}) {
        SCOPED_TRACE(rating);
        // The total has to be set before the ladder opens, as the opening picks the row to mark
        // and scroll to.
        lobby->thumbCh(rating);
        eng::Object& ladder = openGradeLadder(world, *canvas);
        world.step();
        auto* change = ladder.getComponent<GradeChange>();
        EXPECT_EQ(change->gradeNum, grade);
        eng::Object* row = change->rowOf(grade);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name(), "grade" + std::to_string(grade));
        EXPECT_TRUE(row->activeInHierarchy());
        EXPECT_TRUE(row->findChild("MyMark")->activeInHierarchy());
        // Both rectangles are in screen space, so they can be compared directly. The row must fit
        // whole, top and bottom, with half a unit allowed for float rounding.
        const eng::Rect list = eng::screenRectOf(*ladder.findDescendant("Scroll"));
        const eng::Rect r = eng::screenRectOf(*row);
        EXPECT_GE(r.y, list.y - 0.5f);
        EXPECT_LE(r.y + r.h, list.y + list.h + 0.5f);
        // Closing and stepping before the next pass keeps a second ladder from standing on the
        // canvas while the next rating is tried.
        change->Close();
        world.step();
    }
}

// A drag on the list scrolls it, never past its ends, and the rows shown follow.
TEST_F(GradeScreen, TheLadderScrollsWithADragWithinItsEnds) {
    lobby->thumbCh(14700); // grade 75: the list opens at its top
    eng::Object& ladder = openGradeLadder(world, *canvas);
    world.step();
    auto* change = ladder.getComponent<GradeChange>();
    eng::Object& content = *change->Content.get();
    // Reads the position afresh at each call, so the same lambda serves before and after every
    // drag.
    auto y = [&] { return content.getComponent<eng::RectTransform>()->anchoredPosition.y; };
    // Grade 75 rests at exactly 0 here, the top end, and the value grows toward grade 1. The 400
    // that ladderContentY gives for grade 75 is not this list's offset.
    ASSERT_EQ(y(), 0.f);
    const eng::Vec2 centre = eng::screenRectOf(*change->Scroll.get()).center();
    // The pointer moves in ten equal parts with a frame after each, so drag(600) travels 60 a
    // frame. Press and release get their own frames too, so that the list sees a whole gesture.
    auto drag = [&](float dy) {
        world.input().pressPointer(centre);
        world.step();
        for (int i = 1; i <= 10; ++i) {
            world.input().movePointer({centre.x, centre.y + dy * static_cast<float>(i) / 10});
            world.step();
        }
        world.input().releasePointer();
        world.step();
    };
    drag(600);
    // The bound is looser than the 600 dragged, so the test does not fix the exact travel, only
    // that most of it reached the list.
    EXPECT_GT(y(), 500.f);
    EXPECT_FALSE(change->rowOf(75)->activeSelf()) << "a row scrolled out of sight still shows";
    // Far longer than the list, so the position must stop at the offset for grade 1 and not run on
    // with the pointer.
    drag(100000);
    EXPECT_FLOAT_EQ(y(), change->contentYFor(1));
    EXPECT_TRUE(change->rowOf(1)->activeInHierarchy());
    // The same overshoot the other way has to end at exactly 0 and bring back the row that was
    // switched off above.
    drag(-100000);
    EXPECT_EQ(y(), 0.f);
    EXPECT_TRUE(change->rowOf(75)->activeInHierarchy());
    EXPECT_NE(ladder.findDescendant("CloseButton"), nullptr);
    EXPECT_TRUE(ladder.activeInHierarchy()) << "a drag closed the ladder";
}

} // namespace
} // namespace tt
