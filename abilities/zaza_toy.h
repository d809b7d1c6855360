#pragma once
// Zaza, the pawn behind a shield: the first hit on her, lethal or not, costs nothing, breaks her
// shield prop and shows her defence; her first death without that defence used restores her instead.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class ZazaToy : public WalkerToy {
  public:
    eng::ObjectRef shield;       // the shield prop on the body
    std::string shieldTemplate;  // the defence effect template
    eng::ObjectRef shieldEffect; // its hidden instance on the body
    bool defence = false;

    ZazaToy();
    void react(eng::Object* attacker);
    void death() override;
    void placeWeight(eng::Object* goal) override;

    TT_OPS(ZazaToy, UnitBehaviour, TT_OP(react))

  protected:
    void setup() override;

  private:
    void restore();
};

} // namespace tt
