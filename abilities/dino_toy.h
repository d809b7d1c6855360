#pragma once
// Dino, the crouching rook: he enters the board crouched (no moves, no attacks, but he can be hit).
// Any hit stands him up; the second turn change after his last hit crouches him again. Destinations
// near enemy castle parts and houses appeal to him, enemy units beside them less so.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class DinoToy : public SliderToy {
  public:
    std::string KneeDown;
    std::string SitSound = "Sound/Toy/DinoSit";
    int prTurn = 0; // turn changes since he last stood up

    DinoToy();
    void react(eng::Object* attacker);
    void termAct();
    void placeWeight(eng::Object* goal) override;
    bool crouched() const;

    TT_OPS(DinoToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override;

  private:
    void crouch();
};

} // namespace tt
