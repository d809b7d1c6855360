/*
 * Shows the lobby's saved deck in eight cells and lets the player change it by dragging. A drag
 * from a deck cell or a held roster card ends up in the one MemoryToy, which keeps the drag's
 * state, tries the change on a copy of the saved deck, saves it if it was accepted and draws the
 * record again. FirstPanel() has to run before enabled() draws anything, and a drop has to arrive
 * before endDrag(), which forgets what was carried. buildDeckPanel() makes the objects whose names
 * and child order show() later relies on.
 */
#include "cards/deck_editor.h"

#include <algorithm>
#include <array>

#include "cards/roster_card.h"
#include "cards/toy_panel.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "match/lobby_deck.h"
#include "records/captions.h"
#include "records/chart_rows.h"
#include "records/saver.h"
#include "records/toys.h"
#include "services/backend/reply.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/scenes.h"
#include "ui/warning.h"

namespace tt {

namespace {

// These words name the cell objects and also, through cellName(), the columns read from the
// server's row, so changing one breaks both lookups.
constexpr std::array<const char*, kDeckSize> kSlotWords = {"first", "second", "third",   "fourth",
                                                           "fifth", "sixth",  "seventh", "eighth"};
constexpr std::array<const char*, kDeckSize> kAbilityNames = {
    "FirstAbility", "SecondAbility", "ThirdAbility",   "FourthAbility",
    "FifthAbility", "SixthAbility",  "SeventhAbility", "EighthAbility"};
// The deck panel's layout, in the toy panel's units: eight cells in a row above their marks.
constexpr eng::Vec2 kBoxSize{1040, 400};
// At a pitch of 128 a 116 wide cell leaves a gap of 12, and eight cells span 7 * 128 + 116 = 1012
// of the box's 1040.
constexpr eng::Vec2 kCellSize{116, 150};
constexpr float kCellPitch = 128;
constexpr float kCellY = 10;
// The cells end at 10 - 75 = -65 and a 56 high mark centred here starts at -102, so the two rows
// stay 37 apart.
constexpr float kMarkY = -130;
constexpr eng::Vec2 kIconSize{150, 150};

// k counts from 0 and must stay below kDeckSize, as the word table is read without a check; 0
// gives "firstSlot".
std::string cellName(int k) {
    return std::string(kSlotWords[k]) + "Slot";
}

eng::Object* cellOf(eng::Object& box, int k) {
    return box.findChild("Slot/" + cellName(k));
}

// The basic slots show the pawn icon whatever they hold. In the others the tag becomes part of a
// sprite name, so an empty slot or a tag that is no grade word falls back to the star.
std::string gradeIcon(int k, const DeckSlot& s) {
    if (k < kBasicSlots) return "Glyph/pawn";
    if (s.empty() || !Vaultmere::isGradeWord(s.tag)) return "Texture/star";
    return "Glyph/" + s.tag;
}

// A toy of the fixed table as the deck holds it: the grade and the units from its chart, the level the
// player has.
std::optional<DeckSlot> deckToy(eng::World& w, const LobbySv& lobby, std::string_view name) {
    const Vaultmere::ToyInfo* t = Vaultmere::findToy(name);
    // A toy without a statName has no chart to take a grade or units from, so it cannot enter a
    // deck.
    if (!t || t->statName.empty()) return std::nullopt;
    const Vaultmere::ToyStatSd stats = Vaultmere::loadToyStats(Vaultmere::Saver::of(w), t->name);
    DeckSlot s;
    s.name = std::string(t->name);
    s.tag = Vaultmere::isGradeWord(stats.vs) ? stats.vs : "pawn";
    // A chart value of 0 or less still fields one unit.
    s.co = std::max(1, stats.qt);
    // A toy without a stored level counts as level 1, and stored values are held to 1 to 12: 0
    // becomes 1 and 15 becomes 12.
    s.lv = std::clamp(lobby.toyCounter(s.name, &Vaultmere::ToyFields::level).value_or(1), 1, 12);
    return s;
}

// A deck made of the names given. Strict: kept only when every name is a toy and every slot obeys the
// rules; otherwise the slots a rule refuses stay empty.
std::optional<Deck> deckOfNames(eng::World& w, const LobbySv& lobby,
                                const std::array<std::string, kDeckSize>& names, bool strict) {
    Deck deck{};
    for (int k = 0; k < kDeckSize; ++k) {
        auto toy = deckToy(w, lobby, names[k]);
        // Slots are filled from left to right through the same rule as a drop from the roster, so
        // each toy is judged against the ones already placed.
        const DeckChange c = toy ? placeFromRoster(deck, k, *toy) : DeckChange{};
        // A change that came with a warning board fails the strict pass too, not just a refused
        // one.
        if (strict && (!c.changed || c.board)) return std::nullopt;
    }
    return deck;
}

// Missing objects and components are passed over, so callers can hand in the result of findChild()
// unchecked.
void setSprite(eng::Object* o, const std::string& sprite, eng::Color color) {
    if (!o) return;
    if (auto* img = o->getComponent<eng::Image>()) {
        img->sprite = sprite;
        img->color = color;
    }
}

void setText(eng::Object* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->getComponent<eng::Text>()) t->text = text;
}

// The canvas offset under `parent` of a screen point.
eng::Vec2 offsetIn(const eng::Object& parent, eng::Vec2 screen) {
    const eng::Rect r = eng::screenRectOf(parent);
    const auto* rt = parent.getComponent<eng::RectTransform>();
    // Screen pixels per canvas unit. A parent 1080 units wide drawn 540 pixels wide gives 0.5, so
    // a point 100 pixels right of its centre lies at offset 200. Without a usable width the scale
    // is 1, which also avoids dividing by zero.
    const float scale = rt && rt->sizeDelta.x > 0 && r.w > 0 ? r.w / rt->sizeDelta.x : 1;
    return {(screen.x - (r.x + r.w / 2)) / scale, (screen.y - (r.y + r.h / 2)) / scale};
}

} // namespace

