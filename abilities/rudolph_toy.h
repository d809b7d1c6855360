#pragma once
// Rudolph, the bishop who leaps: he moves and attacks in ballistic leaps; an attack leap lands on the
// target with a stomp over the 3 x 3 block around it (the enemy castle once), then he leaps back. His
// first death leaves a tomb, as Jerome's.

#include "abilities/leaper.h"
#include "abilities/tomb_riser.h"

namespace tt {

class RudolphToy : public TombRiser<Leaper> {
  public:
    std::string pawEffect;

    RudolphToy();
    void attack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

    TT_OPS(RudolphToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override;
    bool landed(eng::ObjectRef target) override;

  private:
    int tx_ = 0, tz_ = 0; // the target's tile, taken when the attack starts
};

} // namespace tt
