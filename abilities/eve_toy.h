#pragma once
// Eve, the pawn who roots: her hit on an enemy unit also lays a walk nerf on it (each of its moves
// costs 6 more energy, stacking), shown by a root effect at its tile. She goes for the enemy whose
// moves already cost most; a castle part is worth 1, a house nothing.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class EveToy : public WalkerToy {
  public:
    std::string eveRoot; // the root effect template
    std::string EveRootSound = "Sound/Toy/EveRoot";
    static constexpr int kWalkNerf = 6;

    EveToy();
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
};

} // namespace tt
