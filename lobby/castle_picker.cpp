/*
 * Shows the chosen race's castle on the battle panel and lets two arrows step through the races.
 * An arrow's tap is sent to the picker component, which moves its index, starts the turn's timer,
 * stores the choice through the lobby service and redraws; update() then carries the turn to its
 * landing and the puff to its end. The component sits on another object than the panel, so it
 * finds the panel and its children by name each time and skips what is absent. The front row takes
 * its picture from the lobby's record, so the choice has to be stored before the row is told to
 * redraw.
 */
#include "lobby/castle_picker.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "lobby/deck_rules.h"
#include "lobby/lobby_sv.h"
#include "match/match_ui.h"
#include "records/captions.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace tt {

namespace {

const eng::Color kInk = ui::kDarkInk;
const eng::Color kPaper = ui::kPaper;
const eng::Color kArrow = ui::kGold;

eng::Object* canvasOf(eng::World& w) {
    return w.find(ui::kLobbyCanvas);
}

// The turn's clips: the swish loops while the castle turns, the end plays once when it lands.
constexpr const char* kSwishClip = "Sound/Lobby/CastleSwish";
constexpr const char* kTurnEndClip = "Sound/Lobby/CastleTurnEnd";
// The front display's row: eight toys and the castle, each picture this wide with a gap between.
constexpr float kFrontPicture = 92, kFrontStep = 104, kFrontY = 232;
// Cell names in slot order, used both to build the row and to find the cells again, so the two
// uses cannot drift apart.
constexpr const char* kFrontCells[] = {"firstSlot", "secondSlot", "thirdSlot",   "fourthSlot",
                                       "fifthSlot", "sixthSlot",  "seventhSlot", "eighthSlot"};
// The picture inside the cell of the same index; both lists need one entry for each deck slot.
constexpr const char* kFrontPictures[] = {"First", "Second", "Third",   "Fourth",
                                          "Fifth", "Sixth",  "Seventh", "Eighth"};
const eng::Color kEmptyCell = eng::Color::rgb8(60, 56, 72);

void setShownPlaying(eng::Object* o, bool on) {
    if (o) o->setActive(on);
}

} // namespace

// Null when the canvas or the path under it is absent, which each caller has to check.
eng::Object* BattleCastle::panel() const {
    eng::Object* canvas = canvasOf(world());
    return canvas ? canvas->findChild(kBattlePanelPath) : nullptr;
}

void BattleCastle::enabled() {
    BattleCastleAwake();
}

void BattleCastle::BattleCastleAwake() {
    // A locked word also gives its index: a stored "ELFLOCK" sets 1. Text that names no race
    // leaves the index as it was.
    if (LobbySv* lobby = findLobbySv(world()))
        if (auto r = raceIndex(lobby->record().ground)) statue = *r;
    show();
    // The first FrontArmyStart that finds the lobby service also lets the row redraw itself on
    // later showings.
    if (eng::Object* p = panel())
        if (auto* front = p->findChild("FrontArmy")) front->send(ui::opName<&FrontArmy::FrontArmyStart>());
}

// The index moves first, because ChangeCastle() at the end stores and draws whatever it holds. The
// new castle's picture is therefore set at the start of the turn, not at its landing. A step taken
// during a turn puts the timer back to its full 0.45 s, so quick taps give one landing after the
// last of them.
void BattleCastle::step(int by) {
    statue = stepRace(statue, by);
    if (auto* a = object().getComponent<eng::Animator>()) a->setTrigger(by > 0 ? "next" : "prev");
    turnLeft_ = kCastleTurnSeconds;
    effects(true, false);
    ChangeSwishSound();
    if (mui::effectsOn(world()))
        if (eng::Object* p = panel())
            if (auto* a = p->findChild(by > 0 ? "RightArrow" : "LeftArrow")) {
                if (auto* src = a->getComponent<eng::AudioSource>()) src->play();
            }
    ChangeCastle();
}

void BattleCastle::RightClick() {
    step(+1);
}
void BattleCastle::LeftClick() {
    step(-1);
}

// With an ELF level of 0, index 1 stores "ELFLOCK" and leaves the stored castle level alone; with
// level 3 it stores "ELF" and "3". The race goes to the service before the message to the front
// row, since FrontCastleStart() reads it back from the record.
void BattleCastle::ChangeCastle() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    RaceChoice c = chooseRace(statue, raceLevelsOf(*lobby));
    lobby->ground(c.ground);
    if (c.castle) lobby->castle(*c.castle);
    show();
    if (eng::Object* p = panel())
        if (auto* front = p->findChild("FrontArmy")) front->send(ui::opName<&FrontArmy::FrontCastleStart>());
}

// Three combinations are used: wind alone during the turn, puff and stars together on landing, and
// nothing at rest.
void BattleCastle::effects(bool wind, bool puff) {
    eng::Object* p = panel();
    eng::Object* view = p ? p->findChild("CastleShow") : nullptr;
    if (!view) return;
    setShownPlaying(view->findChild("Wind"), wind);
    setShownPlaying(view->findChild("Puff"), puff);
    setShownPlaying(view->findChild("STAR"), puff);
}

