#pragma once
// Rex, the king who heals: at the fourth turn change after he is placed, and at every third after
// that, each ally beside him is healed by 0.4 of his damage.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class RexToy : public WalkerToy {
  public:
    eng::ObjectRef myPot;
    std::string healRound, healBallS;
    eng::ObjectRef healS;
    int saveTurn = 0;

    RexToy();
    void termAct();
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;
    bool healDue() const { return saveTurn == 3; }

    TT_OPS(RexToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;
};

} // namespace tt