// ---- the panel ----------------------------------------------------------------------------------------

void MemoryToy::FirstPanel() {
    LobbySv* lobby = findLobbySv(world());
    // restoreMissingDeck() dereferences the service without a check, so this test has to come
    // first. Leaving here also keeps started_ false, and enabled() then draws nothing.
    if (!lobby) return;
    restoreMissingDeck();
    show(deckOf(*lobby));
    started_ = true;
}

void MemoryToy::enabled() {
    // Shown again (the toy tab, the lobby back from an overlay): the levels and units a level-up or a
    // purchase wrote meanwhile are drawn.
    if (started_) redraw();
}

void MemoryToy::redraw() {
    // A redraw asked for during a drag is dropped, not kept for later; a drop on a cell draws the
    // record again through settle().
    if (dragging_) return;
    if (LobbySv* lobby = findLobbySv(world())) show(deckOf(*lobby));
}

bool MemoryToy::restoreMissingDeck() {
    LobbySv& lobby = *findLobbySv(world());
    const Deck now = deckOf(lobby);
    // One filled slot is enough to count as a deck, so a deck the player has partly emptied is
    // never overwritten.
    if (std::any_of(now.begin(), now.end(), [](const DeckSlot& s) { return !s.empty(); })) return false;
    std::optional<Deck> deck;
    const std::string& gamer = lobby.record().gamerIndate;
    if (backend::hasClient(world()) && !gamer.empty()) {
        backend::Reply r = backend::client(world()).readPublicRows("userWindow", gamer);
        auto rows = r.ok() ? backend::replyRows(r) : std::vector<backend::Json>{};
        // A failed read and an empty answer both leave deck unset, which leads to the starter deck
        // below.
        if (!rows.empty()) {
            std::array<std::string, kDeckSize> names;
            for (int k = 0; k < kDeckSize; ++k)
                names[k] = backend::columnText(rows.front(), cellName(k));
            // Strict, so a single unknown or refused name rejects the server's deck as a whole
            // instead of restoring it with gaps.
            deck = deckOfNames(world(), lobby, names, true);
            if (!deck)
                world().log().warning("MemoryToy: the server's deck breaks the deck rules; the starter deck");
        }
    }
    // Not strict: a starter toy that is refused leaves its slot empty and the rest of the deck is
    // still used.
    if (!deck) deck = deckOfNames(world(), lobby, starterLobbyDeck("").slots, false);
    if (!deck) return false;
    saveDeck(lobby, *deck);
    return true;
}

