#pragma once
// James, the rook who shields: every turn change counts; once three have passed, the next change
// that ends his own side's move phase puts a one-hit shield on each ally beside him that has none.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class JamesToy : public SliderToy {
  public:
    eng::ObjectRef myPot;                     // own team root
    std::string defenceS = "Load/shieldBuff"; // the shield marker template
    std::string defenceR;                     // the effect around James when he shields
    eng::ObjectRef defeS;                     // the shield made last
    int saveTurn = 0;
    std::string ShieldSound = "Sound/Battle/ShieldUp";

    JamesToy();
    void termAct();
    // Every target alike (0): the pick among those in range is drawn at random.
    void checkWeight(eng::Object*) override { weightZero(); }
    void placeWeight(eng::Object* goal) override;

    TT_OPS(JamesToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;
};

} // namespace tt
