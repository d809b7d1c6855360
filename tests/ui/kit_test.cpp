// The kit's captioned buttons: each face draws its own picture with its caption inside the face's
// margin, in the face's point size and ink unless the look sets its own (Fight's big caption, the race
// arrows' dark glyphs).
#include "ui/kit.h"

#include "engine/ui.h"
#include "ui/reference_canvas.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each row builds one button on a canvas of its own, then checks the picture's sprite and tint,
// the caption's point size and ink, and the caption's rect against the button's.
TEST(KitButton, EachFaceDrawsItsPictureAndCaptionAndALookMaySetTheCaptionsSizeAndInk) {
    // The tint goes into every look and must come back on the picture. The ink is given in one row
    // only, so the other rows show the ink a face picks by itself.
    const eng::Color tint = eng::Color::rgb8(10, 120, 200), ink = eng::Color::rgb8(1, 2, 3);
    struct Case {
        const char* what;
        ui::ButtonLook look;
        eng::Vec2 size;
        const char* picture;
        // The caption's child name depends on the face: Text on a card, Label on a bar or a tile.
        const char* label;
        // What the face's margin leaves for the caption: a 300 x 120 bar leaves 260 x 100, so 20
        // units go at each side and 10 at top and bottom, while a tile gives up nothing.
        eng::Vec2 labelSize;
        int fontSize;
        eng::Color labelInk;
    };
    const Case cases[] = {
        {"a bar in its own size and ink",
         {ui::Face::Bar, tint},
         {300, 120},
         "UI/bar",
         "Label",
         {260, 100},
         40,
         ui::kButtonInk},
        {"a bar with a larger caption",
         {ui::Face::Bar, tint, 48},
         {760, 200},
         "UI/bar",
         "Label",
         {720, 180},
         48,
         ui::kButtonInk},
        {"a tile filled by its caption",
         {ui::Face::Tile, tint},
         {300, 90},
         "UI/button",
         "Label",
         {300, 90},
         36,
         ui::kPaper},
        {"a tile with its own size and ink",
         {ui::Face::Tile, tint, 64, ink},
         {140, 140},
         "UI/button",
         "Label",
         {140, 140},
         64,
         ink},
        {"a low card, its caption sized to it",
         {ui::Face::Card, tint},
         {300, 60},
         "UI/button",
         "Text",
         {284, 52},
         27,
         ui::kPaper},
        {"a low card whose look sets the size",
         {ui::Face::Card, tint, 30},
         {300, 60},
         "UI/button",
         "Text",
         {284, 52},
         30,
         ui::kPaper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceCanvas s;
        eng::Object& b = ui::button(s.canvas, "B", "common.ok", c.size, {0, 0}, c.look, {});
        const auto* img = b.getComponent<eng::Image>();
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->sprite, c.picture);
        EXPECT_EQ(img->color, tint);
        eng::Object* label = b.findChild(c.label);
        ASSERT_NE(label, nullptr);
        const auto* t = label->getComponent<eng::Text>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->fontSize, c.fontSize);
        EXPECT_EQ(t->color, c.labelInk);
        // Both rects are read without stepping the world, so the layout must hold as soon as the
        // button is built.
        const eng::Rect outer = eng::screenRectOf(b), inner = eng::screenRectOf(*label);
        // The canvas is drawn at the reference size, so units are pixels here.
        EXPECT_FLOAT_EQ(inner.w, c.labelSize.x);
        EXPECT_FLOAT_EQ(inner.h, c.labelSize.y);
        // Equal centres around a smaller caption mean that opposite margins are the same.
        EXPECT_FLOAT_EQ(inner.x + inner.w / 2, outer.x + outer.w / 2);
        EXPECT_FLOAT_EQ(inner.y + inner.h / 2, outer.y + outer.h / 2);
    }
}

} // namespace