void MemoryToy::show(const Deck& deck) {
    // Kept because drags and checkTimerToy() work from what is on screen, which can differ from
    // the record.
    shown_ = deck;
    for (int k = 0; k < kDeckSize; ++k) {
        const DeckSlot& s = deck[k];
        eng::Object* cell = cellOf(object(), k);
        // The picture is taken by position, as its name changes with the toy. A cell without a
        // second child is skipped together with its mark.
        if (!cell || cell->childCount() < 2) continue;
        eng::Object* picture = cell->child(1);
        if (s.empty()) {
            setSprite(picture, "", eng::Color{0, 0, 0, 0});
            picture->setName("");
        } else {
            setSprite(picture, "Common_Toy/SquarePic/" + s.name, eng::Color::white());
            picture->setName(s.name);
            picture->setTag(s.tag);
        }
        // An empty slot shows no level at all, while its mark below still shows 0 units.
        setText(cell->findChild("Level"), s.empty() ? std::string() : "Lv " + std::to_string(s.lv));
        if (eng::Object* mark = object().findChild(std::string("Ability/") + kAbilityNames[k])) {
            setSprite(mark->findChild("varity"), gradeIcon(k, s), eng::Color::white());
            setText(mark->findChild("countAbility"), std::to_string(s.empty() ? 0 : s.co));
        }
    }
}

void MemoryToy::warn(const char* board) {
    ui::InfoOuter* io = ui::showWarning(world(), board, ui::kLobbyCanvas);
    warning = io ? io->object().ref() : eng::ObjectRef();
}

// deck is the changed copy. After a refusal it is thrown away and the unchanged record is drawn.
// The board is tested separately because a change that was accepted can carry a warning as well.
void MemoryToy::settle(Deck deck, const DeckChange& change) {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    if (change.changed) saveDeck(*lobby, deck);
    show(deckOf(*lobby));
    if (change.board) warn(change.board);
}

bool MemoryToy::checkTimerToy(const std::string& toy) {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby || toy.empty()) return false;
    // The deck as drawn decides: the user bar's clock may already have emptied the saved slot in the
    // same frame, and the player must still see the toy go and be told why.
    int slot = -1;
    for (int k = kBasicSlots; k < kDeckSize && slot < 0; ++k)
        if (shown_[k].name == toy) slot = k;
    if (slot < 0) return false;
    // Starts from the record and not from shown_, so changes saved to other slots since the last
    // drawing are kept.
    Deck deck = deckOf(*lobby);
    deck[slot] = DeckSlot{};
    saveDeck(*lobby, deck);
    show(deckOf(*lobby));
    warn(kTimesUpToyBoard);
    // warn() has just set the reference. The board's text is replaced by one naming the toy; if
    // any part is missing, the board keeps its own words.
    if (ui::InfoOuter* io = warning ? warning->getComponent<ui::InfoOuter>() : nullptr) {
        if (eng::Object* board = io->warningBoard.get())
            if (eng::Object* t = board->findChild("Text"))
                if (auto* text = t->getComponent<eng::Text>())
                    text->text = Vaultmere::formatCaptionFor(world(), "roster.timesUpToy",
                                                             {Vaultmere::captionFor(world(), "toy." + toy)});
    }
    return true;
}

// ---- the drag -----------------------------------------------------------------------------------------

