/*
 * Builds the object trees of the toy panel, its cards and its popups, and hands each controlling
 * component handles to the parts it will fill later. The roster can be set up in two ways:
 * registerToyPanel registers a complete stand-alone panel, while addRosterToLobby fills the list
 * frame of the lobby's own panel and connects the roster's hooks to the lobby. Both end in
 * fillRoster, which builds one card per toy under a SortScroll, and both register the popup
 * templates. Once a panel exists, startToyPanel makes the cards fill themselves and then has
 * SortScroll capture their figures, in that order.
 */
#include "cards/toy_panel.h"

#include "cards/deck_editor.h"
#include "cards/roster_card.h"
#include "cards/toy_popups.h"
#include "lobby/event_controller.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/saver.h"
#include "records/toys.h"
#include "rules/toy_table.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/warning.h"

#include <tuple>

namespace tt {

namespace {

// Sizes on the 1080 x 1920 lobby canvas. The list leaves room above for the title and the sort bar and
// below for the deck panel and the lobby's navigation bar.
constexpr eng::Vec2 kCardSize{230, 330};
constexpr eng::Vec2 kListSize{1040, 1020};
// With a height of 1020 the list reaches from -340 to 680 around the canvas centre; the sort bar
// that fillRoster adds then lies at 690 to 770, below the title at 820.
constexpr float kListY = 170;

eng::ObjectRef ref(eng::Object& o) {
    return eng::ObjectRef(&o);
}

void setFont(eng::Object& button, int size) {
    // A button without a "Text" child, or whose child has no Text component, is left as it is.
    if (eng::Object* t = button.findChild("Text"))
        if (auto* tx = t->getComponent<eng::Text>()) tx->fontSize = size;
}

// The grade a card is tagged with: the toy's chart grade; Zeki, who has no chart row, is the joker.
std::string gradeOf(eng::World& w, const Vaultmere::ToyInfo& t) {
    if (t.statName.empty()) return "joker";
    std::string vs = Vaultmere::loadToyStats(Vaultmere::Saver::of(w), t.name).vs;
    // A record with an empty or unknown grade falls back to pawn, so the card's tag and its ribbon
    // path are built from a known grade word.
    return isGradeWord(vs) ? vs : "pawn";
}

bool isTimed(std::string_view toy) {
    // The bound leaves out the table's last entry, so the order of kTimedToys matters here. Adding
    // 1 to i, rather than subtracting from the size, also keeps an empty table from wrapping
    // around.
    for (std::size_t i = 0; i + 1 < Vaultmere::kTimedToys.size(); ++i) // Zeki is only ever kept for good
        if (Vaultmere::kTimedToys[i] == toy) return true;
    return false;
}

// Builds one card from back to front: the ribbon comes before the portrait and the figures because
// later siblings draw over earlier ones. The texts and the gauge hold no figures yet; the
// component refs set further down are how RosterCard reaches them when it fills the card. Sizes
// and positions are offsets from the card's centre.
void buildCard(eng::World& w, eng::Object& content, const Vaultmere::ToyInfo& t) {
    const std::string toy(t.name), grade = gradeOf(w, t);
    eng::Object& c = ui::panel(content, toy, kCardSize, {0, 0}, ui::kInlay, "UI/panel");
    c.setTag(grade);
    // The listener holds a handle instead of the object itself and checks it on each tap, so a
    // card that is gone is simply skipped.
    c.addComponent<eng::Button>().onClick->addListener([r = ref(c)] {
        if (eng::Object* o = r.get()) o->send(ui::opName<&CharacterStatus::show>());
    });
    auto& cs = c.addComponent<CharacterStatus>();
    cs.CharacterName = toy;
    cs.notification = kToyInfoTemplate;
    auto& card = c.addComponent<RosterCard>();
    card.toy = toy;
    card.timed = isTimed(toy);
    card.black = "Common_Toy/SquarePic_black/" + toy;
    c.addComponent<RosterDrag>();

    eng::Object& ribbon = ui::panel(c, "ribbon", kCardSize - eng::Vec2{10, 10}, {0, 0}, eng::Color::white(),
                                    ribbonPath(grade, 'a'));
    // The pictures laid over the card ignore the pointer, so a tap on them reaches the Button on
    // the card itself.
    ribbon.getComponent<eng::Image>()->raycastTarget = false;
    // Every figure stays inside the frame's inner edge: its line is about 20 units thick at the top and
    // the foot of the card (the ribbon's art is stretched to the card), so the rows below sit from the
    // portrait down to 130 units under the centre.
    eng::Object& main =
        ui::panel(c, "main", {150, 150}, {0, 28}, eng::Color::white(), "Common_Toy/SquarePic/" + toy);
    main.getComponent<eng::Image>()->raycastTarget = false;
    eng::Object& level = ui::figure(c, "Level", {120, 30}, {0, 118}, 26, ui::kPaper);

    // The portrait ends at 28 - 75 = -47, exactly where this 54-unit box begins; the box ends at
    // -101, and the quantity row below it covers -104 to -128. Making one row taller means moving
    // the others to stay above the limit of -130.
    eng::Object& countsize = ui::place(c, "countsize", {200, 54}, {0, -74});
    eng::Object& slider = ui::panel(countsize, "Slider", {180, 20}, {0, 13}, ui::kBoard);
    eng::Object& gauge = ui::panel(slider, "gauge", {0, 0}, {0, 0}, ui::kGood);
    // Stretched over the whole slider, so that the filled part of the image measures against the
    // slider's full width.
    gauge.getComponent<eng::RectTransform>()->stretch();
    gauge.getComponent<eng::Image>()->filled = true;
    for (eng::Object* o : {&slider, &gauge})
        o->getComponent<eng::Image>()->raycastTarget = false;
    eng::Object& count = ui::figure(countsize, "CardCount", {180, 26}, {0, -13}, 22, ui::kPaper);
    eng::Object& quantity = ui::figure(c, "Quantity", {120, 24}, {0, -116}, 20, ui::kPaper);

    // The marker has two switches: arrowUp shows or hides it, and the ArrowBob on the child moves
    // it. Both start off, so the arrow neither appears nor moves before a fill decides on it.
    eng::Object& arrowUp = ui::place(c, "arrowUp", {48, 48}, {88, 128});
    eng::Object& arrow = ui::panel(arrowUp, "Arrow", {48, 48}, {0, 0}, eng::Color::white(), "Icon/LevelUp");
    arrow.getComponent<eng::Image>()->raycastTarget = false;
    arrow.addComponent<ArrowBob>().setEnabled(false);
    arrowUp.setActive(false);

    card.main = ref(main);
    card.ribbon = ref(ribbon);
    card.countBox = ref(countsize);
    card.enableLv = ref(arrowUp);
    card.Arrow = ref(arrow);
    card.ExpSlider = ref(slider);
    card.levelText = ref(level);
    card.countText = ref(count);
    card.quantityText = ref(quantity);
    // Only timed cards get these two strips; on the others the countTimer and leave refs stay
    // empty and have to be checked before use. Both strips occupy the same place at y -30, so
    // showing one calls for hiding the other.
    if (card.timed) {
        eng::Object& timer = ui::panel(c, "countTimer", {180, 28}, {0, -30}, eng::Color::rgb8(0, 0, 0, 170));
        timer.getComponent<eng::Image>()->raycastTarget = false;
        eng::Object& left = ui::figure(timer, "Text", {196, 28}, {0, 0}, 20, ui::kPaper);
        auto& cd = timer.addComponent<RentalCountdown>();
        cd.text = ref(left);
        // The countdown sends "TimeOut" to this object, so it must be the card, where RosterCard
        // listens for it, and not the strip.
        cd.returnObject = ref(c);
        timer.setActive(false);
        eng::Object& leave = ui::panel(c, "leave", {180, 28}, {0, -30}, ui::kShort);
        leave.getComponent<eng::Image>()->raycastTarget = false;
        ui::caption(leave, "Text", "roster.expired", {196, 28}, {0, 0}, 20, ui::kPaper);
        leave.setActive(false);
        card.countTimer = ref(timer);
        card.leave = ref(leave);
    }
    if (t.statName.empty()) {
        // Zeki is only ever had from his own pack, and his card fills nothing: it shows him not owned.
        main.getComponent<eng::Image>()->sprite = card.black;
        ribbon.getComponent<eng::Image>()->sprite = ribbonPath(grade, 'd');
        countsize.setActive(false);
        // Switched off rather than removed, so code that looks the component up still finds it,
        // while the card cannot be dropped on the deck.
        c.getComponent<RosterDrag>()->setEnabled(false);
        // No record fills his figures: the card carries his unit's own, which never change with a level,
        // and the units a deck slot of his fields.
        cs.count = std::to_string(Vaultmere::loadToyStats(Vaultmere::Saver::of(w), toy).qt);
        // The next-level texts equal the current ones, so the difference between them is 0 for
        // this toy.
        cs.live = cs.Nlive = std::to_string(kZekiLives);
        cs.damage = cs.Ndamage = "0";
        cs.moveEnergy = std::to_string(kZekiMoveEnergy);
        cs.moveDistance = kZekiMoveDistance;
        cs.attackDistance = 0;
        // For other toys the stat fill writes the grade; GetInfo does nothing for this card, so it
        // has to be set here.
        cs.grade = grade;
    }
}

// Fills a list frame "ToyScroll" / "All" / "Scroll View" / "Viewport" / "Content" with the cards and
// SortScroll, and puts the sort bar just above the list (after it, so that the bar draws over cards
// scrolled up past the list's window).
void fillRoster(eng::World& w, eng::Object& toyScroll) {
    // The frame has to bring this exact chain of children. The parent is needed too, since the
    // sort bar is placed beside the frame, not inside it; if either is absent the function logs an
    // error and adds nothing.
    eng::Object* view = toyScroll.findChild("All/Scroll View");
    eng::Object* viewport = view ? view->findChild("Viewport") : nullptr;
    eng::Object* content = viewport ? viewport->findChild("Content") : nullptr;
    eng::Object* root = toyScroll.parent();
    if (!content || !root) {
        w.log().error("roster: the toy panel has no list to fill");
        return;
    }
    // The frame may come from buildPanel or from the lobby, so the scrolling parts are added only
    // where the frame does not already carry them.
    auto* sv = view->getComponent<eng::ScrollView>();
    if (!sv) sv = &view->addComponent<eng::ScrollView>();
    if (!view->getComponent<ScrollDrag>()) view->addComponent<ScrollDrag>();
    // Taken as the frame's width and height, which holds only while the frame has a fixed size and
    // does not stretch with its parent.
    const eng::Vec2 list = toyScroll.getComponent<eng::RectTransform>()->sizeDelta;
    auto& crt = *content->getComponent<eng::RectTransform>();
    // Anchored and pivoted at the top edge, the content grows downwards when layout makes it
    // taller, and the first row stays at the top of the window.
    crt.anchorMin = crt.anchorMax = {0.5f, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = list;
    crt.anchoredPosition = {0, 0};
    sv->content = ref(*content);
    auto& sort = content->addComponent<SortScroll>();
    sort.content = ref(*content);
    sort.viewPort = ref(*viewport);
    sort.ToyScroll = ref(toyScroll);
    sort.cardSize = kCardSize;
    for (const Vaultmere::ToyInfo& t : Vaultmere::toys())
        buildCard(w, *content, t);
    // Layout works on the children in sibling order, so it has to follow the loop that creates
    // them. Until a sort runs, the cards therefore stand in the order of Vaultmere::toys().
    sort.layout();

    sort.panelRoot = ref(*root);
    const eng::Vec2 listAt = toyScroll.getComponent<eng::RectTransform>()->anchoredPosition;
    // Half the list's height takes the bar to the frame's top edge and 50 more lifts it clear: for
    // the stand-alone panel 170 + 510 + 50 = 730, and with the bar 80 high a gap of 10 remains.
    eng::Object& sorts = ui::place(*root, "Sorts", {1040, 80}, {0, listAt.y + list.y / 2 + 50});
    struct SortButton {
        const char* name;
        const char* key;
        const char* op;
    };
    // The last column holds operation names that SortScroll declares in TT_OPS, matched as text at
    // run time. The compiler will not notice a mismatch, so the spelling, such as sortByGradUp,
    // must be kept the same in both places.
    const SortButton buttons[] = {
        {"SortCount", "roster.sortCount", "sortByCount"},
        {"SortLevel", "roster.sortLevel", "sortByLevel"},
        {"SortDamage", "roster.sortDamage", "sortByDamage"},
        {"SortLive", "roster.sortLive", "sortByLive"},
        {"SortMove", "roster.sortMove", "sortByMoveEnergy"},
        {"SortGradeUp", "roster.sortGradeUp", "sortByGradUp"},
        {"SortGradeDown", "roster.sortGradeDown", "sortByGradDown"},
    };
    // Seven buttons of 142 at this pitch leave gaps of 6 and span 6 * 148 + 142 = 1030, just
    // inside the bar's 1040. Subtracting 3 from the index centres the row, with x running from
    // -444 to 444.
    const float pitch = 148;
    for (int i = 0; i < 7; ++i) {
        // The table is local to this function, so the listener keeps its own copy of the operation
        // name and a handle to the content.
        eng::Object& b = ui::button(sorts, buttons[i].name, buttons[i].key, {142, 76}, {(i - 3) * pitch, 0},
                                    {ui::Face::Card, ui::kBlueButton},
                                    [r = ref(*content), op = std::string(buttons[i].op)](eng::Object&) {
                                        if (eng::Object* o = r.get()) o->send(op);
                                    });
        setFont(b, 26);
    }
}

// The panel on its own (tests and tools without the lobby): the list frame, the title and the roster.
void buildPanel(eng::World& w, eng::Object& root) {
    root.addComponent<eng::RectTransform>().stretch();
    // The frame must be a child of root before fillRoster runs, because that function takes the
    // frame's parent as the place for the sort bar.
    eng::Object& toyScroll = buildToyList(root, kListSize, {0, kListY}, ui::kBoard, {});
    ui::caption(root, "Title", "roster.title", {600, 80}, {0, 860}, 56, ui::kPaper);
    fillRoster(w, toyScroll);
    buildDeckPanel(w, root);
}

// ---- the detail popup ----------------------------------------------------------------------------

// Only the backdrop, the board and the buttons of a popup catch the pointer: a tap on a picture or a
// bar lands on the board, never on what lies under the popup.
void picturesTakeNoTap(eng::Object& root) {
    for (eng::Image* im : root.getComponentsInChildren<eng::Image>(true)) {
        eng::Object& o = im->object();
        // The exemption goes by object name, so renaming a popup's "Board" would let taps fall
        // through it to the backdrop. A Button counts only on the image's own object, which is why
        // a decoration inside a button is switched off as well.
        if (&o == &root || o.name() == "Board" || o.getComponent<eng::Button>()) continue;
        im->raycastTarget = false;
    }
}

void backdrop(eng::Object& root) {
    auto& rt = root.addComponent<eng::RectTransform>();
    // The offsets push the dark sheet 100 units past each side of its parent, so on a 1080 x 1920
    // canvas it covers 1280 x 2120.
    rt.stretch();
    rt.setOffsetMin({-100, -100});
    rt.setOffsetMax({100, 100});
    root.addComponent<eng::Image>().color = eng::Color::rgb8(0, 0, 0, 200);
}

// A row of a label and its figure, with the next-level gain in its own group.
eng::Object& statRow(eng::Object& parent, const char* label, const char* name, float y,
                     eng::ObjectRef& value) {
    // The caption's object is named after the figure with "Label" added, so the two siblings stay
    // distinct when looked up by name. The figure itself goes back to the caller through value.
    ui::caption(parent, std::string(name) + "Label", label, {260, 56}, {-300, y}, 34, ui::kPaper);
    value = ref(ui::figure(parent, name, {220, 56}, {-40, y}, 38, ui::kPaper));
    return parent;
}

// Builds the detail popup as an empty form: notiCharacter receives a handle to each part it fills,
// and the pictures start without a sprite. The finished tree is left inactive, so whoever opens
// the template has to activate it.
void buildDetail(eng::World&, eng::Object& root) {
    backdrop(root);
    auto& n = root.addComponent<notiCharacter>();
    eng::Object& board = ui::panel(root, "Board", {980, 1720}, {0, 0}, ui::kBoard);

    eng::Object& toyBack = ui::panel(board, "toyBack", {940, 400}, {0, 630}, ui::kInlay);
    n.toyBack = ref(toyBack);
    n.gradeBack = ref(ui::panel(toyBack, "gradeBack", {300, 340}, {-300, 0}, eng::Color::white()));
    n.CharacterPhoto = ref(ui::panel(toyBack, "CharacterPhoto", {250, 250}, {-300, 10}, eng::Color::white()));
    n.CharacterName = ref(ui::figure(toyBack, "CharacterName", {560, 80}, {150, 130}, 58, ui::kPaper));
    n.level = ref(ui::figure(toyBack, "level", {300, 60}, {150, 55}, 44, ui::kGold));
    eng::Object& info = ui::figure(toyBack, "MainInfo", {580, 190}, {150, -95}, 28, ui::kPaper);
    n.MainInfo = ref(info);

    statRow(board, "roster.lives", "live", 360, n.live);
    statRow(board, "roster.attack", "damage", 280, n.damage);
    statRow(board, "roster.units.label", "count", 200, n.count);
    // Each gain has its own holder at the same height as its stat row, 360 for lives and 280 for
    // attack, so it can be hidden without touching the current figure. Moving a row means moving
    // its holder too.
    n.NGlive = ref(ui::place(board, "NGlive", {220, 56}, {260, 360}));
    n.Nlive = ref(ui::figure(*n.NGlive, "Nlive", {220, 56}, {0, 0}, 38, ui::kGood));
    n.NGdamage = ref(ui::place(board, "NGdamage", {220, 56}, {260, 280}));
    n.Ndamage = ref(ui::figure(*n.NGdamage, "Ndamage", {220, 56}, {0, 0}, 38, ui::kGood));
    n.moveEnergy = ref(ui::figure(board, "moveEnergy", {400, 50}, {220, 200}, 30, ui::kPaper));

    eng::Object& gaugeBack = ui::panel(board, "cardBack", {700, 40}, {0, 140}, ui::kInlay);
    eng::Object& gauge = ui::panel(gaugeBack, "card", {0, 0}, {0, 0}, ui::kGood);
    gauge.getComponent<eng::RectTransform>()->stretch();
    gauge.getComponent<eng::Image>()->filled = true;
    n.card = ref(gauge);
    n.CardCount = ref(ui::figure(board, "CardCount", {300, 50}, {0, 90}, 32, ui::kPaper));

    // The preview slot and its three views.
    const char* backs[] = {"CamShowBack", "MoveShowBack", "AttackShowBack"};
    // Each gold plate is 10 units larger than the 290 x 76 tab built over it, which leaves a rim
    // of 5 around the button. The plates must be created before the tabs to lie behind them, and
    // they share the tabs' x positions: -310, 0 and 310.
    for (int i = 0; i < 3; ++i)
        ui::panel(root, backs[i], {300, 86}, {(i - 1) * 310.f, 10}, ui::kGold);
    auto tab = [&](const char* name, const char* key, int i, const char* op) {
        eng::Object& b = ui::button(root, name, key, {290, 76}, {(i - 1) * 310.f, 10},
                                    {ui::Face::Card, ui::kBlueButton}, [op](eng::Object& o) {
                                        // The popup is found from the tapped button upwards at tap
                                        // time, and the operation is called by name. The captured
                                        // pointer stays valid because the names passed in are
                                        // string literals.
                                        if (auto* p = o.getComponentInParent<notiCharacter>()) p->call(op);
                                    });
        ui::panel(b, "Image", {270, 6}, {0, -30}, ui::kPaper).getComponent<eng::Image>()->raycastTarget =
            false;
    };
    tab("CamShow", "roster.preview", 0, "ShowSkill");
    tab("MoveShow", "roster.moveShow", 1, "MoveShow");
    tab("AttackShow", "roster.attackShow", 2, "AttackShow");
    // The preview area belongs to the board while its tabs belong to the root. It covers y -90 to
    // -590, between the tabs and the next-level strip that begins at -640.
    n.window = ref(ui::panel(board, "window", {900, 500}, {0, -340}, eng::Color::rgb8(20, 22, 30)));

    // The next level: its number, its time-chip price and the way to the level-up.
    eng::Object& ng = ui::place(board, "NGlevel", {940, 120}, {0, -700});
    n.NGlevel = ref(ng);
    ui::figure(ng, "Level", {200, 60}, {-360, 0}, 40, ui::kGold);
    ui::caption(ng, "TimeLabel", "roster.timeChips", {220, 50}, {-140, 0}, 30, ui::kPaper);
    n.NneedTime = ref(ui::figure(ng, "NneedTime", {140, 56}, {30, 0}, 38, ui::kPaper));
    n.ncount = ref(ui::figure(ng, "ncount", {100, 50}, {140, 0}, 30, ui::kGold));
    ui::button(ng, "LevelUp", "roster.levelUp", {260, 100}, {320, 0}, {ui::Face::Card, ui::kGood},
               ui::inParent<&notiCharacter::goToUP>());
    ui::button(board, "Close", "roster.close", {200, 80}, {370, 805}, {ui::Face::Card, ui::kShort},
               ui::inParent<&notiCharacter::Out>());
    // This has to come after the last image is created, since it changes only images that already
    // exist.
    picturesTakeNoTap(root);
    root.setActive(false);
}

// ---- the level-up popup --------------------------------------------------------------------------

void buildLevelUp(eng::World&, eng::Object& root) {
    // Builds the level-up popup in the same manner as the detail popup, for notiLvUpToy to fill.
    // Unlike there, the popup also keeps handles to its step and level-up buttons, so it can reach
    // them directly.
    backdrop(root);
    root.addComponent<eng::AudioSource>("Sound/Sfx/Button2", false);
    auto& u = root.addComponent<notiLvUpToy>();
    eng::Object& board = ui::panel(root, "Board", {920, 1300}, {0, 0}, ui::kBoard);
    eng::Object& head = ui::panel(board, "toyBack", {880, 340}, {0, 440}, ui::kInlay);
    u.toyBack = ref(head);
    u.gradeBack = ref(ui::panel(head, "gradeBack", {260, 300}, {-280, 0}, eng::Color::white()));
    u.CharacterPhoto = ref(ui::panel(head, "CharacterPhoto", {220, 220}, {-280, 10}, eng::Color::white()));
    u.CharacterName = ref(ui::figure(head, "CharacterName", {500, 80}, {140, 90}, 56, ui::kPaper));
    u.level = ref(ui::figure(head, "level", {160, 60}, {-20, -40}, 42, ui::kPaper));
    // The target level sits between its two step buttons: the figure covers x 140 to 300, the
    // buttons end at 130 and begin at 310, so 10 units stay free on either side.
    u.Lower = ref(ui::button(head, "Lower", "roster.lower", {80, 80}, {90, -40},
                             {ui::Face::Card, ui::kBlueButton}, ui::inParent<&notiLvUpToy::LeftClick>()));
    u.NGlevel = ref(ui::figure(head, "NGlevel", {160, 60}, {220, -40}, 42, ui::kGold));
    u.Raise = ref(ui::button(head, "Raise", "roster.raise", {80, 80}, {350, -40},
                             {ui::Face::Card, ui::kBlueButton}, ui::inParent<&notiLvUpToy::RightClick>()));

    ui::caption(board, "LiveLabel", "roster.lives", {260, 56}, {-300, 160}, 34, ui::kPaper);
    u.live = ref(ui::figure(board, "live", {200, 56}, {-60, 160}, 38, ui::kPaper));
    u.Nlive = ref(ui::figure(board, "Nlive", {220, 56}, {200, 160}, 38, ui::kGood));
    ui::caption(board, "DamageLabel", "roster.attack", {260, 56}, {-300, 70}, 34, ui::kPaper);
    u.damage = ref(ui::figure(board, "damage", {200, 56}, {-60, 70}, 38, ui::kPaper));
    u.Ndamage = ref(ui::figure(board, "Ndamage", {220, 56}, {200, 70}, 38, ui::kGood));
    ui::caption(board, "TimeLabel", "roster.timeChips", {260, 56}, {-300, -20}, 34, ui::kPaper);
    u.NneedTime = ref(ui::figure(board, "NneedTime", {200, 56}, {-60, -20}, 38, ui::kPaper));

    eng::Object& gaugeBack = ui::panel(board, "cardBack", {700, 40}, {0, -130}, ui::kInlay);
    eng::Object& gauge = ui::panel(gaugeBack, "card", {0, 0}, {0, 0}, ui::kGood);
    gauge.getComponent<eng::RectTransform>()->stretch();
    gauge.getComponent<eng::Image>()->filled = true;
    u.card = ref(gauge);
    u.CardCount = ref(ui::figure(board, "CardCount", {300, 50}, {0, -190}, 32, ui::kPaper));

    u.LevelUp = ref(ui::button(board, "LevelUp", "roster.levelUp", {360, 110}, {0, -370},
                               {ui::Face::Card, ui::kGood}, ui::inParent<&notiLvUpToy::goToUP>()));
    ui::button(board, "Close", "roster.close", {200, 80}, {340, 590}, {ui::Face::Card, ui::kShort},
               ui::inParent<&notiLvUpToy::Out>());
    picturesTakeNoTap(root);
    root.setActive(false);
}

// ---- the celebration -----------------------------------------------------------------------------

void buildToyUp(eng::World&, eng::Object& root) {
    root.addComponent<eng::RectTransform>().stretch();
    // Nearly opaque and stretched over the parent, this sheet hides the lobby behind the
    // celebration and also catches the pointer for the whole area.
    root.addComponent<eng::Image>().color = eng::Color::rgb8(24, 20, 40, 250);
    auto& t = root.addComponent<ToyUp>();
    ui::caption(root, "levelString", "roster.toyUp", {700, 110}, {0, 760}, 84, ui::kGold);
    t.levelString = ref(*root.findChild("levelString"));
    t.nameT = ref(ui::figure(root, "nameT", {700, 90}, {0, 640}, 64, ui::kPaper));
    t.level = ref(ui::figure(root, "level", {300, 160}, {0, 500}, 120, ui::kGold));
    // Created before the toy so that the toy is drawn in front: the shelf covers y 50 to 130, and
    // the portrait's lower edge at 70 overlaps it.
    ui::panel(root, "ToyShelter", {600, 80}, {0, 90}, ui::kInlay);
    eng::Object& toy = ui::panel(root, "Toy", {380, 380}, {0, 260}, eng::Color::white());
    toy.getComponent<eng::Image>()->raycastTarget = false;
    t.Toy = ref(toy);
    t.heart = ref(ui::caption(root, "heart", "roster.lives", {260, 70}, {-300, -120}, 42, ui::kShort));
    t.live = ref(ui::figure(root, "live", {220, 80}, {-40, -120}, 56, ui::kPaper));
    t.Nlive = ref(ui::figure(root, "Nlive", {240, 80}, {260, -120}, 48, ui::kGood));
    t.soward = ref(ui::caption(root, "soward", "roster.attack", {260, 70}, {-300, -240}, 42, ui::kGold));
    t.damage = ref(ui::figure(root, "damage", {220, 80}, {-40, -240}, 56, ui::kPaper));
    t.Ndamage = ref(ui::figure(root, "Ndamage", {240, 80}, {260, -240}, 48, ui::kGood));
    ui::caption(root, "Hint", "roster.tapToClose", {700, 60}, {0, -700}, 36, ui::kPaper);
    root.addComponent<eng::AudioSource>(kToyUpJingle, false);
    // Each looping sound has a source on its own child, so one can start or stop without affecting
    // the others or the jingle on the root. The child names, "AttakSound" included, are what a
    // lookup by name has to use.
    for (auto [child, clip, loop] :
         {std::tuple{"Music", kToyUpDanceMusic, true}, std::tuple{"LiveSound", kToyUpLiveSound, true},
          std::tuple{"AttakSound", kToyUpAttackSound, true}})
        root.world().createObject(child, &root).addComponent<eng::AudioSource>(clip, false).loop = loop;
    // This tree has neither a "Board" nor a button, so afterwards the root's sheet is the only
    // image that takes a tap.
    picturesTakeNoTap(root);
    root.setActive(false);
}

} // namespace

// Registers builders only; no popup tree is made here. Both set-up paths call this, so a popup
// template added here is available in the lobby and in the stand-alone panel alike.
void registerToyPopups(eng::World& w) {
    w.templates().add(kToyInfoTemplate, buildDetail);
    w.templates().add(kToyLevelUpTemplate, buildLevelUp);
    w.templates().add(kToyUpTemplate, buildToyUp);
    registerLobbyBoards(w);
}

void registerToyPanel(eng::World& w) {
    w.templates().add(kToyPanelTemplate, buildPanel);
    registerToyPopups(w);
}

namespace {

::tt::user* lobbyUserBar(eng::World& w) {
    // Looked up afresh on each call instead of being kept, so the hooks cope with a lobby that is
    // not there yet or has been replaced; callers must handle null.
    eng::Object* main = w.find("LobbyCanvas/Scaler/Main");
    return main ? main->getComponent<::tt::user>() : nullptr;
}

// What the roster asks of the lobby, answered by the lobby's own parts: the user bar's clock (started
// from the server's time) and its list of cards to refresh, the overlay switcher, and the deck panel.
void installLobbyHooks(eng::World& w) {
    RosterHooks& h = rosterHooks(w);
    // Capturing the world by reference fits because the hooks belong to that same world. No time
    // is given while the bar is absent or its clock has not started, so a countdown cannot begin
    // from a meaningless value.
    h.now = [&w]() -> std::optional<eng::DateTime> {
        ::tt::user* bar = lobbyUserBar(w);
        if (!bar || !bar->timeStart) return std::nullopt;
        return eng::parseDateTime(bar->nowTime);
    };
    h.toyChanged = [](eng::World& world, const std::string& toy) {
        if (::tt::user* bar = lobbyUserBar(world)) bar->NewToy(toy);
    };
    h.requestToyUp = [](eng::World& world, const ToyUpRequest& r) {
        eng::Object* o = world.find(kEventControllerObject);
        auto* sw = o ? o->getComponent<EventController>() : nullptr;
        // Without an event controller in the world, the celebration is shown directly, so the
        // request is not lost.
        if (!sw) {
            showToyUp(world, r);
            return;
        }
        sw->request("character", toyUpTexts(r));
    };
    h.rentalExpired = [](eng::World& world, const std::string& toy, const std::string&) {
        // Asks the deck components one after another and stops at the first that reports holding
        // the toy; the ones after it are not asked. False means that no deck slot held it.
        for (MemoryToy* box : world.findComponents<MemoryToy>())
            if (box->checkTimerToy(toy)) return true;
        return false;
    };
}

} // namespace

void addRosterToLobby(eng::World& w) {
    installLobbyHooks(w);
    // The lobby supplies the panel and its list frame, so only the cards and the sort bar are
    // added here, not the title or deck panel that buildPanel makes. A panel without "ToyScroll"
    // is logged and left unfilled.
    addLobbyContent(w, kToyPanelTemplate, [](eng::World& world, eng::Object& panel) {
        if (eng::Object* list = panel.findChild("ToyScroll"))
            fillRoster(world, *list);
        else
            world.log().error("roster: the lobby's toy panel has no list");
    });
    registerToyPopups(w);
}

void startToyPanel(eng::Object& panel) {
    eng::Object* content = panel.findChild(kToyContentPath);
    if (!content) return;
    // The cards must fill themselves before CheckToy runs, because it captures their figures; the
    // other way round it would sort on values from before the fill. Sorting also reorders these
    // children, so it has to wait until this loop over their indices is done.
    for (int i = 0; i < content->childCount(); ++i)
        content->child(i)->send(ui::opName<&RosterCard::CheckStart>());
    if (auto* s = content->getComponent<SortScroll>()) s->CheckToy();
}

} // namespace tt