void BattleCastle::ChangeSwishSound() {
    eng::Object* p = panel();
    eng::Object* view = p ? p->findChild("CastleShow") : nullptr;
    auto* src = view ? view->getComponent<eng::AudioSource>() : nullptr;
    if (!src || !mui::effectsOn(world())) return;
    // The clip and the loop flag are set each time because the end sound uses the same source and
    // leaves it unlooped.
    src->clip = kSwishClip;
    src->loop = true;
    src->play();
}

void BattleCastle::ChangeEndSound() {
    eng::Object* p = panel();
    eng::Object* view = p ? p->findChild("CastleShow") : nullptr;
    if (auto* src = view ? view->getComponent<eng::AudioSource>() : nullptr; src && mui::effectsOn(world())) {
        // The swish loops, so it has to be stopped here before the source is given the end clip.
        src->stop();
        src->clip = kTurnEndClip;
        src->loop = false;
        src->play();
    }
    // Outside the sound check, so the wind goes away on landing even with sound effects off.
    if (eng::Object* wind = view ? view->findChild("Wind") : nullptr) wind->setActive(false);
}

void BattleCastle::puffing() {
    puffLeft_ = kCastlePuffSeconds;
    effects(false, true);
}

void BattleCastle::update() {
    eng::Object* p = panel();
    eng::Object* view = p ? p->findChild("CastleShow") : nullptr;
    const float dt = world().deltaTime();
    if (turnLeft_ > 0) {
        // Clamping to exactly 0 makes the equality test below reliable, and the outer condition
        // then fails on later frames, so each turn lands once.
        turnLeft_ = std::max(0.f, turnLeft_ - dt);
        // The castle turns about its upright: narrowing to its edge and widening again.
        const float t = 1 - turnLeft_ / kCastleTurnSeconds;
        // t runs from 0 to 1 over the turn. With 0.225 s left t is 0.5 and the cosine is about 0,
        // so the floor of 0.05 sets the width; at either end the width is 1.
        if (view) view->transform().localScale = {std::max(0.05f, std::abs(std::cos(t * 3.14159265f))), 1, 1};
        if (turnLeft_ == 0) {
            if (view) view->transform().localScale = {1, 1, 1};
            ChangeEndSound();
            puffing();
        }
    } else if (puffLeft_ > 0) {
        // Counted only while no turn is running; a step during the puff hides it at once, and the
        // next landing gives it its full time again.
        puffLeft_ = std::max(0.f, puffLeft_ - dt);
        if (puffLeft_ == 0) effects(false, false);
    }
}

// Drops a turn or puff halfway without landing it, and restores the scale because update() would
// otherwise leave the castle narrowed.
void BattleCastle::disabled() {
    turnLeft_ = puffLeft_ = 0;
    effects(false, false);
    eng::Object* p = panel();
    if (eng::Object* view = p ? p->findChild("CastleShow") : nullptr)
        view->transform().localScale = {1, 1, 1};
}

void BattleCastle::show() {
    eng::Object* p = panel();
    eng::Object* view = p ? p->findChild("CastleShow") : nullptr;
    if (!view) return;
    // A step of 0 only wraps the index into 0 to 3, so the array lookups stay in range even if the
    // public field was set to something else, such as 5, which reads as 1.
    const std::string race(kRaceWords[stepRace(statue, 0)]);
    // Used when there is no lobby service: the castle is then drawn as unlocked at level 1.
    int level = 1;
    if (LobbySv* lobby = findLobbySv(world())) level = raceLevelsOf(*lobby)[stepRace(statue, 0)];
    // HUMAN is never shown locked, whatever its level, matching what chooseRace() stores.
    const bool locked = statue != 0 && level <= 0;
    if (auto* img = view->getComponent<eng::Image>()) {
        img->sprite = "Castle/" + race;
        img->color = locked ? eng::Color::rgb8(90, 90, 100) : eng::Color::white();
    }
    if (eng::Object* lock = view->findChild("Lock")) lock->setActive(locked);
    if (eng::Object* name = p->findChild("RaceName"))
        if (auto* t = name->getComponent<eng::Text>())
            t->text = Vaultmere::captionFor(world(), "race." + race);
    if (eng::Object* lv = p->findChild("RaceLevel"))
        if (auto* t = lv->getComponent<eng::Text>())
            t->text = locked ? std::string() : "Lv " + std::to_string(level);
}

void FrontArmy::FrontArmyStart() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    // Set only once the lobby service is found, so a call that came too early does not switch on
    // the redraw in enabled().
    started_ = true;
    lobby->recheckingToy();
    const Deck deck = deckOf(*lobby);
    // The same index k picks the deck slot, the field, the cell and the picture, so these lists
    // must keep one order and one length. The name is stored even where the cell's picture is
    // missing.
    std::string* names[] = {&firstSlot, &secondSlot, &thirdSlot,   &fourthSlot,
                            &fifthSlot, &sixthSlot,  &seventhSlot, &eighthSlot};
    for (std::size_t k = 0; k < deck.size(); ++k) {
        *names[k] = deck[k].name;
        eng::Object* cell = object().findChild(kFrontCells[k]);
        eng::Object* pic = cell ? cell->findChild(kFrontPictures[k]) : nullptr;
        auto* img = pic ? pic->getComponent<eng::Image>() : nullptr;
        if (!img) continue;
        // An empty slot shows as an empty cell.
        img->setEnabled(!deck[k].empty());
        if (!deck[k].empty()) img->sprite = "Common_Toy/SquarePic/" + deck[k].name;
    }
    FrontCastleStart();
}

