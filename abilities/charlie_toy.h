#pragma once
// Charlie, the pawn who strikes back: a hit from an enemy unit on one of the eight tiles around him
// starts a counter-attack at half his base damage, once in a row against the same attacker between
// two turn changes. A counter-attack never ends an attack of the attack phase.

#include "abilities/unit_behaviour.h"

namespace tt {

class CharlieToy : public WalkerToy {
  public:
    int realDamage = 0;
    eng::ObjectRef oldTarget;
    bool reactAttack = false;

    void react(eng::Object* attacker);
    void termAct();
    void attack() override;
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;
    bool countering() const { return counterOpen_; }

    TT_OPS(CharlieToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override;

  private:
    // A counter-attack waiting for its hit frame. Kept apart from the attack phase's own attack, so a
    // counter made earlier in the phase neither halves nor keeps open Charlie's own attack.
    bool counterOpen_ = false;
};

} // namespace tt
