#include "lobby/lobby_scene.h"

#include "lobby/deck_screens.h"

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/ui.h"
#include "lobby/event_controller.h"
#include "lobby/go_fight.h"
#include "lobby/grade_screen.h"
#include "lobby/lobby_awake.h"
#include "lobby/lobby_nav.h"
#include "lobby/lobby_sv.h"
#include "lobby/profile_card.h"
#include "lobby/review_prompt.h"
#include "lobby/scroll_drag.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/sound.h"
#include "records/timer_sv.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace tt {

LobbyContent& lobbyContent(eng::World& world) {
    return world.service<LobbyContent>();
}

void addLobbyContent(eng::World& world, const std::string& path, LobbyContent::Fill fill) {
    lobbyContent(world).fills[path].push_back(std::move(fill));
}

namespace {

// ---- layout ----------------------------------------------------------------------------------------------
// The phone-portrait reference screen, 1080 × 1920: the header at the top, the navigation bar at the
// bottom, the panels between them.
constexpr float kHeaderHeight = 330;
constexpr float kNavHeight = 220;
constexpr float kMainHeight = 1920 - kHeaderHeight - kNavHeight;
constexpr float kMainY = (kNavHeight - kHeaderHeight) / 2;
// The header's three rows, from its middle: name and clock, money and time chips, tickets.
constexpr float kHeaderRowA = 95, kHeaderRowB = -10, kHeaderRowC = -112;
// The shop content's rows: the money offers and the time-chip offers stand where GoToMoney and GoToTime
// scroll to (the viewport's top edge).
constexpr float kShopViewportTop = kMainHeight / 2 - 120;

const eng::Color kInk = eng::Color::rgb8(236, 240, 246);
const eng::Color kDim = eng::Color::rgb8(170, 180, 196);
const eng::Color kGold = eng::Color::rgb8(255, 214, 92);
const eng::Color kPanel = ui::kBoard;
const eng::Color kPanelLight = ui::kInlay;
const eng::Color kPanelFaint = eng::Color::rgb8(46, 52, 64, 120);

void fill(eng::World& w, const std::string& path, eng::Object& root) {
    for (const auto& f : lobbyContent(w).fills[path])
        f(w, root);
}

eng::Object& placed(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset) {
    return ui::place(parent, name, size, offset);
}

eng::Object& stretched(eng::Object& parent, const std::string& name) {
    eng::Object& o = parent.world().createObject(name, &parent);
    o.addComponent<eng::RectTransform>().stretch();
    return o;
}

eng::Object& picture(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                     const std::string& sprite, eng::Color color = eng::Color::white()) {
    eng::Object& o = ui::panel(parent, name, size, offset, color, sprite);
    auto& img = *o.getComponent<eng::Image>();
    img.preserveAspect = true;
    img.raycastTarget = false;
    return o;
}

eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 offset, int fontSize, eng::Color color = kInk) {
    return ui::caption(parent, name, key, size, offset, fontSize, color);
}

// A text the code fills (numbers, the nickname, the clock): never read as markup.
eng::Text& value(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset, int fontSize,
                 eng::Color color = kInk, eng::Text::Align align = eng::Text::Align::Center) {
    auto& t = *ui::text(parent, name, "0", size, offset, fontSize, color).getComponent<eng::Text>();
    t.align = align;
    return t;
}

// A caption on a scroll content that is drawn only while it stands inside the scroll view's viewport
// (the content runs on far past it).
class ViewportCaption : public eng::Component {
  public:
    ViewportCaption() = default;
    ViewportCaption(const ViewportCaption&) = default;
    eng::ObjectRef viewport;
    void lateUpdate() override {
        auto* text = object().getComponent<eng::Text>();
        const eng::Object* port = viewport.get();
        if (!text || !port) return;
        const eng::Rect r = eng::screenRectOf(object()), v = eng::screenRectOf(*port);
        text->setEnabled(r.y >= v.y && r.y + r.h <= v.y + v.h);
    }
};

