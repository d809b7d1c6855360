#pragma once
// Small helpers of the ability tests on the unit board: the hub's target order sent to a unit, and a
// whole attack phase of one side run through the hub.
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/toy.h"

namespace tt::testing {

// "nullTarget", "saveTarget"(target), "attack", as the hub sends them.
inline void orderAttack(eng::Object* body, eng::Object* target) {
    eng::Object* move = UnitStage::moveOf(body);
    UnitStage::unitOf(body).attackFinish = false;
    move->send("nullTarget");
    move->send("saveTarget", eng::ObjectRef(target));
    move->send("attack");
}

// Ends side s's move phase of `turn` and lets its attack phase run for `seconds`.
inline void attackPhase(UnitStage& st, const std::string& side, int turn, float seconds) {
    st.phase(side, turn);
    st.hub().ChangeTurn();
    st.run(seconds);
}

} // namespace tt::testing
