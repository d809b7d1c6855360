#pragma once
// Adam, the pawn who builds a house: at the first turn change after he is placed, whoever's turn it
// ends, a house of his side with one and a half times his full lives rises on his tile and stands in
// front of him there. It stays when Adam walks away or dies.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class AdamToy : public WalkerToy {
  public:
    std::string adamHouse = "Load/AdamHouse"; // the house template
    eng::ObjectRef adHouse;                   // the house built
    int prTurn = 0;                           // turn changes seen

    void termAct();
    void placeWeight(eng::Object* goal) override;

    TT_OPS(AdamToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;
};

// Registers the house template "Load/AdamHouse": the root with the figure (trigger "Hit", bool
// "Die") and the child "live" carrying the HouseHub and its health bar.
void registerAdamHouse(eng::World& w);

} // namespace tt
