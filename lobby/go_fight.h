// The battle panel's fight button ("Scaler" / "Main" / "Sub3" / "Scaler" / "GoFight"). For now it starts
// the road the game sets (lobby_scene.h, LobbyContent::fight) with the lobby's deck; the deck checks and
// the matching overlay take its place once the deck editor exists.
#pragma once

#include "engine/world.h"

namespace tt {

class GoFight : public eng::Component {
  public:
    GoFight() = default;
    GoFight(const GoFight&) = default;
    eng::ObjectRef MiddleSide; // the middle side, handed over by the lobby boot

    void goFight();
    TT_OPS(GoFight, eng::Component, TT_OP(goFight))
};

} // namespace tt
