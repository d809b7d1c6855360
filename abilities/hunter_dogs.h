#pragma once
// One dog of Hunter's pack. Sent at an enemy, it leaps at it in an arc, bites it on landing and leaps
// back to its home slot; sent again while in the air, it takes the new order as its next leap once it
// is home. A dog marked `deathd` dies once it is home with no order left. `deathStart` plays its death and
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
    // Grounds the dog, turns it to `enemy` and barks: where the leap goes.
    eng::Vec3 aimAt(eng::Object& enemy);
    eng::Routine leap(eng::ObjectRef enemy, eng::Vec3 at);
    eng::Routine dying();
    eng::Routine leap_;
    eng::ObjectRef next_; // the enemy of an order that came while the dog flew
    int bites_ = 0;
    bool dying_ = false;
};

} // namespace tt
