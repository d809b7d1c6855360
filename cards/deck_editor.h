// The deck panel "ToyBox" of the toy panel and its drag and drop.
//
// "ToyBox" holds "Slot" with the eight deck cells "firstSlot" ... "eighthSlot" (each with its picture
// as the second child, named after the toy it shows) and "Ability" with the marks "FirstAbility" ...
// "EighthAbility" (the grade icon "varity" and the units "countAbility"). MemoryToy on "ToyBox" shows
// the deck from the lobby service ("FirstPanel", at the lobby's start) and carries the one drag that
// can be under way: a roster card held still for a moment and then dragged (a quick drag scrolls the
// list), or a deck picture dragged at once. Released over a deck cell, the drag is judged by the deck
// rules (lobby/deck_rules.h) and saved; a refusal shows its warning and changes nothing.
//
// A lobby whose record holds no deck at all (a new phone, a reinstall) gets the deck the server keeps
// in "userWindow" back, or the starter deck when that cannot be read; each slot's grade tag always comes
// from the toy's chart.
#pragma once

#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/deck_rules.h"
#include "lobby/hand_offs.h"

namespace tt {

inline constexpr const char* kDeckBoxName = "ToyBox";
// How long a roster card is held before a drag picks it up instead of scrolling the list. Long enough
// that a flick never picks a toy, short enough not to feel like a wait.
inline constexpr float kPickUpHold = 0.3f;

class MemoryToy : public eng::Component {
  public:
    MemoryToy() = default;
    MemoryToy(const MemoryToy&) = default;
    eng::ObjectRef warning; // the last warning frame it opened

    void FirstPanel();
    void enabled() override;
    // Draws the deck the lobby's record holds now (after they were changed from outside the panel).
    void redraw();
    // A rental that ran out: the toy leaves the special slot (5 to 8) it is drawn in, saved and on screen,
    // with the "times up" board; false when no such slot shows it.
    bool checkTimerToy(const std::string& toy);
    TT_OPS(MemoryToy, eng::Component, TT_OP_FOR(handoff::kFirstPanel, FirstPanel), TT_OP(checkTimerToy))

    // The drag under way (from slot `fromSlot`, -1 for the roster).
    void beginDrag(int fromSlot, const DeckSlot& toy, eng::Vec2 screen);
    void moveDrag(eng::Vec2 screen);
    void dropOn(int slot);
    void endDrag();
    bool dragging() const { return dragging_; }
    const Deck& shown() const { return shown_; }

  private:
    void show(const Deck& deck);
    void settle(Deck deck, const DeckChange& change);
    void warn(const char* board);
    bool restoreMissingDeck();

    bool started_ = false; // FirstPanel has run
    bool dragging_ = false;
    int fromSlot_ = -1;
    DeckSlot toy_;
    eng::ObjectRef icon_;
    Deck shown_{};
};

// A deck cell: drags its picture, takes drops.
class DeckCell : public eng::PointerHandler {
  public:
    DeckCell() = default;
    DeckCell(const DeckCell&) = default;
    int slot = 0;
    bool handlesDrag() const override;
    bool handlesDrop() const override { return true; }
    void beginDrag(const eng::PointerEvent& e) override;
    void drag(const eng::PointerEvent& e) override;
    void drop(const eng::PointerEvent& e) override;
    void endDrag(const eng::PointerEvent& e) override;

  private:
    MemoryToy* box() const;
};

// On a roster card: a drag after a hold carries the toy to the deck; a quick one scrolls the list.
class RosterPick : public eng::PointerHandler {
  public:
    RosterPick() = default;
    RosterPick(const RosterPick&) = default;
    eng::ObjectRef box; // "ToyBox"
    bool handlesDrag() const override { return true; }
    void update() override;
    void beginDrag(const eng::PointerEvent& e) override;
    void drag(const eng::PointerEvent& e) override;
    void endDrag(const eng::PointerEvent& e) override;

  private:
    eng::PointerHandler* scroller() const;
    float pressedAt_ = 0;
    bool picked_ = false;
};

// Builds the deck panel on the toy panel (finding or making "ToyBox") and arms the roster's cards.
void buildDeckPanel(eng::World& world, eng::Object& toyPanel);
// Adds the deck panel to the lobby's toy panel template.
void registerDeckEditor(eng::World& world);

} // namespace tt
