// Zeki, the scripted piece: slides without a range display, strikes at a castle without damage, and
// stays out of the attack order.
#include "tests/battle/support/unit_stage.h"

#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

TEST(Zeki, SlidesWithoutARangeDisplayAndStrikesWithoutDamage) {
    UnitStage st;
    eng::Object* zeki = st.placeAt(Side::Red, "Zeki", 4, 10);
    ASSERT_NE(zeki, nullptr);
    eng::Object* m = UnitStage::moveOf(zeki);
    auto& probe = st.probe(zeki);
    toy& me = UnitStage::unitOf(zeki);
    EXPECT_EQ(m->tag(), "redTile");
    m->send("move", eng::ObjectRef(st.tile(4, 12)));
    EXPECT_TRUE(
        st.world().runUntil([&] { return zeki->transform().position() == m->transform().position(); }, 3.f));
    st.run(0.5f);
    EXPECT_EQ(probe.ranges, 0);

    CastleHub& castle = st.castle(Side::Blue);
    const int lives = castle.lives;
    eng::Object* c = st.world().find("BlueCastle");
    m->send("castleAttack", eng::ObjectRef(c));
    EXPECT_EQ(me.enemyName, "Castle");
    st.run(2.f);
    EXPECT_EQ(castle.lives, lives);

    me.attackFinish = false;
    const int calls = st.attackTimes().calls;
    m->send("attack");
    EXPECT_FALSE(me.attackFinish);
    EXPECT_EQ(st.attackTimes().calls, calls);
    EXPECT_TRUE(me.lockAttack); // the attack order passes him over
}

} // namespace
