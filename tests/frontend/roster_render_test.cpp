// The lobby's toy panel drawn off screen and driven with taps and drags, in Korean and English: the
// roster list and its sorts and scrolling, a toy's detail popup with its preview slot, and a level-up
// from the card to the celebration, written once through the back end. With TT_SCREENSHOT_DIR set
// the screens are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <SDL.h>

#include "cards/toy_bench.h"
#include "cards/toy_popups.h"
#include "frontend/screen_check.h"
#include "previews/skill_preview.h"
#include "previews/toy_preview_slot.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

namespace {

using Vaultmere::Language;

class ToyPanelOnScreen : public betest::BackendTest, public ::testing::WithParamInterface<Language> {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        faults = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(world, *faults);
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_roster", "pw_roster_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        ASSERT_TRUE(c.createNickname("roster").ok());
        g = toybench::newAccount();
        g.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        g.toyIndate = c.insertRow("toy", {}).json.value("inDate", "");
        // Adam at level 3 with 40 copies, a few more toys owned, Rex rented for two days, Adam in the deck.
        g.AdamLevel = 3;
        g.AdamCo = 40;
        g.GiliLevel = 4;
        g.GiliCo = 3;
        g.BaxterLevel = 2;
        g.BaxterCo = 4; // exactly count2
        g.ZazaLevel = 12;
        g.ZazaCo = 2;
        g.RexCo = 1;
        g.HunterLevel = 1; // owned, with no skill preview
        g.HunterCo = 1;
        g.RexTime = toybench::at(2 * 86400 + 3 * 3600);
        g.userT = 3000;
        g.firstSlot = "Adam";
        g.firstLV = 3;
        ASSERT_TRUE(operatorWrite({backend::update("toy", g.toyIndate).set("AdamLv", 3).set("AdamCo", 40),
                                   backend::update("userInfo", g.userInfoIndate).set("timeChip", 3000)})
                        .ok());
        Vaultmere::setLanguage(world, GetParam());
        tt::installToyPreviewSlot(world);
        bench.prepare(g);
        bench.open();
        screen = std::make_unique<front::ScreenSession>(world);
        ASSERT_TRUE(screen->ok()) << screen->error();
        screen->frames(10);
    }
    void TearDown() override {
        screen.reset();
        BackendTest::TearDown();
    }
    std::string shot(const char* name) const {
        return std::string(name) + (GetParam() == Language::Korean ? "-ko.png" : "-en.png");
    }
    void expectClean(const char* name) {
        EXPECT_EQ(front::describe(screen->check({}, shot(name))), "") << name;
    }
    eng::Object* popup(const char* name) { return world.find("LobbyCanvas")->findChild(name); }
    std::string textAt(eng::Object& root, const char* path) {
        return root.findChild(path)->getComponent<eng::Text>()->plainText();
    }
    // Taps an element: it must be what a tap at its centre reaches.
    void tap(eng::Object& o) {
        ASSERT_TRUE(o.activeInHierarchy()) << o.path();
        screen->click(o);
    }
    // Taps a roster card, first dragging the list as a player would until the card is in its window.
    void tapCard(const std::string& toy) {
        eng::Object& c = bench.card(toy);
        const eng::Rect list = eng::screenRectOf(*bench.panel->findChild("ToyScroll"));
        const float top = list.y + 200, bottom = list.y + list.h - 100;
        for (auto [from, to] : {std::pair{top, bottom}, std::pair{bottom, top}})
            for (int i = 0; i < 8 && !c.getComponent<eng::Button>()->interactable; ++i) {
                screen->press({list.center().x, from});
                screen->moveTo({list.center().x, to}, 12);
                screen->release();
                screen->frames(2);
            }
        tap(c);
    }
    static std::array<int, 3> rgbAt(const SDL_Surface& frame, SDL_Point p) {
        Uint8 r, gr, b;
        SDL_GetRGB(*reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame.pixels) +
                                                    p.y * frame.pitch + p.x * 4),
                   frame.format, &r, &gr, &b);
        return std::array<int, 3>{r, gr, b};
    }
    // The pixels of a text drawn in a strong red, as the figures a player lacks are marked.
    int redPixelsOf(eng::Object& text) {
        front::SurfacePtr frame = screen->render();
        if (!frame) return -1;
        const eng::Rect r = eng::screenRectOf(text);
        const SDL_Point a = screen->toWindow({r.x, r.y + r.h}), b = screen->toWindow({r.x + r.w, r.y});
        int red = 0;
        for (int y = std::max(0, a.y); y < std::min(frame->h, b.y); ++y)
            for (int x = std::max(0, a.x); x < std::min(frame->w, b.x); ++x) {
                const std::array<int, 3> c = rgbAt(*frame, {x, y});
                red += c[0] > 180 && c[1] < 90 && c[2] < 90;
            }
        return red;
    }
    eng::Object& sortButton(const char* name) {
        return *bench.panel->findChild(std::string("Sorts/") + name);
    }

    std::unique_ptr<backend::FaultService> faults; // counts the writes; outlives the World's client
    eng::World world;
    toybench::Bench bench{world};
    Vaultmere::GameSd g;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_P(ToyPanelOnScreen, TheRosterListScrollsAndSorts) {
    expectClean("roster");
    eng::Object& content = bench.content();
    // Owned toys first, in the units order.
    EXPECT_EQ(content.child(0)->findChild("countsize")->activeSelf(), true);
    auto* view = bench.panel->findChild("ToyScroll/All/Scroll View")->getComponent<eng::ScrollView>();
    // A drag up the list scrolls it; the cards that come into view take taps.
    const eng::Rect list = eng::screenRectOf(*bench.panel->findChild("ToyScroll"));
    eng::Object* last = content.child(content.childCount() - 1);
    EXPECT_FALSE(last->getComponent<eng::Button>()->interactable) << "below the list's window";
    screen->press({list.center().x, list.y + 200});
    screen->moveTo({list.center().x, list.y + list.h - 100}, 12);
    screen->release();
    screen->frames(2);
    EXPECT_GT(view->contentPosition().y, 500);
    for (int i = 0; i < 6 && view->contentPosition().y < 2400; ++i) {
        screen->press({list.center().x, list.y + 200});
        screen->moveTo({list.center().x, list.y + list.h - 100}, 12);
        screen->release();
    }
    screen->frames(2);
    EXPECT_TRUE(last->getComponent<eng::Button>()->interactable) << "scrolled into view";
    expectClean("roster-scrolled");

    // The level sort: Zaza (level 12) first, the toys not owned last.
    for (int i = 0; i < 8 && view->contentPosition().y > 0; ++i) {
        screen->press({list.center().x, list.y + list.h - 100});
        screen->moveTo({list.center().x, list.y + 100}, 12);
        screen->release();
    }
    EXPECT_FLOAT_EQ(view->contentPosition().y, 0) << "dragged back to the top";
    tap(sortButton("SortLevel"));
    EXPECT_EQ(content.child(0)->name(), "Zaza");
    EXPECT_EQ(content.child(1)->name(), "Gili");
    tap(sortButton("SortGradeDown"));
    EXPECT_EQ(tt::gradeIndex(content.child(0)->tag()), 0);
    screen->frames(2);
    expectClean("roster-sorted");
}

