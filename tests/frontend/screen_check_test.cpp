// The screen check on small made-up screens: a sound one passes, and each kind of fault a player would
// see (a blank frame, a control off the canvas or under something else, a text off the canvas, one that
// does not fit or one that runs into another, a picture without art) is reported, naming the element.
// The session's input reaches the World as a player's would: a click focuses a field, typed text and
// Enter submit it.
#include "frontend/screen_check.h"

#include "engine/input.h"
#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

eng::WorldOptions options() {
    eng::WorldOptions o;
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    return o;
}

eng::Object& element(eng::World& w, eng::Object& parent, const char* name, eng::Vec2 pos, eng::Vec2 size) {
    eng::Object& o = w.createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

// A small sound screen: a backdrop, a title, a button with its caption, a field.
eng::Object& soundScreen(eng::World& w) {
    eng::Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    cam.transform().localPosition = {0, 5, -8};
    cam.transform().lookAt({0, 0, 0});
    w.createObject("Ball").addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(200, 80, 60));
    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    canvas.addComponent<eng::RectTransform>().stretch();
    element(w, canvas, "Panel", {0, 0}, {900, 900}).addComponent<eng::Image>().color =
        eng::Color::rgb8(40, 46, 62);
    auto& title = element(w, canvas, "Title", {0, 350}, {800, 80}).addComponent<eng::Text>("A fine title");
    title.fontSize = 52;
    eng::Object& ok = element(w, canvas, "Ok", {0, -300}, {300, 120});
    ok.addComponent<eng::Image>().color = eng::Color::rgb8(70, 160, 90);
    ok.addComponent<eng::Button>();
    eng::Object& cap = w.createObject("Caption", &ok);
    cap.addComponent<eng::RectTransform>().stretch();
    cap.addComponent<eng::Text>("OK").fontSize = 44;
    eng::Object& field = element(w, canvas, "Field", {0, 0}, {700, 110});
    field.addComponent<eng::Image>();
    field.addComponent<eng::InputField>().placeholder = "Type here";
    return canvas;
}

// Counts the frames in which the back key went down.
class BackCounter : public eng::Component {
  public:
    int presses = 0;
    void update() override { presses += world().input().keyDown(eng::Key::Back) ? 1 : 0; }
};

bool mentions(const std::vector<std::string>& problems, std::string_view what, std::string_view who) {
    for (const auto& p : problems)
        if (p.find(what) != std::string::npos && p.find(who) != std::string::npos) return true;
    return false;
}

TEST(ScreenCheck, ASoundScreenPasses) {
    eng::World w(options());
    soundScreen(w);
    front::ScreenSession screen(w);
    ASSERT_TRUE(screen.ok()) << screen.error();
    EXPECT_EQ(front::describe(screen.check()), "");
}

