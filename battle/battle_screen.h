#pragma once
// How the battle looks on the 1080 x 1920 portrait screen: where the panel's parts sit, and the drawing
// hints of the unit tokens and castles (side colour, name, piece kind, health).

#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class Object;
}

namespace tt {

// Places the battle canvas's parts: the opponent and the timer at the top, the energy bar, the selected
// unit and the turn buttons above the eight deck slots at the bottom, the chat buttons on the right.
void layOutBattleScreen(eng::Object& canvas);

// Keeps the unit tokens in their side's colour with their name, piece kind and health, and the castles'
// figures in their side's colour. It follows the team roots every frame, so a unit that changes sides
// changes colour with them.
class BattleLooks : public eng::Component {
  public:
    void lateUpdate() override;
    static constexpr eng::Color kRed = eng::Color::rgb8(214, 72, 66), kBlue = eng::Color::rgb8(66, 118, 222);
};

} // namespace tt
