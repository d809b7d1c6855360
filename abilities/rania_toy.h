#pragma once
// Rania, the pawn who shoots again: after each landed shot she looks for a new target and fires, up
// to three shots in one attack phase. An attack lock or her death ends the chain.

#include "abilities/unit_behaviour.h"

namespace tt {

class RaniaToy : public WalkerToy {
  public:
    int shootCount = 0; // extra shots since the last turn change

    void termAct();
    void Hitted(eng::Object* target) override;
    void placeWeight(eng::Object* goal) override;

    TT_OPS(RaniaToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;
};

} // namespace tt
