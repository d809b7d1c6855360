#pragma once
// Justin, the knight with the sword sweep: his blow hits the corner toward his target that a knight
// reaches, three tiles (the target's, the other knight tile of that corner and the diagonal between),
// and the enemy castle once. His walk snaps onto the tile from 0.3 away.

#include "abilities/unit_behaviour.h"

namespace tt {

class JustinToy : public SliderToy {
  public:
    int tx = 0, tz = 0;
    int kx[3] = {1, 1, 2};
    int kz[3] = {2, 1, 1};
    eng::ObjectRef soward; // the sword effect (trigger "Attack")

    void attack() override;
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  protected:
    void setup() override;

  private:
    void aimAt(const eng::Object& target);
    eng::Routine walking();
};

} // namespace tt
