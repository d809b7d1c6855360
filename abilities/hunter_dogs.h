#pragma once
// One dog of Hunter's pack. Sent at an enemy, it leaps at it in an arc, bites it on landing and leaps
// back to its home slot; a dog marked `deathd` dies once it is home. `deathStart` plays its death and
// removes it, leaving a soul effect.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace tt {

class hunterDogs : public eng::Component {
  public:
    int damage = 0;
    bool deathd = false;
    eng::ObjectRef myPosition; // home slot
    float max_height = 1.2f;   // the top of the leap above the board

    void attack(eng::Object* enemy);
    void deathStart();
    bool leaping() const { return leap_.running(); }
    int bites() const { return bites_; } // bites dealt so far

    hunterDogs() = default;
    hunterDogs(const hunterDogs& o)
        : eng::Component(o), damage(o.damage), deathd(o.deathd), myPosition(o.myPosition),
          max_height(o.max_height) {}

    TT_OPS(hunterDogs, eng::Component, TT_OP(attack), TT_OP(deathStart))

  private:
    eng::Routine leap(eng::ObjectRef enemy, eng::Vec3 at);
    eng::Routine dying();
    eng::Routine leap_;
    int bites_ = 0;
    bool dying_ = false;
};

} // namespace tt
