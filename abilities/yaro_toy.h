#pragma once
// Yaro, the bishop who poisons: at every turn change each enemy beside him is marked with poison (once
// per unit), then every unit he marked that is still poisoned loses a quarter of his damage. His death
// lifts one stack of poison from each of them.

#include "abilities/unit_behaviour.h"

#include <string>
#include <vector>

namespace tt {

class YaroToy : public SliderToy {
  public:
    std::string poisonattack;
    std::string poisonSound = "Sound/Battle/Poison";
    std::string DebuffSound = "Sound/Battle/Debuff";
    std::vector<eng::ObjectRef> poisoned;

    YaroToy();
    void termAct();
    void death() override;
    // Every target alike (0): the pick among those in range is drawn at random.
    void checkWeight(eng::Object*) override { weightZero(); }
    void placeWeight(eng::Object* goal) override;

    TT_OPS(YaroToy, UnitBehaviour, TT_OP(termAct))

  protected:
    void setup() override;

  private:
    bool deathDone_ = false; // "death" may come twice; the poison is lifted once
};

} // namespace tt