// A card's figures (its level, copies and units) are drawn inside its frame, never on the frame's line:
// where each is drawn, no pixel has the line's colour, read off the middle of the card's left edge.
TEST_P(ToyPanelOnScreen, ACardsFiguresSitInsideItsFrame) {
    front::SurfacePtr frame = screen->render();
    ASSERT_TRUE(frame);
    auto rgb = [&](SDL_Point p) { return rgbAt(*frame, p); };
    eng::Object& content = bench.content();
    int cards = 0;
    for (int i = 0; i < content.childCount() && cards < 4; ++i) {
        eng::Object& card = *content.child(i);
        if (!card.getComponent<eng::Button>()->interactable || !card.findChild("countsize")->activeSelf())
            continue;
        ++cards;
        const eng::Rect ribbon = eng::screenRectOf(*card.findChild("ribbon"));
        const std::array<int, 3> line =
            rgb(screen->toWindow({ribbon.x + ribbon.w * 0.04f, ribbon.center().y}));
        for (const char* figure : {"Level", "countsize/CardCount", "Quantity"}) {
            eng::Object& o = *card.findChild(figure);
            ASSERT_FALSE(o.getComponent<eng::Text>()->plainText().empty()) << card.name() << "/" << figure;
            const eng::Rect r = eng::screenRectOf(o);
            const SDL_Point a = screen->toWindow({r.x, r.y + r.h}), b = screen->toWindow({r.x + r.w, r.y});
            int onLine = 0;
            for (int y = std::max(0, a.y); y < std::min(frame->h, b.y); ++y)
                for (int x = std::max(0, a.x); x < std::min(frame->w, b.x); ++x) {
                    const std::array<int, 3> c = rgb({x, y});
                    onLine +=
                        std::abs(c[0] - line[0]) + std::abs(c[1] - line[1]) + std::abs(c[2] - line[2]) < 30;
                }
            EXPECT_EQ(onLine, 0) << card.name() << "/" << figure << " is drawn on the frame's line";
        }
    }
    EXPECT_EQ(cards, 4) << "not enough owned cards in view";
}

