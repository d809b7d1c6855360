#pragma once
// Walter, the pawn who strikes again: after each hit he looks for a new target in the same attack
// phase, three strikes at most; a turn change starts the count afresh. The new search runs only on
// the client that drives the attack phase, and its choice reaches every client as one relayed order,
// so both boards see the same follow-up. His destination score counts the hits the enemies around a
// tile would take.

#include "abilities/unit_behaviour.h"

namespace tt {

class WalterToy : public WalkerToy {
  public:
    int attackCount = 0; // follow-ups started in this attack phase, 0..2

    void termAct();
    void animAttack() override;
    void placeWeight(eng::Object* goal) override;

    TT_OPS(WalterToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;
};

} // namespace tt
