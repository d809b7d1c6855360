#pragma once
// Orders for the ability tests, as the battle hub's target relay gives them.
#include "tests/battle/support/unit_stage.h"

namespace tt::testing {

// "nullTarget", "saveTarget"(target) and "attack" to the unit, in the relay's order.
inline void order(eng::Object* unit, eng::Object* target) {
    eng::Object* m = UnitStage::moveOf(unit);
    m->send("nullTarget");
    m->send("saveTarget", eng::ObjectRef(target));
    m->send("attack");
}

} // namespace tt::testing
