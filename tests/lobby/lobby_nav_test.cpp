// The lobby's panel navigation: which panel it starts on, how buttons pick their panel, the jumps to the
// shop's offers and the floating menus, on a small canvas of its own tapped through the pointer.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_nav.h"

namespace tt {
namespace {

// The starting panel is counted from 1 and the result from 0, clamped to the list: 2 of 5 gives
// index 1, 9 of 5 stops at 4, and 0 or a negative number gives 0. An empty list also gives 0, so a
// caller still has to check that there is a panel before it uses the index.
TEST(NavRules, StartingPanel) {
    struct Case {
        int starting, panels, index;
    } cases[] = {{0, 5, 0}, {-3, 5, 0}, {1, 5, 0}, {2, 5, 1}, {4, 5, 3},
                 {5, 5, 4}, {9, 5, 4},  {1, 1, 0}, {3, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(navStartIndex(c.starting, c.panels), c.index) << c.starting << " of " << c.panels;
}

// The match compares the button's name with the panel's name plus "Btn". A miss gives 0, the same
// answer as a hit on the first panel, so the result alone does not tell whether a button is known.
// "CastleBtn" fits indices 1 and 3 here and must give 3.
TEST(NavRules, ButtonPicksTheLastPanelOfItsNameElseTheFirst) {
    const std::vector<std::string> names = {"Toy", "Castle", "Battle", "Castle", "Shop"};
    EXPECT_EQ(navTargetIndex(names, "BattleBtn"), 2);
    EXPECT_EQ(navTargetIndex(names, "CastleBtn"), 3) << "two panels give one button name: the later wins";
    EXPECT_EQ(navTargetIndex(names, "Battle"), 0) << "a name without Btn matches no panel";
    EXPECT_EQ(navTargetIndex(names, "GuildBtn"), 0);
    EXPECT_EQ(navTargetIndex({}, "ToyBtn"), 0);
}

// A canvas like the lobby's: "Scaler" / "Main" / "Sub1".."Sub5" panels, the shop content under
// "Sub4" / "Scaler", a "NavBar" of buttons and two floating menus.
class NavTest : public ::testing::Test {
  protected:
    // Builds the whole canvas and then starts the navigation, so a test begins with the starting
    // panel already shown. startingPanel counts from 1, as the manager's field does before
    // StartUI. The panel list, the icons and the floating menus must be complete before StartUI,
    // which gathers the menus and hides them.
    void build(int startingPanel, bool dropCastle = false) {
        eng::Object& canvas = w.createObject("LobbyCanvas");
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::RectTransform>().stretch();
        eng::Object& scaler = stretched(canvas, "Scaler");
        eng::Object& main = stretched(scaler, "Main");
        nav = &canvas.addComponent<MMK_Manager>();
        sound = &w.createObject("SoundSv").addComponent<Vaultmere::Sound>();
        nav->Sound = eng::Ref<Vaultmere::Sound>(sound);
        click = &canvas.addComponent<eng::AudioSource>("Sound/Lobby/Button");
        // Left on, the source could play when it is enabled and add to the click counts that the
        // tests read.
        click->playOnEnable = false;
        nav->audioNavButton = eng::Ref<eng::AudioSource>(click);

        eng::Object& bar = placed(scaler, "NavBar", {1080, 200}, {0, -860});
        const char* names[] = {"Toy", "Castle", "Battle", "Shop", "Social"};
        for (int i = 0; i < 5; ++i) {
            eng::Object& sub = stretched(main, std::string("Sub") + std::to_string(i + 1));
            panels.push_back(&sub);
            // The centres run -432, -216, 0, 216, 432. With buttons 200 wide that leaves a gap of
            // 16 between neighbours, so a tap in the middle of one cannot hit another.
            eng::Object& btn = placed(bar, std::string(names[i]) + "Btn", {200, 200}, {-432.f + 216 * i, 0});
            btn.addComponent<eng::Image>("UI/panel");
            // The click passes the button object itself along. Its name is what picks the panel,
            // so it has to stay the panel's vName plus "Btn".
            btn.addComponent<eng::Button>().onClick->add(canvas.ref(), "ChangeMenuByBtn", btn.ref());
            btn.addComponent<eng::Animator>(navIconController());
            buttons.push_back(&btn);
            MMK_Panel p;
            p.vPanel = sub.ref();
            p.vName = names[i];
            p.vIconObj = btn.ref();
            nav->vPanelList.push_back(p);
        }
        content = &placed(stretched(stretched(stretched(*panels[3], "Scaler"), "Scroll View"), "Viewport"),
                          "Content", {1000, 4000}, {0, 0});
        // "Both" floats over the castle and the shop panels, "ShopOnly" over the shop.
        both = &floating(scaler, "Both", {0, 500});
        // Both menus need nav to be set already, since floating() stores it in them.
        shopOnly = &floating(scaler, "ShopOnly", {0, 300});
        nav->vPanelList[1].vFloatingMenu = {eng::Ref<MMK_Floating>(both)};
        nav->vPanelList[3].vFloatingMenu = {eng::Ref<MMK_Floating>(both), eng::Ref<MMK_Floating>(shopOnly),
                                            eng::Ref<MMK_Floating>(both)};
        if (dropCastle) {
            // The castle goes before StartUI runs, and the step lets the destruction take effect,
            // so the manager finds a list entry whose object is gone. The fixture's own pointer is
            // cleared because shownPanel() would otherwise read a destroyed object.
            w.destroy(*panels[1]);
            w.step();
            panels[1] = nullptr;
        }
        nav->vStartingPanel = startingPanel;
        nav->StartUI();
        w.step(); // the icons' animators take their bools
    }
    // A child of a fixed size, shifted from its anchor by the offset. Used for whatever needs a
    // place of its own, such as the buttons and the menus.
    eng::Object& placed(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset) {
        eng::Object& o = w.createObject(name, &parent);
        auto& rt = o.addComponent<eng::RectTransform>();
        rt.sizeDelta = size;
        rt.anchoredPosition = offset;
        return o;
    }
    eng::Object& stretched(eng::Object& parent, const std::string& name) {
        eng::Object& o = w.createObject(name, &parent);
        o.addComponent<eng::RectTransform>().stretch();
        return o;
    }
    // The background image sits on the menu itself and the text on a "Label" child, so a test can
    // see the background switched off while the text still fades. The label is fully opaque, which
    // makes its alpha equal to the fade value.
    MMK_Floating& floating(eng::Object& parent, const std::string& name, eng::Vec2 at) {
        eng::Object& menu = placed(parent, name, {600, 100}, at);
        menu.addComponent<eng::Image>("UI/panel").color = eng::Color::rgb8(40, 40, 40, 200);
        eng::Object& label = placed(menu, "Label", {500, 80}, {0, 0});
        label.addComponent<eng::Text>("menu").color = eng::Color::rgb8(255, 255, 255, 255);
        auto& f = menu.addComponent<MMK_Floating>();
        f.MMK_Manager = eng::Ref<MMK_Manager>(nav);
        return f;
    }
    // The index is the fixture's, not the manager's: after a dropped castle the social panel is 4
    // here and 3 in vPanelList. Several panels shown together give a negative count, -2 for two,
    // so a switch that leaves the old panel on cannot pass for an index.
    int shownPanel() const {
        int shown = -1, count = 0;
        for (int i = 0; i < static_cast<int>(panels.size()); ++i)
            if (panels[i] && panels[i]->activeSelf()) shown = i, ++count;
        return count == 1 ? shown : -count;
    }
    std::vector<bool> icons() const {
        std::vector<bool> out;
        for (eng::Object* b : buttons)
            out.push_back(b->getComponent<eng::Animator>()->getBool("Show"));
        return out;
    }
    float alpha(MMK_Floating& f) { return f.object().findChild("Label")->getComponent<eng::Text>()->color.a; }
    void tap(int button) { eng::testkit::tapUi(w, "LobbyCanvas/Scaler/NavBar/" + buttons[button]->name()); }

    // Declared first and so destroyed last of the members. The raw pointers below point at objects
    // the World owns and are good only while those objects live.
    eng::World w;
    MMK_Manager* nav = nullptr;
    Vaultmere::Sound* sound = nullptr;
    eng::AudioSource* click = nullptr;
    std::vector<eng::Object*> panels, buttons;
    eng::Object* content = nullptr;
    MMK_Floating *both = nullptr, *shopOnly = nullptr;
};

// build(3) means the third panel, so index 2, "Battle". The shop lists one menu twice and shares
// it with the castle, which makes four entries in the panels but two in the manager's list.
TEST_F(NavTest, TheStartShowsOnlyTheStartingPanelAndMarksItsButton) {
    build(3);
    EXPECT_EQ(nav->vCurrentNbr, 2);
    EXPECT_EQ(nav->vStartingPanel, 2) << "holds the index actually used";
    EXPECT_EQ(shownPanel(), 2);
    EXPECT_EQ(icons(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(nav->vListFloatingMenu.size(), 2u) << "a menu listed twice is kept once";
    EXPECT_FALSE(both->object().activeSelf());
    EXPECT_FALSE(shopOnly->object().activeSelf());
    EXPECT_EQ(w.device().unloadRequests, 5) << "one memory clean-up per panel";
}

TEST_F(NavTest, APanelWithoutItsObjectIsDroppedBeforeTheIndicesAreCounted) {
    // The second of the remaining panels is Battle. Had the index been taken before the drop, 2
    // would have meant the castle that is gone.
    build(2, /*dropCastle=*/true);
    ASSERT_EQ(nav->vPanelList.size(), 4u);
    EXPECT_EQ(nav->vPanelList[1].vName, "Battle") << "the panels after it move up by one";
    EXPECT_EQ(nav->vCurrentNbr, 1);
    EXPECT_TRUE(panels[2]->activeSelf());
    // The social panel now stands at index 3.
    tap(4);
    EXPECT_EQ(nav->vCurrentNbr, 3);
    EXPECT_TRUE(panels[4]->activeSelf());
}

TEST_F(NavTest, TapsSwitchPanelsWithAClickAndFadeTheFloatingMenusIn) {
    // Starts on the toy panel, which lists no floating menu, so what fades in after the tap comes
    // from the switch to the shop.
    build(1);
    tap(3);
    EXPECT_EQ(shownPanel(), 3);
    EXPECT_EQ(eng::testkit::audioPlays(w, "Sound/Lobby/Button"), 1);
    EXPECT_TRUE(shopOnly->object().activeSelf());
    EXPECT_TRUE(shopOnly->object().getComponent<eng::Image>()->isEnabled()) << "its background over the shop";
    w.step(); // the first fade value is applied after the first wait
    EXPECT_NEAR(alpha(*shopOnly), 0.05f, 1e-4) << "fading in";
    // Half a second is longer than the whole fade, which must end at exactly 1 and not at a
    // rounded sum of steps.
    w.runFor(0.5f);
    EXPECT_FLOAT_EQ(alpha(*shopOnly), 1.f);
    EXPECT_EQ(icons(), (std::vector<bool>{false, false, false, true, false}));

    // The shared menu stays shown from the shop to the castle; its background only over the shop.
    tap(1);
    EXPECT_EQ(shownPanel(), 1);
    EXPECT_TRUE(both->object().activeSelf());
    EXPECT_FALSE(both->object().getComponent<eng::Image>()->isEnabled());
    EXPECT_FALSE(shopOnly->object().activeSelf()) << "hidden at once";

    // The button of the panel shown: the click plays, the panel stays, the fade starts again.
    w.runFor(0.5f);
    tap(1);
    // Three clicks so far: shop, castle, and castle again. A tap on the panel already shown still
    // counts.
    EXPECT_EQ(eng::testkit::audioPlays(w, "Sound/Lobby/Button"), 3);
    EXPECT_EQ(shownPanel(), 1);
    w.step();
    EXPECT_NEAR(alpha(*both), 0.05f, 1e-4) << "the fade starts again from 0";

    // Effects off: no click.
    sound->sfx = 0;
    tap(0);
    // The count stays at 3 while the panel still changes to 0: the sound setting silences the
    // click and leaves the navigation alone.
    EXPECT_EQ(eng::testkit::audioPlays(w, "Sound/Lobby/Button"), 3);
    EXPECT_EQ(shownPanel(), 0);
}

TEST_F(NavTest, TheJumpsShowTheShopAtItsOffersWithoutAClick) {
    build(1);
    nav->GoToTime();
    // The step is for the icons' animators, which take their bools on an update. The second jump
    // reads only the scroll position and needs none.
    w.step();
    EXPECT_EQ(nav->vCurrentNbr, 3);
    EXPECT_EQ(shownPanel(), 3);
    EXPECT_EQ(content->getComponent<eng::RectTransform>()->anchoredPosition, (eng::Vec2{0, kShopTimeOffset}));
    EXPECT_EQ(icons(), (std::vector<bool>{false, false, false, true, false}));
    nav->GoToMoney();
    EXPECT_EQ(content->getComponent<eng::RectTransform>()->anchoredPosition,
              (eng::Vec2{0, kShopMoneyOffset}));
    // The jumps switch panels without passing through a button, so neither plays the click, not
    // even the second, made with the shop already open.
    EXPECT_EQ(eng::testkit::audioPlays(w, "Sound/Lobby/Button"), 0);
}

TEST(NavEmpty, NoPanelsStartAndSwitchWithoutHarm) {
    eng::World w;
    eng::Object& canvas = w.createObject("LobbyCanvas");
    auto& nav = canvas.addComponent<MMK_Manager>();
    // A starting panel of 3 with no panels must fall back to 0. The calls after it get a button
    // that matches nothing and a shop that does not exist, and must return without logging an
    // error.
    nav.vStartingPanel = 3;
    nav.StartUI();
    EXPECT_EQ(nav.vCurrentNbr, 0);
    nav.ChangeMenuByBtn(&canvas);
    nav.GoToMoney();
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST(NavFloating, TheFadeStepsByAFifthOfATenthAndEndsAtExactlyOne) {
    eng::World w;
    eng::Object& menu = w.createObject("Menu");
    auto& img = menu.addComponent<eng::Image>("UI/panel");
    // A background half transparent by design. The fade multiplies this recorded alpha and does
    // not replace it: 0.5 × 0.5 gives 0.25 and a full fade returns to 0.5. If the shown value were
    // taken as the new base, each fade would leave the menu fainter.
    img.color = eng::Color{1, 1, 1, 0.5f};
    auto& f = menu.addComponent<MMK_Floating>();
    f.ChangeAlpha(0.5f);
    EXPECT_FLOAT_EQ(img.color.a, 0.25f) << "recorded alpha × the fade value";
    f.startRoutine(f.ShowHide(true));
    EXPECT_FLOAT_EQ(img.color.a, 0.25f) << "the first value is applied after the first wait";
    w.step(0.01f);
    // The first fade value is 0.05, so the image shows 0.5 × 0.05 = 0.025.
    EXPECT_NEAR(img.color.a, 0.5f * 0.05f, 1e-4);
    for (int i = 0; i < 30; ++i)
        w.step(0.01f);
    EXPECT_FLOAT_EQ(img.color.a, 0.5f);
    // Hiding runs the same routine the other way and must end at exactly 0. It is started only
    // after the showing routine has ended, so the two do not write the alpha in turn.
    f.startRoutine(f.ShowHide(false));
    for (int i = 0; i < 30; ++i)
        w.step(0.01f);
    EXPECT_FLOAT_EQ(img.color.a, 0.f);
}

} // namespace
} // namespace tt
