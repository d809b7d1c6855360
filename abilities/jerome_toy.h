#pragma once
// Jerome, the ranged pawn who rises again: his first death leaves a tomb with half his first lives on
// his tile; if it stands until the third turn change after, he stands again with 0.7 of his lives.

#include "abilities/tomb_riser.h"

namespace tt {

class JeromeToy : public TombRiser<WalkerToy> {
  public:
    void placeWeight(eng::Object* goal) override;

    TT_OPS(JeromeToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override { setupTomb("Jerome"); }
};

} // namespace tt
