#pragma once
// Rudolph, the bishop who leaps: he moves and attacks in ballistic leaps; an attack leap lands on the
// target with a stomp over the 3 x 3 block around it (the enemy castle once), then he leaps back. His
// first death leaves a tomb, as Jerome's.

#include "abilities/tomb_riser.h"
#include "battle/ballistic.h"

namespace tt {

class RudolphToy : public TombRiser<SliderToy> {
  public:
    std::string pawEffect;
    float max_height = 2.5f;
    std::string JumpSound = "Sound/Battle/Jump";
    std::string LandingSound = "Sound/Battle/Landing";

    RudolphToy();
    void attack() override;
    void animAttack() override {} // the stomp comes at the landing
    void Hitted(eng::Object*) override {}
    void move(eng::Object* tile) override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;
    bool leaping() const { return leap_.running(); }

    TT_OPS(RudolphToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override;

  private:
    eng::Routine moving(eng::Vec3 to);
    eng::Routine attacking(eng::Vec3 to);
    bool fly(const BallisticArc& arc, float& t, float factor);
    void rest();
    eng::Routine leap_;
    int tx_ = 0, tz_ = 0; // the target's tile, taken when the attack starts
};

} // namespace tt
