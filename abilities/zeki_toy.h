#pragma once
// Zeki, the scripted piece: no stats of his own and no chess component. He slides where he is sent
// (the slider's glide, without a range display on arrival),
// shows a strike at a castle on "castleAttack" without dealing damage, and never takes part in an
// attack phase.

#include "abilities/unit_behaviour.h"

namespace tt {

class ZekiToy : public SliderToy {
  public:
    void attack() override;
    void animAttack() override {}
    void checkWeight(eng::Object*) override {}
    void placeWeight(eng::Object*) override {}
    void castleAttack(eng::Object* castle);

    TT_OPS(ZekiToy, UnitBehaviour, TT_OP(castleAttack))

  protected:
    void setup() override;
};

} // namespace tt
