#pragma once
// Grace, the queen whose volley covers a row: at her hit frame one shot flies to every enemy unit,
// castle part and house on her target's row, from one launcher per board column; her attack ends at
// once and each landing deals her damage.

#include "abilities/unit_behaviour.h"

#include <vector>

namespace tt {

class GraceToy : public SliderToy {
  public:
    std::vector<eng::ObjectRef> shooterPot; // one launcher per column

    void attack() override;
    void animAttack() override;
    void Hitted(eng::Object* target) override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  protected:
    void setup() override;

  private:
    int row_ = 0; // the target's row, taken when the attack starts
};

} // namespace tt