TEST_P(ToyPanelOnScreen, TheDetailPopupShowsTheToyAndItsViews) {
    tapCard("Gili");
    eng::Object* p = popup("Gili");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(textAt(*p, "Board/toyBack/level"), "Lv.4");
    EXPECT_EQ(textAt(*p, "Board/live"), std::to_string(100 + 40 + Vaultmere::findToy("Gili")->statIndex));
    EXPECT_EQ(textAt(*p, "Board/CardCount"), "3 / 8");
    EXPECT_FALSE(p->findChild("Board/NGlevel")->activeSelf()) << "3 copies do not cover count4 = 8";
    EXPECT_TRUE(p->findChild("CamShowBack")->activeSelf());
    EXPECT_FALSE(p->findChild("MoveShowBack")->activeSelf());
    screen->frames(30);
    expectClean("toy-detail");

    // The move view: the figure and the diagram of its moves.
    tap(*p->findChild("MoveShow"));
    EXPECT_TRUE(p->findChild("MoveShowBack")->activeSelf());
    eng::Object* diagram = p->findChild("Board/window/ToyDiagram");
    ASSERT_NE(diagram, nullptr);
    EXPECT_GT(diagram->findChild("Board/Cells")->childCount(), 0);
    expectClean("toy-detail-moves");
    tap(*p->findChild("Board/Close"));
    screen->frames(2);
    EXPECT_EQ(popup("Gili"), nullptr);

    // The toy without a skill preview shows its figure and moves in the slot from the start.
    const std::vector<std::string> withPreview = tt::previewToys();
    const char* plain = "Zeki"; // the one toy without a skill story
    ASSERT_EQ(std::count(withPreview.begin(), withPreview.end(), std::string(plain)), 0)
        << "pick a toy without a preview";
    tapCard(plain);
    ASSERT_NE(popup(plain), nullptr);
    EXPECT_NE(popup(plain)->findChild("Board/window/ToyDiagram"), nullptr);
    tap(*popup(plain)->findChild("Board/Close"));
    screen->frames(2);

    // One with a preview shows the preview there instead.
    tapCard("Adam");
    ASSERT_NE(popup("Adam"), nullptr);
    EXPECT_EQ(popup("Adam")->findChild("Board/window/ToyDiagram"), nullptr);
    EXPECT_TRUE(popup("Adam")->findChild("Board/NGlevel")->activeSelf()) << "40 copies cover count3 = 6";
}

