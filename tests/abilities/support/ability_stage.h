#pragma once
// Small helpers of the ability tests on the unit board: the hub's target order sent to a unit, a
// whole attack phase of one side run through the hub, and a side's turn start as the hub makes it.
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// The other side's move phase ends and side s's turn starts, through the hub's own turn start (the
// attacks between them held off, as a stage holds them): the turn count rises, the units' and the
// board's turn-start hooks run.
inline void turnStart(UnitStage& st, Side s) {
    BattleHub& hub = st.hub();
    st.phase(std::string(sideWord(otherSide(s))), std::max(1, hub.state().turn));
    hub.ChangeTurn();
    st.world().step(); // the move phase's end takes effect at the next tick
    hub.holdBattle();
    hub.resumeTurn(s);
    ASSERT_EQ(hub.state().cycle.word(), sideWord(s));
}

} // namespace tt::testing
