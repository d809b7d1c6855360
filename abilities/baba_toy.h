#pragma once
// Baba, the rook who cages: an enemy unit that hits him from one of the eight tiles around him, alone
// on its tile, is locked (no move, no attack) in a cage for as long as Baba lives and stays beside it.
// He holds one cage at a time; the captive's death or Baba's own opens it.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class BabaToy : public SliderToy {
  public:
    std::string BabaCage;      // the cage template (bool "Die" removes it)
    eng::ObjectRef cage;       // the cage standing, or empty
    eng::ObjectRef cageTarget; // the captive's body, or empty
    std::string SpawnSound = "Sound/Battle/CageSpawn";
    std::string CollapseSound = "Sound/Battle/CageCollapse";
    std::string KeySound = "Sound/Battle/CageKey";

    BabaToy();
    void react(eng::Object* attacker);
    void death() override;
    // Every target alike (0): the pick among those in range is drawn at random.
    void checkWeight(eng::Object*) override { weightZero(); }
    void placeWeight(eng::Object* goal) override;
    void update() override; // the cage watch

    TT_OPS(BabaToy, UnitBehaviour, TT_OP(react))

  protected:
    void setup() override;

  private:
    void openCage(bool unlock);
};

} // namespace tt