TEST_P(ToyPanelOnScreen, TheNextLevelGroupShowsOnlyWhenTheCopiesCoverIt) {
    struct Case {
        const char* toy;
        bool next;
        const char* level;
    } cases[] = {
        {"Adam", true, "Lv.3"},   // 40 copies, count3 = 6
        {"Baxter", true, "Lv.2"}, // exactly enough
        {"Gili", false, "Lv.4"},  // 3 of 8
        {"Zaza", false, "Lv.12"}, // the top: no next level whatever the copies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toy);
        tapCard(c.toy);
        eng::Object* p = popup(c.toy);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(textAt(*p, "Board/toyBack/level"), c.level);
        for (const char* g : {"Board/NGlevel", "Board/NGlive", "Board/NGdamage"})
            EXPECT_EQ(p->findChild(g)->activeSelf(), c.next) << g;
        EXPECT_EQ(textAt(*p, "Board/NGlive/Nlive"), "+10");
        tap(*p->findChild("Board/Close"));
        screen->frames(2);
        ASSERT_EQ(popup(c.toy), nullptr);
    }
}

TEST_P(ToyPanelOnScreen, ALevelUpFromTheCardToTheCelebration) {
    tapCard("Adam");
    eng::Object* detail = popup("Adam");
    ASSERT_NE(detail, nullptr);
    tap(*detail->findChild("Board/NGlevel/LevelUp"));
    screen->frames(2);
    eng::Object* up = popup("Adam");
    ASSERT_NE(up, nullptr);
    auto* lv = up->getComponent<tt::notiLvUpToy>();
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(textAt(*up, "Board/toyBack/NGlevel"), "Lv.4");
    tap(*up->findChild("Board/toyBack/Raise"));
    tap(*up->findChild("Board/toyBack/Raise"));
    tap(*up->findChild("Board/toyBack/Raise"));
    tap(*up->findChild("Board/toyBack/Lower"));
    // 3 -> 6: count3 + count4 + count5 = 24 copies, 1200 time chips.
    EXPECT_EQ(textAt(*up, "Board/toyBack/NGlevel"), "Lv.6");
    EXPECT_EQ(textAt(*up, "Board/CardCount"), "40 / 24");
    EXPECT_EQ(textAt(*up, "Board/NneedTime"), "1200");
    EXPECT_EQ(textAt(*up, "Board/Nlive"), "+ 30");
    expectClean("toy-level-up");

    const int writesBefore = faults->calls(backend::op::kLevelUp);
    tap(*up->findChild("Board/LevelUp"));
    screen->frames(2);
    EXPECT_EQ(faults->calls(backend::op::kLevelUp) - writesBefore, 1) << "one operation";
    // The server charges its own toy chart: 6 + 10 + 15 copies, 20 + 40 + 70 chips.
    EXPECT_EQ(own(backend::client(world), "toy", "AdamLv"), 6);
    EXPECT_EQ(own(backend::client(world), "toy", "AdamCo"), 9);
    EXPECT_EQ(own(backend::client(world), "userInfo", "timeChip"), 2870);
    // Card and deck follow at once.
    EXPECT_EQ(bench.text("Adam", "Level"), "Lv.6");
    EXPECT_EQ(bench.text("Adam", "countsize/CardCount"), "9 / 12");
    EXPECT_EQ(bench.lobby->record().firstLV, 6);
    // The 9 copies left do not cover the step from 6 (count6 = 12): the marker goes.
    EXPECT_FALSE(bench.card("Adam").findChild("arrowUp")->activeSelf());
    // The celebration counts up.
    eng::Object* party = world.find("LobbyCanvas")->findChild("ToyUpBg");
    ASSERT_NE(party, nullptr);
    ASSERT_TRUE(party->activeSelf());
    EXPECT_EQ(textAt(*party, "level"), "6");
    screen->frames(40);
    expectClean("toy-up");
    // A held finger speeds the counting; once both counters end, a tap closes it.
    auto* t = party->getComponent<tt::ToyUp>();
    const int speed = t->countSpeed;
    screen->press(eng::screenRectOf(*party).center());
    screen->frames(5);
    screen->release();
    EXPECT_GT(t->countSpeed, speed);
    for (int i = 0; i < 60 && party->activeSelf(); ++i)
        screen->click(eng::screenRectOf(*party).center());
    EXPECT_FALSE(party->activeSelf());
    EXPECT_EQ(textAt(*party, "live"), std::to_string(100 + 60));
}