eng::Object& panelTitle(eng::Object& panel, const std::string& key) {
    return caption(panel, "Title", key, {900, 80}, {0, kMainHeight / 2 - 70}, 48, kGold);
}

} // namespace

eng::Object& buildToyList(eng::Object& root, eng::Vec2 size, eng::Vec2 offset, eng::Color color,
                          const std::string& image) {
    eng::Object& scroll = placed(root, "ToyScroll", size, offset);
    eng::Object& all = stretched(scroll, "All");
    eng::Object& view = stretched(all, "Scroll View");
    view.addComponent<eng::Image>(image).color = color;
    auto& sv = view.addComponent<eng::ScrollView>();
    view.addComponent<ScrollDrag>();
    eng::Object& port = stretched(view, "Viewport");
    eng::Object& content = placed(port, "Content", size, {0, 0});
    sv.content = content.ref();
    return scroll;
}

namespace {

// ---- templates -------------------------------------------------------------------------------------------

void registerTemplates(eng::World& world) {
    auto& t = world.templates();
    // The toy panel: the roster list (its cards come from the roster) and the deck panel.
    t.add(kToyPanelTemplate, [](eng::World& w, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        panelTitle(root, "lobby.panel.toys");
        // Room above the list for the title and the roster's sort bar, below it for the deck panel.
        buildToyList(root, {1040, kMainHeight - 660}, {0, 120}, kPanelFaint, "UI/panel");
        eng::Object& box =
            picture(root, "ToyBox", {1040, 400}, {0, -kMainHeight / 2 + 230}, "UI/panel", kPanel);
        box.getComponent<eng::Image>()->preserveAspect = false;
        caption(box, "Title", "lobby.panel.deck", {600, 60}, {0, 150}, 36, kDim);
        fill(w, kToyPanelTemplate, root);
    });
    // The castle panel: the race castles, their puzzles and upgrades.
    t.add(kCastlePanelTemplate, [](eng::World& w, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        panelTitle(root, "lobby.panel.castles");
        fill(w, kCastlePanelTemplate, root);
    });
    // The shop panel: one tall scroll content whose money and time-chip rows stand where the two jumps
    // scroll to.
    t.add(kShopPanelTemplate, [](eng::World& w, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        panelTitle(root, "lobby.panel.shop");
        eng::Object& view = placed(root, "Scroll View", {1040, kMainHeight - 200}, {0, -60});
        view.addComponent<eng::Image>("UI/panel").color = kPanelFaint;
        auto& sv = view.addComponent<eng::ScrollView>();
        view.addComponent<ScrollDrag>();
        eng::Object& port = stretched(view, "Viewport");
        eng::Object& content = placed(port, "Content", {1040, 2 * kShopTimeOffset + 400}, {0, 0});
        sv.content = content.ref();
        const float rowTop = kShopViewportTop - 180; // below the floating jump buttons
        const std::pair<const char*, float> rows[] = {{"lobby.shop.money", kShopMoneyOffset},
                                                      {"lobby.shop.time", kShopTimeOffset}};
        for (auto [key, offset] : rows) {
            eng::Object& row = caption(content, key == rows[0].first ? "MoneyOffers" : "TimeOffers", key,
                                       {900, 70}, {0, rowTop - offset}, 40, kGold);
            row.addComponent<ViewportCaption>().viewport = port.ref();
        }
        fill(w, kShopPanelTemplate, root);
    });
    // The middle side: the castle on its stand in front of the lobby camera; the race picker sits on
    // "BATTLE".
    t.add(kMiddleSideTemplate, [](eng::World& w, eng::Object& root) {
        w.createObject("BATTLE", &root);
        fill(w, kMiddleSideTemplate, root);
    });
}

// ---- the scene -------------------------------------------------------------------------------------------

struct Header {
    eng::Text *name, *level, *money, *time, *thumbs, *gold, *silver, *bronze, *clock;
    eng::Object* badge;
};

eng::Object& currencyBar(eng::Object& header, const std::string& name, eng::Vec2 offset,
                         const std::string& icon, eng::Color tint, eng::Text*& text) {
    eng::Object& bar = picture(header, name, {330, 84}, offset, "UI/panel", kPanelLight);
    bar.getComponent<eng::Image>()->preserveAspect = false;
    picture(bar, "Icon", {64, 64}, {-125, 0}, icon, tint);
    text = &value(bar, "Value", {170, 60}, {0, 0}, 36);
    return bar;
}

Header buildHeader(eng::Object& scaler, eng::Object& nav) {
    Header h{};
    eng::Object& header = picture(scaler, "HeaderMain", {1080, kHeaderHeight}, {0, 960 - kHeaderHeight / 2},
                                  "UI/panel", kPanel);
    header.getComponent<eng::Image>()->preserveAspect = false;
    // Row one: grade badge, nickname, level, clock, settings.
    const float rowA = kHeaderRowA, rowB = kHeaderRowB, rowC = kHeaderRowC;
    h.badge = &picture(header, "GradeBadge", {110, 110}, {-470, rowA}, "UI/panel", kPanelLight);
    h.name = &value(header, "Nickname", {330, 64}, {-235, rowA}, 44, kInk, eng::Text::Align::Left);
    caption(header, "LevelCaption", "lobby.level", {80, 50}, {-15, rowA}, 32, kDim);
    h.level = &value(header, "Level", {80, 50}, {55, rowA}, 36, kGold, eng::Text::Align::Left);
    h.clock = &value(header, "Clock", {300, 40}, {255, rowA}, 26, kDim);
    ui::iconButton(header, "Settings", "Icon/Settings", {110, 110}, {470, rowA},
                   {*scaler.parent(), ui::opName<&LobbyAwake::openSettings>()}, kInk);
    // Row two: money and time chips, each with its jump to the shop's offers, and the rating.
    eng::Object& money =
        currencyBar(header, "moneyBar", {-360, rowB}, "Currency/Gold", eng::Color::white(), h.money);
    eng::Object& time =
        currencyBar(header, "TimeChip", {0, rowB}, "Currency/TimeChip", eng::Color::white(), h.time);
    currencyBar(header, "Thumbs", {360, rowB}, "Icon/Thumb", kGold, h.thumbs);
    ui::iconButton(money, "plus", "Icon/Plus", {64, 64}, {125, 0},
                   {nav, ui::opName<&MMK_Manager::GoToMoney>()}, kGold);
    ui::iconButton(time, "plus", "Icon/Plus", {64, 64}, {125, 0}, {nav, ui::opName<&MMK_Manager::GoToTime>()},
                   kGold);
    // Row three: the tickets.
    const std::pair<const char*, eng::Color> tickets[] = {{"GoldTickets", ui::kGold},
                                                          {"SilverTickets", eng::Color::rgb8(197, 204, 214)},
                                                          {"BronzeTickets", eng::Color::rgb8(196, 132, 82)}};
    eng::Text** ticketTexts[] = {&h.gold, &h.silver, &h.bronze};
    for (int i = 0; i < 3; ++i)
        currencyBar(header, tickets[i].first, {-360.f + 360.f * i, rowC}, "Currency/TicketPlain",
                    tickets[i].second, *ticketTexts[i]);
    return h;
}

void buildNavBar(eng::Object& scaler, MMK_Manager& nav) {
    eng::Object& bar =
        picture(scaler, "NavBar", {1080, kNavHeight}, {0, -960 + kNavHeight / 2}, "UI/panel", kPanel);
    bar.getComponent<eng::Image>()->preserveAspect = false;
    struct Btn {
        const char* name;
        const char* icon;
        const char* key;
    } const buttons[] = {{"ToyBtn", "Icon/Toy", "lobby.nav.toy"},
                         {"CastleBtn", "Icon/Castle", "lobby.nav.castle"},
                         {"BattleBtn", "Icon/Attack", "lobby.nav.battle"},
                         {"ShopBtn", "Icon/Shop", "lobby.nav.shop"},
                         {"SocialBtn", "Icon/Chat", "lobby.nav.social"}};
    for (int i = 0; i < 5; ++i) {
        // A tab: the panel's face filling its square, its icon over its caption; the tap tells the
        // navigation which tab it was, so it is wired with the button as its argument.
        eng::Object& b = ui::iconButton(bar, buttons[i].name, "UI/panel", {200, 200}, {-432.f + 216.f * i, 0},
                                        nullptr, kPanel);
        b.getComponent<eng::Image>()->preserveAspect = false;
        eng::Object& sel = picture(b, "Selected", {180, 14}, {0, -90}, "UI/bar", kGold);
        sel.getComponent<eng::Image>()->preserveAspect = false;
        sel.setActive(false);
        picture(b, "Icon", {96, 96}, {0, 28}, buttons[i].icon, kInk);
        caption(b, "Label", buttons[i].key, {196, 48}, {0, -56}, 30, kInk);
        b.addComponent<eng::Animator>(navIconController());
        b.addComponent<NavIcon>();
        b.getComponent<eng::Button>()->onClick->add(
            nav.object().ref(), std::string(ui::opName<&MMK_Manager::ChangeMenuByBtn>()), b.ref());
    }
}

void buildBattlePanel(eng::Object& sub3) {
    eng::Object& scaler = stretched(sub3, "Scaler");
    panelTitle(scaler, "lobby.panel.battle");
    caption(scaler, "Hint", "lobby.fight.hint", {900, 60}, {0, 140}, 32, kDim);
    eng::Object& fight =
        ui::button(scaler, "GoFight", "lobby.fight", {760, 200}, {0, -80}, {ui::Face::Bar, kGold, 48}, {});
    fight.addComponent<GoFight>();
    ui::Tap(fight, ui::opName<&GoFight::goFight>()).attach(fight);
    // The three ticket slots stand along the panel's foot; the slots fill them.
    const char* slots[] = {"bronzInfo", "silverInfo", "goldenInfo"};
    for (int i = 0; i < 3; ++i)
        placed(scaler, slots[i], {300, 300}, {-340.f + 340.f * i, -kMainHeight / 2 + 220});
}

void buildQuitDialog(eng::Object& canvas, eng::Object& userBar) {
    eng::Object& dialog = stretched(canvas, "gameEnd");
    auto& dim = dialog.addComponent<eng::Image>("UI/panel");
    dim.color = eng::Color::rgb8(0, 0, 0, 170);
    eng::Object& box = picture(dialog, "Box", {760, 420}, {0, 0}, "UI/panel", kPanel);
    box.getComponent<eng::Image>()->preserveAspect = false;
    caption(box, "Question", "lobby.quit.ask", {680, 80}, {0, 100}, 44);
    ui::button(box, "Yes", "lobby.quit.yes", {300, 120}, {-170, -90}, {ui::Face::Bar, kGold},
               {userBar, ui::opName<&user::genyes>()});
    ui::button(box, "No", "lobby.quit.no", {300, 120}, {170, -90}, {ui::Face::Bar, kInk},
               {userBar, ui::opName<&user::gendno>()});
    dialog.setActive(false);
}

// The three kinds side by side: a match can announce more than one kind at once.
eng::ObjectRef envelope(eng::Object& main, const std::string& name, eng::Color tint, float x) {
    eng::Object& e = placed(main, name, {260, 200}, {x, 160});
    picture(e, "Ticket", {200, 140}, {0, 20}, "Currency/TicketPlain", tint);
    value(e, "Count", {200, 60}, {0, -70}, 44, kGold);
    e.setActive(false);
    return e.ref();
}

void buildScene(eng::World& w) {
    eng::Object& soundSv = Vaultmere::buildSoundSv(w, "Sound/Bgm/Lobby");
    auto& lobby = w.createObject(kLobbySvObject).addComponent<LobbySv>();
    auto& timer = w.createObject("TimerSv").addComponent<Vaultmere::TimerSv>();
    auto& switcher = w.createObject(kEventControllerObject).addComponent<EventController>();

    eng::Object& back = w.createObject("BackGroundCanvas");
    back.addComponent<eng::Canvas>().sortingOrder = -1;
    back.addComponent<eng::RectTransform>().stretch();
    eng::Object& mainBg = stretched(back, "MainBackground");
    mainBg.addComponent<eng::Image>("Lobby/Background").raycastTarget = false;
    stretched(back, "other");

    eng::Object& canvas = w.createObject(ui::kLobbyCanvas);
    canvas.addComponent<eng::Canvas>();
    canvas.addComponent<eng::RectTransform>().stretch();
    eng::Object& scaler = stretched(canvas, "Scaler");
    auto& nav = canvas.addComponent<MMK_Manager>();
    Header h = buildHeader(scaler, canvas);
    eng::Object& main = placed(scaler, "Main", {1080, kMainHeight}, {0, kMainY});
    auto& bar = main.addComponent<user>();
    const char* anchors[] = {"Sub1", "Sub2", "Sub3", "Sub4", "Sub5"};
    eng::Object* subs[5];
    for (int i = 0; i < 5; ++i)
        subs[i] = &stretched(main, anchors[i]);
    buildBattlePanel(*subs[2]);
    eng::Object& social = stretched(*subs[4], "Scaler");
    panelTitle(social, "lobby.panel.social");

    // The shop's jumps float over the panels while the shop panel shows.
    eng::Object& floatMenu = placed(scaler, "ShopFloat", {1040, 110}, {0, kMainY + kMainHeight / 2 - 170});
    floatMenu.addComponent<eng::Image>("UI/panel").color = kPanelLight;
    auto& floating = floatMenu.addComponent<MMK_Floating>();
    floating.MMK_Manager = eng::Ref<MMK_Manager>(&nav);
    ui::button(floatMenu, "toMoney", "lobby.float.money", {400, 90}, {-240, 0}, {ui::Face::Bar, kGold, 34},
               {canvas, ui::opName<&MMK_Manager::GoToMoney>()});
    ui::button(floatMenu, "toTime", "lobby.float.time", {400, 90}, {240, 0}, {ui::Face::Bar, kGold, 34},
               {canvas, ui::opName<&MMK_Manager::GoToTime>()});

    buildNavBar(scaler, nav);

    // The counters' fly-in anchors, over the money, time-chip and ticket values.
    constexpr float headerMid = 960 - kHeaderHeight / 2;
    placed(canvas, "money", {170, 60}, {-360, headerMid + kHeaderRowB});
    placed(canvas, "time", {170, 60}, {0, headerMid + kHeaderRowB});
    placed(canvas, "goldTicket", {170, 60}, {-360, headerMid + kHeaderRowC});
    placed(canvas, "silverTicket", {170, 60}, {0, headerMid + kHeaderRowC});
    placed(canvas, "bronzeTicket", {170, 60}, {360, headerMid + kHeaderRowC});
    buildQuitDialog(canvas, main);

    // The front background covers the lobby while an overlay opens and closes.
    eng::Object& front = stretched(canvas, "BackChange");
    auto& frontImg = front.addComponent<eng::Image>("UI/panel");
    frontImg.color = eng::Color::rgb8(20, 24, 32);
    front.addComponent<eng::Animator>(frontBackgroundController());
    front.addComponent<BackGroundChange>().EventController = eng::Ref<EventController>(&switcher);
    front.setActive(false);

    // Wiring.
    lobby.Money = eng::Ref<eng::Text>(h.money);
    lobby.timechip = eng::Ref<eng::Text>(h.time);
    lobby.golden = eng::Ref<eng::Text>(h.gold);
    lobby.silver = eng::Ref<eng::Text>(h.silver);
    lobby.bronze = eng::Ref<eng::Text>(h.bronze);
    lobby.thumbsUpt = eng::Ref<eng::Text>(h.thumbs);
    bar.userName = eng::Ref<eng::Text>(h.name);
    bar.userLevel = eng::Ref<eng::Text>(h.level);
    bar.userMoney = eng::Ref<eng::Text>(h.money);
    bar.timeChip = eng::Ref<eng::Text>(h.time);
    bar.ttaBong = eng::Ref<eng::Text>(h.thumbs);
    bar.goldenTicket = eng::Ref<eng::Text>(h.gold);
    bar.SilverTicket = eng::Ref<eng::Text>(h.silver);
    bar.BronzeTicket = eng::Ref<eng::Text>(h.bronze);
    bar.clock = eng::Ref<eng::Text>(h.clock);
    bar.lobbySv = eng::Ref<LobbySv>(&lobby);
    bar.goldEn = envelope(main, "goldEn", ui::kGold, 280);
    bar.silverEn = envelope(main, "silverEn", eng::Color::rgb8(197, 204, 214), 0);
    bar.bronzEn = envelope(main, "bronzEn", eng::Color::rgb8(196, 132, 82), -280);
    bar.timeCollecter = canvas.findChild("time")->ref();
    bar.gameEnd = canvas.findChild("gameEnd")->ref();
    eng::Object* sub3 = subs[2]->findChild("Scaler");
    bar.bronzInfo = sub3->findChild("bronzInfo")->ref();
    bar.silverInfo = sub3->findChild("silverInfo")->ref();
    bar.goldenInfo = sub3->findChild("goldenInfo")->ref();

    switcher.frontBackground = front.ref();
    switcher.MainBackground = mainBg.ref();
    switcher.lobbyCanvas = canvas.ref();
    switcher.user = eng::Ref<user>(&bar);
    switcher.Sound = eng::Ref<Vaultmere::Sound>(soundSv.getComponent<Vaultmere::Sound>());
    switcher.mainBgm = eng::Ref<eng::AudioSource>(soundSv.getComponent<eng::AudioSource>());
    switcher.LobbySv = eng::Ref<LobbySv>(&lobby);

    // The panels in navigation order; the lobby opens on the battle panel.
    const char* names[] = {"Toy", "Castle", "Battle", "Shop", "Social"};
    eng::Object* navBar = scaler.findChild("NavBar");
    for (int i = 0; i < 5; ++i) {
        MMK_Panel p;
        p.vPanel = subs[i]->ref();
        p.vName = names[i];
        p.vIconObj = navBar->findChild(std::string(names[i]) + "Btn")->ref();
        if (i == kShopPanelIndex) p.vFloatingMenu.push_back(eng::Ref<MMK_Floating>(&floating));
        nav.vPanelList.push_back(std::move(p));
    }
    nav.vStartingPanel = 3;
    nav.Sound = switcher.Sound;
    nav.audioNavButton =
        eng::Ref<eng::AudioSource>(&canvas.addComponent<eng::AudioSource>("Sound/Lobby/Button"));
    nav.audioNavButton->playOnEnable = false;

    // Last: the entry boots when the canvas's hooks run, after every other object of the scene exists.
    auto& entry = canvas.addComponent<LobbyAwake>();
    entry.LobbySv = eng::Ref<LobbySv>(&lobby);
    entry.TimerSv = eng::Ref<Vaultmere::TimerSv>(&timer);
    entry.user = eng::Ref<user>(&bar);
    entry.upperShop = main.ref();
    entry.bronzInfo = bar.bronzInfo;
    entry.silverInfo = bar.silverInfo;
    entry.goldenInfo = bar.goldenInfo;
    entry.MMK_Manager = eng::Ref<MMK_Manager>(&nav);
    // The grade badge on its spot; a tap on it opens the grade ladder.
    entry.gradeChecker = placeGradeBadge(w, *h.badge).ref();
    // What the other lobby screens add to the scene (the ticket slots, the badge, the settings popup, the
    // chat monitor, which they hand to the entry's fields).
    fill(w, kLobbySceneContent, canvas);
}

} // namespace

void registerLobby(eng::World& world) {
    registerTemplates(world);
    registerDeckScreens(world);
    registerProfileCard(world);
    world.scenes().add(kLobbyScene, buildScene);
}

} // namespace tt