TEST(ScreenCheck, EachFaultIsReportedWithTheElement) {
    struct Case {
        const char* name;
        std::function<void(eng::World&, eng::Object& canvas)> spoil;
        std::string what, who;
        front::ScreenCheckOptions options = {};
    };
    const Case cases[] = {
        {"a button past the right edge",
         [](eng::World&, eng::Object& c) {
             c.findChild("Ok")->getComponent<eng::RectTransform>()->anchoredPosition = {600, -300};
         },
         "outside the canvas", "Canvas/Ok"},
        {"a button under a backdrop drawn after it",
         [](eng::World& w, eng::Object& c) {
             element(w, c, "Veil", {0, 0}, {1080, 1920}).addComponent<eng::Image>().color =
                 eng::Color::rgb8(0, 0, 0, 90);
         },
         "covered at its centre by Canvas/Veil", "Canvas/Ok"},
        {"a field nothing can click (no graphic of its own, under the panel's text)",
         [](eng::World& w, eng::Object& c) {
             eng::Object* f = c.findChild("Field");
             f->removeComponent(*f->getComponent<eng::Image>());
             element(w, c, "Shield", {0, 0}, {700, 110}).addComponent<eng::Image>();
         },
         "covered at its centre", "Canvas/Field"},
        {"a caption too long for its button",
         [](eng::World&, eng::Object& c) {
             c.findChild("Ok/Caption")->getComponent<eng::Text>()->text =
                 "Confirm and give up the battle now";
         },
         "overflows its box", "Canvas/Ok/Caption"},
        {"an object name too long to wrap",
         [](eng::World&, eng::Object& c) {
             c.findChild("Ok")->getComponent<eng::RectTransform>()->sizeDelta = {150, 120};
             c.findChild("Ok/Caption")->getComponent<eng::Text>()->text = "ChatButton";
         },
         "is wider than its box", "Canvas/Ok/Caption"},
        {"a title above the top edge",
         [](eng::World&, eng::Object& c) {
             c.findChild("Title")->getComponent<eng::RectTransform>()->anchoredPosition = {0, 960};
         },
         "outside the canvas", "Canvas/Title"},
        {"two labels on top of each other",
         [](eng::World& w, eng::Object& c) {
             element(w, c, "Subtitle", {0, 350}, {800, 80}).addComponent<eng::Text>("Another line").fontSize =
                 52;
         },
         "overlap", "Canvas/Subtitle"},
        {"an image whose picture has no art",
         [](eng::World&, eng::Object& c) {
             c.findChild("Panel")->getComponent<eng::Image>()->sprite = "UI/missing";
         },
         "no art for \"UI/missing\"", "Canvas/Panel",
         front::ScreenCheckOptions{[](std::string_view n) { return n != "UI/missing"; }}},
        {"a model whose mesh has no art", [](eng::World&, eng::Object&) {}, "no art for \"Board/Tile\"",
         "Tile", front::ScreenCheckOptions{[](std::string_view n) { return n != "Board/Tile"; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::World w(options());
        eng::Object& canvas = soundScreen(w);
        w.createObject("Tile").addComponent<eng::Renderer>().mesh = "Board/Tile";
        c.spoil(w, canvas);
        front::ScreenSession screen(w);
        ASSERT_TRUE(screen.ok()) << screen.error();
        auto problems = screen.check(c.options);
        EXPECT_TRUE(mentions(problems, c.what, c.who)) << front::describe(problems);
    }
}

TEST(ScreenCheck, ABlankFrameFails) {
    eng::World w(options());
    w.createObject("Canvas").addComponent<eng::Canvas>();
    front::ScreenSession screen(w);
    ASSERT_TRUE(screen.ok()) << screen.error();
    EXPECT_TRUE(mentions(screen.check(), "blank", "frame"));
}

TEST(ScreenSessionInput, AClickFocusesTheFieldAndTypedTextWithEnterSubmitsIt) {
    eng::World w(options());
    eng::Object& canvas = soundScreen(w);
    auto* field = canvas.findChild("Field")->getComponent<eng::InputField>();
    std::string submitted;
    field->onSubmit.addValueListener([&](const eng::Arg& a) { submitted = std::get<std::string>(a); });
    int clicks = 0;
    canvas.findChild("Ok")->getComponent<eng::Button>()->onClick->addListener([&] { ++clicks; });
    front::ScreenSession screen(w);
    ASSERT_TRUE(screen.ok()) << screen.error();

    screen.typeText("lost"); // nothing has the focus yet
    EXPECT_EQ(field->text(), "");
    screen.click(*canvas.findChild("Field"));
    ASSERT_TRUE(field->focused());
    screen.typeText("gg ");
    screen.typeText("잘 했어요, 다음 판에서 또 만나요!"); // longer than one text event holds
    screen.key(SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "gg 잘 했어요, 다음 판에서 또 만나요");
    screen.key(SDLK_RETURN);
    EXPECT_EQ(submitted, "gg 잘 했어요, 다음 판에서 또 만나요");
    EXPECT_FALSE(field->focused());

    // A click elsewhere takes the focus away; the button gets its click.
    screen.click(*canvas.findChild("Field"));
    screen.click(*canvas.findChild("Ok"));
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(clicks, 1);
    // Escape ends an edit without sending it, and still reaches the game as the back key.
    screen.click(*canvas.findChild("Field"));
    submitted.clear();
    screen.typeText("draft");
    auto& back = w.createObject("Back").addComponent<BackCounter>();
    screen.key(SDLK_ESCAPE);
    EXPECT_EQ(back.presses, 1);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(submitted, "");
}

// A tap runs its frames' ticks through the World's tick gate, as the game's runner does: while a
// relayed battle's gate holds (the other player has not yet said its calls for the next tick are out),
// no tick may run, or a call stamped for it would come after it ran.
TEST(ScreenSessionInput, ATapWaitsAtAHeldTickGate) {
    eng::World w(options());
    eng::Object& canvas = soundScreen(w);
    int clicks = 0;
    canvas.findChild("Ok")->getComponent<eng::Button>()->onClick->addListener([&] { ++clicks; });
    front::ScreenSession screen(w);
    ASSERT_TRUE(screen.ok()) << screen.error();
    int asked = 0, cleared = 0, ranPastTheGate = 0;
    bool mayRun = false;
    w.setTickGate(&screen, [&] {
        mayRun = ++asked % 3 == 0; // the word comes on every third look
        cleared += mayRun;
        return mayRun;
    });
    w.setTickStart(&screen, [&] {
        ranPastTheGate += !mayRun;
        mayRun = false;
    });
    screen.click(*canvas.findChild("Ok"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ranPastTheGate, 0);
    EXPECT_EQ(cleared, 2); // the press's frame and the release's, each once the gate let it through
    w.clearTickGate(&screen);
    w.clearTickStart(&screen);
}

Uint32 rgbAt(const front::SurfacePtr& s, int x, int y) {
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
}
int lightnessAt(const front::SurfacePtr& s, int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(rgbAt(s, x, y), s->format, &r, &g, &b);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// A chat line on the game's dark panel with a Send button beside it: however long the typed text, it
// stays inside the field, showing its end, and it reads light on the dark ground (as it reads dark on a
// light one).
TEST(ScreenSessionInput, TypedTextStaysInItsFieldAndReadsAgainstItsGround) {
    struct Case {
        const char* ground; // the field's picture; none: a plain light field
        bool lightWords;
    } cases[] = {{"UI/panel", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.ground ? c.ground : "plain field");
        eng::World w(options());
        eng::Object& canvas = w.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::RectTransform>().stretch();
        element(w, canvas, "Back", {0, 0}, {1080, 1920}).addComponent<eng::Image>().color =
            eng::Color::rgb8(90, 110, 150);
        eng::Object& field = element(w, canvas, "Chat", {-120, 0}, {700, 110});
        auto& img = field.addComponent<eng::Image>();
        img.sprite = c.ground;
        field.addComponent<eng::InputField>();
        eng::Object& send = element(w, canvas, "Send", {360, 0}, {200, 110});
        send.addComponent<eng::Image>().color = eng::Color::rgb8(70, 160, 90);
        send.addComponent<eng::Button>();
        front::ScreenSession screen(w, 360, 640);
        ASSERT_TRUE(screen.ok()) << screen.error();
        screen.click(field);
        front::SurfacePtr before = screen.render();
        screen.typeText("a line far longer than the field it is typed into, and on and on");
        front::SurfacePtr after = screen.render();
        // The field's rows in the window: at a third of the World's size, centred.
        const SDL_Point topLeft = screen.toWindow({540 - 120 - 350, 960 + 55});
        const SDL_Point bottomRight = screen.toWindow({540 - 120 + 350, 960 - 55});
        int outside = 0, light = 0, dark = 0;
        for (int y = topLeft.y; y < bottomRight.y; ++y)
            for (int x = 0; x < 360; ++x) {
                if (x < topLeft.x || x >= bottomRight.x) {
                    outside += rgbAt(before, x, y) != rgbAt(after, x, y);
                } else if (rgbAt(before, x, y) != rgbAt(after, x, y)) {
                    light += lightnessAt(after, x, y) > 200;
                    dark += lightnessAt(after, x, y) < 60;
                }
            }
        EXPECT_EQ(outside, 0) << "typed text drawn past the field";
        EXPECT_GT(c.lightWords ? light : dark, 40) << "the typed words do not stand out from the field";
    }
}

} // namespace
