// The battle panel's fight button ("Scaler" / "Main" / "Sub3" / "Scaler" / "GoFight"). It refuses a deck
// with an empty slot or a locked race with a warning, and a deck the other phone would drop; otherwise it
// asks the overlay switcher for the matching screen, which searches a room (or, when none can be had in
// time, brings the computer opponent) with the lobby's deck.
#pragma once

#include "engine/world.h"

namespace tt {

class GoFight : public eng::Component {
  public:
    GoFight() = default;
    GoFight(const GoFight&) = default;
    eng::ObjectRef MiddleSide; // the middle side, handed over by the lobby boot or made here
    eng::ObjectRef warning;    // the last warning frame it opened

    void goFight();
    TT_OPS(GoFight, eng::Component, TT_OP(goFight))

  private:
    void warn(const char* board);
};

} // namespace tt
