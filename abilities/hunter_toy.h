#pragma once
// Hunter, the knight with the dog pack: while he has dogs every hit leaves his lives full and costs a
// dog instead; when an enemy unit dealt it, the whole pack first leaps at it and bites it for 0.4 of
// his damage each. The hit that finds the pack empty is the last he shrugs off. He shoots.

#include "abilities/unit_behaviour.h"

namespace tt {

class HunterToy : public SliderToy {
  public:
    eng::ObjectRef hunterDogs; // the pack: its children are the dogs
    int firstLives = 0;

    void react(eng::Object* attacker);
    void Hitted(eng::Object* target) override;
    void move(eng::Object* tile) override;
    void update() override; // carries the pack while he walks, sets it down on arrival
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;
    int dogs() const;

    TT_OPS(HunterToy, UnitBehaviour, TT_OP(react))

  protected:
    void setup() override;

  private:
    void dogsRun(bool on);
    bool ready_ = false;
};

// The pack and the dogs' home slots under a Hunter unit body ("HunterDogs", "DogPosition").
void buildHunterPack(eng::World& w, eng::Object& body, int dogCount = 3);

} // namespace tt