void MemoryToy::beginDrag(int fromSlot, const DeckSlot& toy, eng::Vec2 screen) {
    // Clears up a drag that never got its end, or its icon would stay on screen and its source
    // picture hidden.
    endDrag();
    dragging_ = true;
    fromSlot_ = fromSlot;
    toy_ = toy;
    // The icon hangs from the lobby canvas, or from this panel if there is none. Its offset is
    // measured in that same parent, as moveDrag() does through icon->parent().
    eng::Object* canvas = world().find(ui::kLobbyCanvas);
    eng::Object& parent = canvas ? *canvas : object();
    eng::Object& icon = ui::panel(parent, "Icon", kIconSize, offsetIn(parent, screen), eng::Color::white(),
                                  "Common_Toy/SquarePic/" + toy.name);
    // The icon lies under the pointer; if it caught raycasts, the cell beneath would not get the
    // drop.
    icon.getComponent<eng::Image>()->raycastTarget = false;
    icon_ = icon.ref();
    // Only the image is switched off, so the cell keeps its children and their order. A roster
    // drag has no source cell.
    if (fromSlot >= 0)
        if (eng::Object* cell = cellOf(object(), fromSlot); cell && cell->childCount() > 1)
            if (auto* img = cell->child(1)->getComponent<eng::Image>()) img->setEnabled(false);
}

void MemoryToy::moveDrag(eng::Vec2 screen) {
    eng::Object* icon = icon_.get();
    if (!icon || !icon->parent()) return;
    icon->getComponent<eng::RectTransform>()->anchoredPosition = offsetIn(*icon->parent(), screen);
}

void MemoryToy::dropOn(int slot) {
    // Cells accept any drop, including the end of a quick roster drag that only scrolled the list;
    // with no toy carried there is nothing to do.
    if (!dragging_ || !icon_) return;
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) return;
    Deck deck = deckOf(*lobby);
    // A roster toy released on slot 5 is placed there, while a picture dragged from slot 2 to slot
    // 5 swaps the two slots.
    const DeckChange c = fromSlot_ < 0 ? placeFromRoster(deck, slot, toy_) : swapSlots(deck, fromSlot_, slot);
    settle(deck, c);
}

void MemoryToy::endDrag() {
    if (eng::Object* icon = icon_.get()) world().destroy(*icon);
    icon_ = {};
    // Has to run before fromSlot_ is reset. After a swap, the image shown again is the one show()
    // has already drawn for the new toy.
    if (fromSlot_ >= 0)
        if (eng::Object* cell = cellOf(object(), fromSlot_); cell && cell->childCount() > 1)
            if (auto* img = cell->child(1)->getComponent<eng::Image>()) img->setEnabled(true);
    dragging_ = false;
    fromSlot_ = -1;
    toy_ = {};
}

// ---- deck cells -----------------------------------------------------------------------------------------

MemoryToy* DeckCell::box() const {
    // Cells sit below "Slot" inside the deck box, so the panel is found by walking up; callers
    // handle a null result.
    return object().getComponentInParent<MemoryToy>();
}

// An empty cell starts no drag but still takes drops. The range test also protects the index
// beginDrag() uses.
bool DeckCell::handlesDrag() const {
    MemoryToy* b = box();
    return b && slot >= 0 && slot < kDeckSize && !b->shown()[slot].empty();
}

void DeckCell::beginDrag(const eng::PointerEvent& e) {
    if (MemoryToy* b = box()) b->beginDrag(slot, b->shown()[slot], e.position);
}
void DeckCell::drag(const eng::PointerEvent& e) {
    if (MemoryToy* b = box()) b->moveDrag(e.position);
}
void DeckCell::drop(const eng::PointerEvent&) {
    if (MemoryToy* b = box()) b->dropOn(slot);
}
void DeckCell::endDrag(const eng::PointerEvent&) {
    if (MemoryToy* b = box()) b->endDrag();
}

// ---- roster cards -------------------------------------------------------------------------------------

void RosterPick::update() {
    // The press is read from the world's input, so one anywhere on screen is noted, not just one
    // on this card.
    if (world().input().pointerDown()) pressedAt_ = world().time();
}

// This handler takes the card's drags, so quick ones must be passed on to the list by hand. The
// search starts at the parent.
eng::PointerHandler* RosterPick::scroller() const {
    eng::Object* parent = object().parent();
    return parent ? parent->getComponentInParent<ScrollDrag>() : nullptr;
}