// The figures a caption marks are drawn in their colour: the ability's figure on the detail popup, and
// the level-up price once it is more than the time chips held (while it is paid by them it is plain).
TEST_P(ToyPanelOnScreen, MarkedFiguresAreDrawnInTheirColour) {
    bench.lobby->write([](Vaultmere::GameSd& d) { d.userT = 300; });
    tapCard("Adam");
    eng::Object* detail = popup("Adam");
    ASSERT_NE(detail, nullptr);
    screen->frames(2);
    EXPECT_GT(redPixelsOf(*detail->findChild("Board/toyBack/MainInfo")), 20)
        << "the ability's figure is plain";
    tap(*detail->findChild("Board/NGlevel/LevelUp"));
    screen->frames(2);
    eng::Object* up = popup("Adam");
    ASSERT_NE(up, nullptr);
    eng::Object& price = *up->findChild("Board/NneedTime");
    EXPECT_EQ(redPixelsOf(price), 0) << textAt(*up, "Board/NneedTime") << " is paid by what is held";
    tap(*up->findChild("Board/toyBack/Raise"));
    EXPECT_EQ(textAt(*up, "Board/NneedTime"), "700");
    screen->frames(1);
    EXPECT_GT(redPixelsOf(price), 20) << "the price the player cannot pay is not drawn red";
}

TEST_P(ToyPanelOnScreen, ALevelUpThatCannotBePaidChangesNothing) {
    // The phone shows enough time chips for one level only.
    bench.lobby->write([](Vaultmere::GameSd& d) { d.userT = 300; });
    tapCard("Adam");
    tap(*popup("Adam")->findChild("Board/NGlevel/LevelUp"));
    screen->frames(2);
    eng::Object* up = popup("Adam");
    ASSERT_NE(up, nullptr);
    tap(*up->findChild("Board/toyBack/Raise"));
    EXPECT_EQ(textAt(*up, "Board/NneedTime"), "700");
    tap(*up->findChild("Board/LevelUp"));
    screen->frames(2);
    EXPECT_NE(world.find("LobbyCanvas")->findChild("warning(Clone)"), nullptr);
    EXPECT_EQ(up->getComponent<tt::notiLvUpToy>()->writes, 0);
    EXPECT_EQ(own(backend::client(world), "toy", "AdamLv"), 3);
    EXPECT_EQ(bench.file().AdamLevel, 3);
    EXPECT_EQ(bench.file().userT, 300);
    EXPECT_EQ(bench.text("Adam", "Level"), "Lv.3");
}

TEST_P(ToyPanelOnScreen, ALevelUpTheServerRefusesChangesNothingOnThePhone) {
    // The server holds fewer time chips than the phone believes: the subtraction would go below 0.
    ASSERT_TRUE(operatorWrite({backend::update("userInfo", g.userInfoIndate).set("timeChip", 10)}).ok());
    tapCard("Adam");
    tap(*popup("Adam")->findChild("Board/NGlevel/LevelUp"));
    screen->frames(2);
    eng::Object* up = popup("Adam");
    ASSERT_NE(up, nullptr);
    tap(*up->findChild("Board/LevelUp"));
    screen->frames(2);
    EXPECT_EQ(up->getComponent<tt::notiLvUpToy>()->writes, 1);
    EXPECT_NE(world.find("LobbyCanvas")->findChild("warning(Clone)"), nullptr);
    EXPECT_EQ(own(backend::client(world), "toy", "AdamLv"), 3);
    EXPECT_EQ(own(backend::client(world), "toy", "AdamCo"), 40);
    EXPECT_EQ(bench.file().AdamLevel, 3);
    EXPECT_EQ(bench.file().AdamCo, 40);
    EXPECT_EQ(bench.file().userT, 3000);
    EXPECT_EQ(bench.lobby->record().firstLV, 3);
    EXPECT_EQ(bench.text("Adam", "Level"), "Lv.3");
    EXPECT_EQ(world.find("LobbyCanvas")->findChild("ToyUpBg"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToyPanelOnScreen, ::testing::Values(Language::English, Language::Korean),
                         [](const auto& info) {
                             return info.param == Language::Korean ? "Korean" : "English";
                         });

} // namespace
