// Davod's shot lands on what the attack aimed at; his destination keeps enemies out of his reach.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/davod_toy.h"
#include "battle/castle_hub.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

TEST(Davod, ACastlePartTargetHitsTheCastleOnceAtTheLanding) {
    UnitStage st;
    eng::Object* body = st.place(Side::Red, "Davod", 4, 9);
    ASSERT_NE(UnitStage::moveOf(body)->getComponent<DavodToy>(), nullptr);
    toy& me = UnitStage::unitOf(body);
    eng::Object* part = st.castlePart(Side::Blue, 4, 7);
    const int before = st.castle(Side::Blue).lives;
    const int calls = st.attackTimes().calls;
    tt::testing::orderAttack(body, part);
    st.run(0.6f);
    EXPECT_EQ(st.castle(Side::Blue).lives, before); // still in flight
    st.run(3.f);
    EXPECT_EQ(st.castle(Side::Blue).lives, before - me.damage);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    // the landing's argument is not what is struck: a stray landing with no attack open does nothing
    UnitStage::moveOf(body)->send("Hitted", eng::ObjectRef(part));
    EXPECT_EQ(st.castle(Side::Blue).lives, before - me.damage);
}

} // namespace