void RosterPick::beginDrag(const eng::PointerEvent& e) {
    auto* drag = object().getComponent<RosterDrag>();
    auto* b = box.get() ? box.get()->getComponent<MemoryToy>() : nullptr;
    // A press at 10.0 dragged at 10.2 scrolls; dragged at 10.4 it picks the toy up. A card whose
    // RosterDrag is switched off, as for toys not owned, can only scroll. The choice is made once,
    // and drag() and endDrag() follow it for the whole gesture.
    picked_ = b && drag && drag->isActiveAndEnabled() && world().time() - pressedAt_ >= kPickUpHold;
    if (picked_) {
        // The card's object name and tag serve as the toy's name and grade;
        // RosterCard::fillCommon() supplies the units and level.
        b->beginDrag(-1, DeckSlot{object().name(), object().tag(), drag->quantity, drag->LV}, e.position);
        return;
    }
    if (eng::PointerHandler* s = scroller()) s->beginDrag(e);
}

void RosterPick::drag(const eng::PointerEvent& e) {
    if (!picked_) {
        if (eng::PointerHandler* s = scroller()) s->drag(e);
        return;
    }
    if (auto* b = box.get() ? box.get()->getComponent<MemoryToy>() : nullptr) b->moveDrag(e.position);
}

void RosterPick::endDrag(const eng::PointerEvent& e) {
    if (!picked_) {
        if (eng::PointerHandler* s = scroller()) s->endDrag(e);
        return;
    }
    picked_ = false;
    if (auto* b = box.get() ? box.get()->getComponent<MemoryToy>() : nullptr) b->endDrag();
}

// ---- building -------------------------------------------------------------------------------------------

void buildDeckPanel(eng::World& w, eng::Object& toyPanel) {
    eng::Object* found = toyPanel.findChild(kDeckBoxName);
    eng::Object& deckBox =
        found ? *found : ui::panel(toyPanel, kDeckBoxName, kBoxSize, {0, -560}, ui::kBoard, "UI/panel");
    if (!found) ui::caption(deckBox, "Title", "lobby.panel.deck", {600, 60}, {0, 160}, 36, ui::kPaper);
    deckBox.addComponent<MemoryToy>();
    eng::Object& slots = ui::place(deckBox, "Slot", kBoxSize, {0, 0});
    eng::Object& marks = ui::place(deckBox, "Ability", kBoxSize, {0, 0});
    for (int k = 0; k < kDeckSize; ++k) {
        // Centres the row: k = 0 lands at -448 and k = 7 at 448.
        const float x = (k - 3.5f) * kCellPitch;
        eng::Object& cell = ui::panel(slots, cellName(k), kCellSize, {x, kCellY},
                                      k < kBasicSlots ? ui::kInlay : ui::kBlueButton, "UI/panel");
        cell.addComponent<DeckCell>().slot = k;
        // Made before the picture, which so becomes the second child that show() looks for.
        ui::figure(cell, "Level", {kCellSize.x, 28}, {0, -kCellSize.y / 2 + 16}, 22, ui::kPaper);
        eng::Object& picture = ui::panel(cell, "", {104, 104}, {0, 12}, eng::Color{0, 0, 0, 0});
        // Lets the pointer through to the cell, where DeckCell handles the drag.
        picture.getComponent<eng::Image>()->raycastTarget = false;
        eng::Object& mark = ui::place(marks, kAbilityNames[k], {kCellSize.x, 56}, {x, kMarkY});
        ui::panel(mark, "varity", {44, 44}, {-28, 0}, eng::Color::white(),
                  k < kBasicSlots ? "Glyph/pawn" : "Texture/star")
            .getComponent<eng::Image>()
            ->raycastTarget = false;
        ui::figure(mark, "countAbility", {56, 40}, {30, 0}, 28, ui::kPaper);
    }
    (void)w;
    // Arms the cards present at this moment; a card added to the list later gets no RosterPick
    // from here.
    if (eng::Object* content = toyPanel.findChild(kToyContentPath))
        for (int i = 0; i < content->childCount(); ++i)
            if (eng::Object* card = content->child(i); card && card->getComponent<RosterDrag>())
                card->addComponent<RosterPick>().box = deckBox.ref();
}

void registerDeckEditor(eng::World& world) {
    addLobbyContent(world, kToyPanelTemplate, buildDeckPanel);
}

} // namespace tt
