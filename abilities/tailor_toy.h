#pragma once
// Tailor, the bishop who heals at every turn change: the most wounded unit of his side within two
// tiles (himself included) gets a heal shot that heals it by his damage where it lands. The heal shot
// is no attack; in the attack phase he strikes in melee.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class TailorToy : public SliderToy {
  public:
    eng::ObjectRef myPot;
    std::string healS;
    int healCount = 0; // above 7 the move score does nothing (a template value)
    eng::ObjectRef healTarget;
    int healRange = 0;

    TailorToy();
    void termAct();
    void animAttack() override;
    void Hitted(eng::Object* target) override;
    // Every target alike (0): the pick among those in range is drawn at random.
    void checkWeight(eng::Object*) override { weightZero(); }
    void placeWeight(eng::Object* goal) override;

    TT_OPS(TailorToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;

  private:
    // The most wounded own unit in the 5 x 5 square around (x, z): its body and missing lives.
    eng::Object* mostWounded(int x, int z, int& missing) const;
};

} // namespace tt
