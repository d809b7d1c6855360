#pragma once
// Gili, the pawn with a second life: the first lethal hit leaves a tomb with half his first lives on
// his tile (it cannot attack or be moved, but it can be hit). Three turn changes later he rises with
// 70 % of his first lives; a tomb destroyed first is his death for good, handled once.

#include "abilities/unit_behaviour.h"

#include <string>
#include <string_view>

namespace tt {

class GiliToy : public WalkerToy {
  public:
    std::string Tomb;
    eng::ObjectRef Tb; // the standing tomb
    int TbLives = 0;
    int firstLives = 0;
    int tombTurn = 0;
    static constexpr int kTombTurns = 3;
    static constexpr float kRiseShare = 0.7f;

    GiliToy();
    void death() override;
    void react(eng::Object* attacker);
    void termAct();
    bool dead() const { return dead_; }

    TT_OPS(GiliToy, UnitBehaviour, TT_OP(react), TT_OP(termAct))

  protected:
    void setup() override;

  private:
    void showModel(bool on);
    void retag();
    void puff(std::string_view path) const;
    bool dead_ = false;
};

} // namespace tt
