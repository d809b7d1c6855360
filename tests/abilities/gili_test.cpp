// Gili's tomb: half lives, three turn changes to rise at 70 %, a fallen tomb is his death, once.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/gili_toy.h"
#include "battle/battle_hub.h"
#include "engine/animator.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Follows a unit that answers a lethal hit by standing as a tomb, then either rises or dies for
// good. Hits go directly into the attacked call, and turn changes are imitated by sending termAct
// to the move object. The tests read state shared by the unit, its move object and the hub's
// movePot list. The clock runs just where objects need time to disappear.
struct Gili : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Gili", 4, 10);
        enemy = st.place(Side::Blue, "Vudoz", 4, 5);
        ASSERT_TRUE(body && enemy);
        move = UnitStage::moveOf(body);
        g = move->getComponent<GiliToy>();
        ASSERT_NE(g, nullptr);
        me = &UnitStage::unitOf(body);
        first = me->firstLives;
    }
    size_t inMovePot() {
        size_t n = 0;
        // Counts matching entries instead of stopping at the first, so a double registration would
        // show up as 2.
        for (auto& m : st.hub().movePot)
            n += m.get() == move ? 1 : 0;
        return n;
    }
    UnitStage st;
    eng::Object* body = nullptr;
    eng::Object* enemy = nullptr;
    eng::Object* move = nullptr;
    GiliToy* g = nullptr;
    toy* me = nullptr;
    int first = 0;
};

TEST_F(Gili, ALethalHitRaisesATombThatRisesAfterThreeTurnChanges) {
    ASSERT_GT(first, 10);
    // Both values drop the fraction: with 25 first lives the tomb gets 12 and he rises with 17.
    const int tombLives = first / 2, risen = static_cast<int>(static_cast<float>(first) * 0.7f);
    ASSERT_EQ(g->TbLives, tombLives);
    me->attacked(1000, enemy);
    ASSERT_TRUE(g->Tb);
    // The 1000 damage does not carry over into the tomb, which starts with its full share of
    // lives.
    EXPECT_EQ(me->lives, tombLives);
    EXPECT_TRUE(me->tomb && me->lockAttack && me->termAct && me->react);
    EXPECT_EQ(move->tag(), "redTile"); // still a target
    EXPECT_FALSE(body->findChild("Hips_jnt")->activeSelf());
    me->attacked(5, enemy); // a hit on the tomb: it shakes and keeps counting
    EXPECT_EQ(me->lives, tombLives - 5);
    for (int i = 0; i < 2; ++i)
        move->send("termAct");
    EXPECT_TRUE(g->Tb);
    move->send("termAct");
    EXPECT_FALSE(g->Tb);
    EXPECT_EQ(me->lives, risen);
    EXPECT_EQ(me->firstLives, first);
    EXPECT_FALSE(me->tomb || me->lockAttack || me->termAct || me->react);
    EXPECT_TRUE(body->findChild("Hips_jnt")->activeSelf());
    // killed again: a new tomb with the same lives, counting from 0
    me->attacked(1000, enemy);
    ASSERT_TRUE(g->Tb);
    EXPECT_EQ(me->lives, tombLives);
    // A count left over from the first tomb would make the second one rise too early.
    EXPECT_EQ(g->tombTurn, 0);
}

TEST_F(Gili, AFallenTombIsHisDeathHandledOnce) {
    me->attacked(1000, enemy);
    ASSERT_TRUE(g->Tb);
    eng::ObjectRef tomb = g->Tb;
    // These references turn false once their objects are destroyed, so they can be tested after
    // the run, when the raw pointers may no longer be used.
    eng::ObjectRef bodyRef = body->ref(), moveRef = move->ref();
    ASSERT_EQ(inMovePot(), 1u);
    me->attacked(1000, enemy);
    EXPECT_TRUE(g->dead());
    // He leaves the list during the hit itself, before the clock runs and his objects go.
    EXPECT_EQ(inMovePot(), 0u);
    st.run(0.1f);
    EXPECT_FALSE(bodyRef);
    EXPECT_FALSE(moveRef);
    // Counting the death effects by name shows whether the death was handled twice, since a second
    // pass would leave a second effect.
    int deaths = 0;
    for (eng::Object* o : st.world().roots())
        deaths += o->name() == "redDeath(Clone)" ? 1 : 0;
    EXPECT_EQ(deaths, 1);
    st.run(2.f);
    EXPECT_FALSE(tomb); // the tomb fell and went
}

} // namespace