// raceIndex() accepts locked words too, hence the separate search for "LOCK". After a step from
// HUMAN to an unbuilt ELF, the large display shows ELF greyed while this row keeps HUMAN.
void FrontArmy::FrontCastleStart() {
    LobbySv* lobby = findLobbySv(world());
    eng::Object* castle = object().findChild("castle");
    auto* img = castle ? castle->getComponent<eng::Image>() : nullptr;
    if (!lobby || !img) return;
    // A locked form is not a race to show: the castle shown stays.
    if (raceIndex(lobby->record().ground) && lobby->record().ground.find("LOCK") == std::string::npos)
        img->sprite = "Castle/" + lobby->record().ground;
}

// The child names given here are the ones the two components look up, so renaming one means
// changing both places.
void buildCastlePicker(eng::Object& battlePanel) {
    eng::Object& view =
        ui::panel(battlePanel, "CastleShow", {220, 220}, {0, 465}, eng::Color::white(), "Castle/HUMAN");
    view.getComponent<eng::Image>()->raycastTarget = false;
    // One source serves both turn sounds; the component swaps its clip.
    view.addComponent<eng::AudioSource>(kSwishClip, false);
    // The turn's wind across the castle, and the puff and stars where it lands.
    const std::tuple<const char*, const char*, eng::Vec2, eng::Vec2, eng::Color> fx[] = {
        {"Wind", "Texture/star_line", {260, 60}, {0, -40}, eng::Color::rgb8(255, 255, 255, 170)},
        {"Puff", "Texture/bubble", {260, 120}, {0, -80}, eng::Color::rgb8(255, 255, 255, 200)},
        {"STAR", "Texture/star", {90, 90}, {80, 80}, eng::Color::rgb8(255, 226, 120)}};
    for (const auto& [name, sprite, size, at, color] : fx) {
        eng::Object& o = ui::panel(view, name, size, at, color, sprite);
        o.getComponent<eng::Image>()->raycastTarget = false;
        o.setActive(false);
    }
    // The front display: the deck's toys and the chosen castle, in one row under the race's name.
    eng::Object& front = ui::place(battlePanel, "FrontArmy", {9 * kFrontStep, kFrontPicture}, {0, kFrontY});
    for (int k = 0; k < 9; ++k) {
        // Nine places centred on the panel: k = 0 stands at -416, k = 4 at 0 and the castle, k =
        // 8, at 416. The 104 step leaves 12 between pictures 92 wide.
        const eng::Vec2 at{(k - 4) * kFrontStep, 0};
        if (k == 8) {
            ui::panel(front, "castle", {kFrontPicture, kFrontPicture}, at, eng::Color::white(),
                      "Castle/HUMAN")
                .getComponent<eng::Image>()
                ->raycastTarget = false;
            break;
        }
        eng::Object& cell =
            ui::panel(front, kFrontCells[k], {kFrontPicture, kFrontPicture}, at, kEmptyCell, "UI/panel");
        cell.getComponent<eng::Image>()->raycastTarget = false;
        ui::panel(cell, kFrontPictures[k], {kFrontPicture - 8, kFrontPicture - 8}, {0, 0},
                  eng::Color::white(), "Common_Toy/SquarePic/Adam")
            .getComponent<eng::Image>()
            ->raycastTarget = false;
    }
    front.addComponent<FrontArmy>();
    eng::Object& lock = ui::panel(view, "Lock", {120, 120}, {0, 0}, kPaper, "Icon/Cancel");
    lock.getComponent<eng::Image>()->raycastTarget = false;
    lock.setActive(false);
    ui::text(battlePanel, "RaceName", "", {300, 56}, {0, 320}, 40, kPaper);
    ui::text(battlePanel, "RaceLevel", "", {140, 44}, {230, 320}, 30, kPaper);
    // step() finds the arrows by these names to play their sound. Which operation a button sends
    // is fixed here from its name; only the receiver is looked up at the tap, and with no picker
    // present the tap does nothing.
    for (auto [name, key, x] :
         {std::tuple{"LeftArrow", "race.prev", -320.f}, std::tuple{"RightArrow", "race.next", 320.f}}) {
        // The picker is made again with each middle side: a tap goes to the one there is now.
        ui::button(battlePanel, name, key, {140, 140}, {x, 465}, {ui::Face::Tile, kArrow, 64, kInk},
                   [&w = battlePanel.world(), op = std::string(name) == "RightArrow"
                                                       ? ui::opName<&BattleCastle::RightClick>()
                                                       : ui::opName<&BattleCastle::LeftClick>()] {
                       if (eng::Object* picker = w.find("middleSide/BATTLE")) picker->send(op);
                   });
    }
}

} // namespace tt
