// The screen check itself: it passes a sound screen and names each fault it is there to catch.
#include "screen_check.h"

#include "startup/captions.h"
#include "startup/screen_kit.h"

#include <gtest/gtest-spi.h>

namespace {

using namespace startup;

// Sets up a small canvas with a full-size back panel, on which the tests build a sound or a faulty
// layout before running the screen check over it. Each layout needs a world step before it is
// checked. The back panel counts as one drawn object, so whatever a case adds supplies the second
// that the blank-screen rule asks for.
struct Screen {
    eng::World world;
    eng::Object* canvas;
    Screen() {
        canvas = &world.createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        canvas->addComponent<eng::RectTransform>().stretch();
        kit::panel(*canvas, "Back", {1080, 1920}, {0, 0}, eng::Color::rgb8(20, 20, 30), "Test/Back");
        world.step();
    }
};

void checkScreen(eng::World& w) {
    sutest::screenCheck(w, "test screen");
}

TEST(ScreenCheck, PassesASoundScreen) {
    Screen s;
    eng::Object& target = s.world.createObject("Target");
    kit::button(*s.canvas, "Ok", "account.ok", {400, 120}, {0, 0}, eng::Color::white(), target, "Nothing");
    kit::label(*s.canvas, "Title", "loading.title", {900, 150}, {0, 500}, 80, eng::Color::white());
    s.world.step();
    checkScreen(s.world);
}

TEST(ScreenCheck, NamesEachFault) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> build;
        const char* says;
    } cases[] = {
        {"a button under a panel",
         [](Screen& s) {
             eng::Object& t = s.world.createObject("Target");
             kit::button(*s.canvas, "Ok", "account.ok", {400, 120}, {0, 0}, eng::Color::white(), t,
                         "Nothing");
             // Created after the button and larger than it, so it lies on top at the shared
             // centre. It does not fill the screen, so the check does not take it for a modal
             // backdrop and skip the button.
             kit::panel(*s.canvas, "Cover", {600, 300}, {0, 0}, eng::Color::white(), "Test/Cover");
         },
         "is not the topmost"},
        {"a caption too long for its box",
         [](Screen& s) {
             // The box is 60 high and a line of font 50 takes 62.5, so the check allows a single
             // line, 200 pixels wide.
             kit::label(*s.canvas, "Title", "loading.maintenance", {200, 60}, {0, 0}, 50,
                        eng::Color::white());
         },
         "does not fit"},
        {"a caption the table lacks",
         [](Screen& s) {
             kit::label(*s.canvas, "Title", "no.such.caption", {900, 100}, {0, 0}, 40, eng::Color::white());
         },
         "missing caption"},
        {"a text off the screen",
         [](Screen& s) {
             // Half of 1920 is 960, so an offset of 1000 puts the text past the edge.
             kit::label(*s.canvas, "Title", "account.ok", {300, 100}, {0, 1000}, 40, eng::Color::white());
         },
         "off the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        c.build(s);
        s.world.step();
        // The macro wants exactly one non-fatal failure holding the given text, so a layout here
        // must break one rule and no other.
        EXPECT_NONFATAL_FAILURE(checkScreen(s.world), c.says);
    }
    eng::World empty;
    empty.createObject("Canvas").addComponent<eng::Canvas>();
    empty.step();
    EXPECT_NONFATAL_FAILURE(checkScreen(empty), "the screen is blank");
}

} // namespace
