// The battle panel's fight button ("Scaler" / "Main" / "Sub3" / "Scaler" / "GoFight"). It refuses a deck
// with an empty slot or a locked race with a warning, and a deck the other phone would drop; otherwise it
// asks the overlay switcher for the matching screen, which searches a room (or, when none can be had in
// time, brings the computer opponent) with the lobby's deck.
//
// While the fight panel is shown it keeps the lobby's middle side "middleSide" (the race picker on its
// child "BATTLE"): hiding the panel destroys it, showing the panel again after the lobby's boot makes a
// new one whose picker is set up from the stored race.
#pragma once

#include "engine/world.h"

namespace tt {

// The middle side's place in the lobby's world.
inline constexpr eng::Vec3 kMiddleSidePosition{-500, 24, 600};

// Makes the middle side "middleSide" from its template at its place; nullptr without the template.
eng::Object* makeMiddleSide(eng::World& world);

class GoFight : public eng::Component {
  public:
    GoFight() = default;
    GoFight(const GoFight&) = default;
    eng::ObjectRef MiddleSide; // the middle side, handed over by the lobby boot or made here
    eng::ObjectRef warning;    // the last warning frame it opened

    void enabled() override;
    void disabled() override;
    void goFight();
    TT_OPS(GoFight, eng::Component, TT_OP(goFight))

  private:
    void warn(const char* board);
};

} // namespace tt
