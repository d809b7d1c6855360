#pragma once
// How the battle looks on the 1080 x 1920 portrait screen: where the panel's parts sit, the captions of
// its buttons and counters, the drawing hints of the unit tokens and castles (side colour, health), the
// marks of the selected deck slot and unit, and the back key that closes the open dialog or panel.

#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

// Places the battle canvas's parts: the opponent and the chat buttons at the top, the selected toy's
// details, the energy bar and the turn buttons above the eight deck slots at the bottom, and gives every
// button, counter and panel its caption.
void layOutBattleScreen(eng::Object& canvas);

// A deck slot's button: a click selects the slot (the button's event), and the press itself also opens
// the slot's info while it is held (onDown) and closes it on release (onUp).
class SlotButton : public eng::Button {
  public:
    SlotButton() = default;
    SlotButton(const SlotButton&) = default;
    eng::Event onDown, onUp;
    void pointerDown(const eng::PointerEvent&) override { onDown.invoke(); }
    void pointerUp(const eng::PointerEvent&) override { onUp.invoke(); }
    void remapRefs(const eng::CloneMap& m) override {
        eng::Button::remapRefs(m);
        onDown.remap(m);
        onUp.remap(m);
    }
};

// The device's back key (Escape) backs out of what is open, the topmost first: the give-up dialog
// (as its cancel button), the opponent-left dialog (as keep playing), then the chat panel.
class BattleBackKey : public eng::Component {
  public:
    eng::ObjectRef canvas;   // where the dialogs are created
    eng::ObjectRef chatBack; // the chat panel
    void update() override;
    // Closes the topmost dialog or panel; false when nothing was open.
    bool backOut();
};

// Keeps the unit tokens in their side's colour with their name and health, and the castles' figures in
// their side's colour; rings the unit whose moves (or, for an enemy, details) are shown and frames the
// selected deck slot. It follows the team roots every frame, so a unit that changes sides changes colour
// with them.
class BattleLooks : public eng::Component {
  public:
    void lateUpdate() override;
    static constexpr eng::Color kRed = eng::Color::rgb8(214, 72, 66), kBlue = eng::Color::rgb8(66, 118, 222);
    // The body of the unit ringed now, or nullptr.
    eng::Object* selectedUnit() const { return selected_.get(); }

  private:
    eng::ObjectRef ring_;
    eng::ObjectRef selected_;
    eng::ObjectRef castlesStyled_[2]; // the castles whose figures are styled (red, blue)
};

// A caption for a chess kind ("Rook"/"룩"), in the World's language.
std::string kindCaption(eng::World& world, int chessKind, bool hasKind = true);

} // namespace tt
