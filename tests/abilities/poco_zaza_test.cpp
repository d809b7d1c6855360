// Poco's death heal and buff for the other Pocos of his side, once; Zaza's free first hit and restore.
#include "tests/battle/support/unit_stage.h"

#include "abilities/zaza_toy.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Checks abilities that answer a blow or a death, by calling attacked() directly instead of
// playing out an attack. Most effects are there when the call returns, so the checks follow at
// once; only the removal of a body needs the world to run. The Poco test sets bystanders of
// another kind and of the other side next to the ones that should gain. The Zaza tests cover her
// two ways of surviving: the shield that takes the first hit and the restore when the shield is
// gone.
TEST(PocoDeath, TheOtherLivingPocosAreHealedAndBuffedOnceEvenIfDeathComesTwice) {
    UnitStage st;
    eng::Object* a = st.placeAt(Side::Red, "Poco", 1, 10);
    eng::Object* b = st.placeAt(Side::Red, "Poco", 2, 10);
    eng::Object* dying = st.placeAt(Side::Red, "Poco", 3, 10);
    eng::Object* adam = st.placeAt(Side::Red, "Adam", 4, 10);
    eng::Object* enemy = st.placeAt(Side::Blue, "Poco", 5, 10);
    EXPECT_EQ(UnitStage::moveOf(a)->child(1)->name(), "poco");
    toy& ta = UnitStage::unitOf(a);
    toy& tb = UnitStage::unitOf(b);
    ta.firstLives = tb.firstLives = 300;
    ta.lives = 40;
    tb.lives = 300;
    const int da = ta.damage, db = tb.damage;
    // Both are left at 9 lives, so a heal that reached the wrong kind or the wrong side would
    // show.
    UnitStage::unitOf(adam).lives = 9;
    UnitStage::unitOf(enemy).lives = 9;
    toy& d = UnitStage::unitOf(dying);
    d.damage = 55;
    d.attacked(d.lives, nullptr);
    UnitStage::moveOf(dying)->send("death"); // the body's removal sends it again
    EXPECT_EQ(ta.lives, 300);
    // He was already full: the heal stops at firstLives, while the other Poco rises from 40 to
    // 300.
    EXPECT_EQ(tb.lives, 300);
    // 33 is three fifths of the dying Poco's 55. A second buff from the repeated death message
    // would make it 66.
    EXPECT_EQ(ta.damage, da + 33);
    EXPECT_EQ(tb.damage, db + 33);
    EXPECT_EQ(UnitStage::unitOf(adam).lives, 9);
    EXPECT_EQ(UnitStage::unitOf(enemy).lives, 9);
    EXPECT_EQ(a->getComponent<ToyEffect>()->myStatue, "atbf");
}

TEST(ZazaShield, TheFirstHitEvenLethalCostsNothingTheNextGoesThrough) {
    for (bool lethal : {false, true}) {
        UnitStage st;
        eng::Object* zaza = st.placeAt(Side::Red, "Zaza", 4, 8);
        toy& me = UnitStage::unitOf(zaza);
        auto* z = UnitStage::moveOf(zaza)->getComponent<ZazaToy>();
        ASSERT_TRUE(me.shield);
        const int full = me.firstLives;
        // Three times her full lives would kill her outright, yet it must cost as little as the
        // 30.
        me.attacked(lethal ? full * 3 : 30, nullptr);
        EXPECT_EQ(me.lives, full);
        EXPECT_FALSE(me.dying());
        EXPECT_TRUE(z->defence);
        EXPECT_TRUE(z->shieldEffect->activeSelf());
        EXPECT_EQ(UnitStage::moveOf(zaza)->tag(), "redTile");
        me.attacked(30, nullptr);
        EXPECT_EQ(me.lives, full - 30);
    }
}

TEST(ZazaShield, HerFirstDeathWithoutTheDefenceUsedRestoresHerOnTheBoard) {
    UnitStage st;
    eng::Object* zaza = st.placeAt(Side::Blue, "Zaza", 4, 4);
    toy& me = UnitStage::unitOf(zaza);
    me.shield = false; // say the shield went some other way
    me.attacked(me.lives + 5, nullptr);
    EXPECT_EQ(me.lives, me.firstLives);
    EXPECT_EQ(UnitStage::moveOf(zaza)->tag(), "blueTile");
    st.run(3.f);
    EXPECT_TRUE(zaza->activeInHierarchy()); // still on the board
    // The reference turns false once the body is destroyed, whereas the plain pointer could no
    // longer be used.
    eng::ObjectRef body(zaza);
    me.attacked(me.lives, nullptr); // the second death is final
    st.run(4.f);
    EXPECT_FALSE(body);
}

} // namespace
