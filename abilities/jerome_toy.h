#pragma once
// Jerome, the pawn who rises again: his first death leaves a tomb with half his first lives on his
// tile; if the tomb stands until the third turn change after, Jerome stands again with 0.7 of his
// lives. A tomb brought down removes him for good.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class JeromeToy : public WalkerToy {
  public:
    std::string Tomb;
    eng::ObjectRef Tb; // the standing tomb
    int TbLives = 0;
    int firstLives = 0;
    int tombTurn = 0;

    JeromeToy();
    void react(eng::Object* attacker);
    void termAct();
    void death() override;
    void placeWeight(eng::Object* goal) override;
    bool gone() const { return gone_; }

    TT_OPS(JeromeToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override;

  private:
    void showModel(bool on);
    void retag();
    bool gone_ = false; // the tomb fell: the last "death" steps ran (a second "death" does nothing)
};

} // namespace tt
