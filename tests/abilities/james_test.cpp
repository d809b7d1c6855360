// James's shields: the count over both sides' turn changes, his own side's change, allies already
// shielded and Adam inside his house.
#include "tests/battle/support/unit_stage.h"

#include "abilities/james_toy.h"
#include "battle/toy.h"
#include "engine/testing.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

bool shielded(eng::Object* body) {
    return body->findChild("shieldBuff(Clone)") != nullptr;
}

// One turn change: the side whose move phase ends, then "termAct" to James.
void change(UnitStage& st, eng::Object* james, const char* ending) {
    st.phase(ending, 1);
    UnitStage::moveOf(james)->send("termAct");
}

TEST(JamesShield, ARedJamesShieldsAtRedsSecondTurnChangeABlueOneAtBluesSecond) {
    {
        UnitStage st;
        eng::Object* james = st.placeAt(Side::Red, "James", 4, 9);
        eng::Object* ally = st.placeAt(Side::Red, "Adam", 4, 10);
        change(st, james, "red"); // 1
        EXPECT_FALSE(shielded(ally));
        change(st, james, "blue"); // 2
        EXPECT_FALSE(shielded(ally));
        change(st, james, "red"); // 3, his side's
        EXPECT_TRUE(shielded(ally));
        EXPECT_EQ(UnitStage::moveOf(james)->getComponent<JamesToy>()->saveTurn, 0);
    }
    {
        UnitStage st;
        eng::Object* james = st.placeAt(Side::Blue, "James", 4, 4);
        eng::Object* ally = st.placeAt(Side::Blue, "Adam", 5, 5);
        change(st, james, "red");  // 1
        change(st, james, "blue"); // 2
        change(st, james, "red");  // 3, not his side's: the count stays
        EXPECT_FALSE(shielded(ally));
        change(st, james, "blue"); // 4
        EXPECT_TRUE(shielded(ally));
    }
}

TEST(JamesShield, TheShieldAbsorbsTheNextHitAndJamesSkipsAnAllyAlreadyShielded) {
    UnitStage st;
    eng::Object* james = st.placeAt(Side::Red, "James", 4, 9);
    eng::Object* a = st.placeAt(Side::Red, "Adam", 3, 9);
    eng::Object* b = st.placeAt(Side::Red, "Adam", 5, 10);
    eng::Object* enemy = st.placeAt(Side::Blue, "Adam", 4, 8);
    eng::Object* far = st.placeAt(Side::Red, "Adam", 7, 9);
    st.world().instantiate("Load/shieldBuff", b)->setActive(true); // b carries one already
    st.world().step();
    const int plays = eng::testkit::audioPlays(st.world(), "Sound/Battle/ShieldUp");
    change(st, james, "red");
    change(st, james, "blue");
    change(st, james, "red");
    EXPECT_TRUE(shielded(a));
    int shields = 0;
    for (int i = 0; i < b->childCount(); ++i)
        shields += b->child(i)->name() == "shieldBuff(Clone)";
    EXPECT_EQ(shields, 1);
    EXPECT_FALSE(shielded(enemy));
    EXPECT_FALSE(shielded(far));
    EXPECT_FALSE(shielded(james));
    EXPECT_EQ(eng::testkit::audioPlays(st.world(), "Sound/Battle/ShieldUp") - plays, 1);

    toy& ally = UnitStage::unitOf(a);
    const int before = ally.lives;
    st.world().step(); // the marker parks the lives
    EXPECT_EQ(ally.lives, 100000);
    ally.attacked(before * 5, enemy); // lethal without the shield
    st.world().step();
    EXPECT_EQ(ally.lives, before);
    EXPECT_FALSE(ally.dying());
}

TEST(JamesShield, AdamInsideHisHouseGetsNoShield) {
    UnitStage st;
    eng::Object* james = st.placeAt(Side::Red, "James", 4, 9);
    eng::Object* adam = st.placeAt(Side::Red, "Adam", 4, 10);
    UnitStage::moveOf(adam)->send("termAct"); // the house rises in front of him
    change(st, james, "red");
    change(st, james, "blue");
    change(st, james, "red");
    EXPECT_FALSE(shielded(adam));
}

} // namespace
