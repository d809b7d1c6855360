#pragma once
// Waldo, the king who recruits: at every turn change each enemy pawn beside him changes sides, with
// the full lives of its level. The pawns are noted while the hub sends the turn change and change
// sides at the next frame, after the hub's pass over the teams, so no unit is visited twice or
// skipped; a pawn that joins the side that has just moved still takes part in its attack phase.

#include "abilities/unit_behaviour.h"

#include <string>
#include <vector>

namespace tt {

class WaldoToy : public WalkerToy {
  public:
    eng::ObjectRef myPot; // own team root
    std::string aura;
    std::string waldoEf;
    eng::ObjectRef mtTarget; // the body of the last pawn converted
    std::string TeamSound = "Sound/Toy/WaldoTeam";

    WaldoToy();
    void termAct();
    void placeWeight(eng::Object* goal) override;

    TT_OPS(WaldoToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;

  private:
    eng::Routine convertLater();
    void convert(eng::Object& pawnMove);
    std::vector<eng::ObjectRef> pending_;
    bool scheduled_ = false;
};

} // namespace tt
