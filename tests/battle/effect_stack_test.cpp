// Status effect arithmetic: stacks, base values, kind changes, and each stack giving back exactly
// what it added.
#include "rules/status_stack.h"

#include <gtest/gtest.h>

using namespace tt;

namespace {

// The live stats sit beside the stack, and both helpers hand them over by reference, so affected
// and disAffected change them in place. The stack keeps its own damage and moveEnergy, which are
// the recorded base and not the current values.
struct Unit {
    explicit Unit(int d = 30, int me = 3) : damage(d), moveEnergy(me) {}
    int damage;
    int moveEnergy;
    StatusStack fx;
    StatusLooks on(const char* s, int v = 0) { return fx.affected(s, v, damage, moveEnergy); }
    StatusLooks off(const char* s, int v = 0) { return fx.disAffected(s, v, damage, moveEnergy); }
};

// 17 and 4 differ from the defaults 30 and 3, so a base that was not taken from this unit would
// show.
TEST(StatusStack, FirstApplicationRecordsBaseValues) {
    Unit u(17, 4);
    u.on("pos");
    EXPECT_EQ(u.fx.damage, 17);
    EXPECT_EQ(u.fx.moveEnergy, 4);
    EXPECT_EQ(u.fx.myStatue, "pos");
}

TEST(StatusStack, AttackBuffStacksAndUnstacksWithLooks) {
    Unit u;
    StatusLooks first = u.on("atbf", 10);
    EXPECT_EQ(first.showHead, 0);
    EXPECT_EQ(first.tint, 0);
    // The look depends on the stack count: the first stack gives head 0, the second gives head 3
    // with a burst of 2, while damage goes 30, 40, 50.
    StatusLooks second = u.on("atbf", 10);
    EXPECT_EQ(u.damage, 50);
    EXPECT_EQ(u.fx.attackBuff, 2);
    EXPECT_EQ(second.showHead, 3);
    EXPECT_EQ(second.burst, 2);

    StatusLooks less = u.off("atbf", 10);
    EXPECT_EQ(u.damage, 40);
    EXPECT_TRUE(less.updateBurst);
    EXPECT_EQ(less.burst, 1);
    // Taking off the last stack clears the tint and effects but leaves the word "atbf" in
    // myStatue, so the word alone does not mean that a stack is active.
    StatusLooks gone = u.off("atbf", 10);
    EXPECT_EQ(u.damage, 30);
    EXPECT_EQ(u.fx.attackBuff, 0);
    EXPECT_EQ(gone.tint, StatusLooks::kCleared);
    EXPECT_TRUE(gone.clearEffects);
    EXPECT_EQ(u.fx.myStatue, "atbf");
}

// Each stack doubles the current damage, 7 to 14 to 28, and gives back only its own share: 14 for
// the second, then 7 for the first.
TEST(StatusStack, AuraDoublesAndGivesBack) {
    Unit u(7, 3);
    u.on("bianca");
    u.on("bianca");
    EXPECT_EQ(u.damage, 28);
    u.off("bianca");
    EXPECT_EQ(u.damage, 14);
    u.off("bianca");
    EXPECT_EQ(u.damage, 7);
}

TEST(StatusStack, AuraEndingAfterABuffLeavesTheBuff) {
    // 30 doubled by the aura to 60, +12 from a buff: when the aura ends it takes back its own 30.
    Unit u;
    u.on("bianca");
    u.on("atbf", 12);
    EXPECT_EQ(u.damage, 72);
    // Halving 72 would leave 36. Subtracting the 30 that the aura added leaves 42, which is the
    // base of 30 plus the buff's 12.
    u.off("bianca");
    EXPECT_EQ(u.damage, 42);
    EXPECT_EQ(u.fx.attackBuff, 1);
    u.off("atbf", 12);
    EXPECT_EQ(u.damage, 30);
}

TEST(StatusStack, AuraCancelledByPoisonIsNotTakenBackLater) {
    // The aura's doubling ends with the poison; a later buff must not be halved when the aura leaves.
    Unit u;
    u.on("bianca");
    // A different kind ends the aura at once and puts damage back to 30, so nothing is left for
    // the aura to give back. The removal further down meets an "atbf" stack and has to leave 48
    // alone, where halving would give 24.
    u.on("pos");
    EXPECT_EQ(u.damage, 30);
    u.on("atbf", 18);
    EXPECT_EQ(u.damage, 48);
    StatusLooks looks = u.off("bianca");
    EXPECT_EQ(u.damage, 48);
    EXPECT_EQ(u.fx.attackBuff, 1);
    EXPECT_FALSE(looks.clearEffects);
}

TEST(StatusStack, RemovalWithoutApplicationChangesNothing) {
    Unit u(15, 3);
    u.on("atbf", 5);
    u.off("bianca");
    EXPECT_EQ(u.damage, 20);
    EXPECT_EQ(u.fx.attackBuff, 1);
}

// Each stack adds its value to moveEnergy, so the number goes up, 3 to 9 to 15, and one removal
// takes 6 back.
TEST(StatusStack, WalkNerfStacks) {
    Unit u;
    u.on("wnf", 6);
    EXPECT_EQ(u.moveEnergy, 9);
    StatusLooks again = u.on("wnf", 6);
    EXPECT_EQ(u.moveEnergy, 15);
    EXPECT_EQ(again.showHead, 4);
    EXPECT_EQ(again.burst, 2);
    u.off("wnf", 6);
    EXPECT_EQ(u.moveEnergy, 9);
}

TEST(StatusStack, KindChangeRestoresTheReplacedStat) {
    Unit u;
    u.on("atbf", 10);
    u.on("atbf", 10);
    // The change of kind first undoes both buffs, 50 back to 30 with the count at 0, and then
    // applies the new one, 3 to 9. Head 1 belongs to a first "wnf" stack; a second one shows head
    // 4.
    StatusLooks looks = u.on("wnf", 6);
    EXPECT_EQ(u.damage, 30);
    EXPECT_EQ(u.fx.attackBuff, 0);
    EXPECT_EQ(u.fx.walkNuff, 1);
    EXPECT_EQ(u.moveEnergy, 9);
    EXPECT_EQ(looks.tint, 1);
    EXPECT_EQ(looks.showHead, 1);
    EXPECT_TRUE(looks.clearEffects);

    StatusLooks poisoned = u.on("pos");
    EXPECT_EQ(u.moveEnergy, 3);
    EXPECT_EQ(u.damage, 30);
    EXPECT_EQ(u.fx.walkNuff, 0);
    EXPECT_EQ(u.fx.poisoner, 1);
    EXPECT_EQ(poisoned.tint, 2);
    EXPECT_EQ(poisoned.showHead, 2);
}

TEST(StatusStack, RemovalOfAnotherKindIsIgnored) {
    Unit u;
    u.on("pos");
    // The value passed for the wrong kind must not be subtracted, or moveEnergy would fall from 3
    // to -3. kUnchanged is distinct from kCleared, so the poison's tint is not wiped.
    StatusLooks looks = u.off("wnf", 6);
    EXPECT_EQ(u.moveEnergy, 3);
    EXPECT_EQ(looks.tint, StatusLooks::kUnchanged);
    EXPECT_EQ(u.fx.poisoner, 1);
}

TEST(StatusStack, PoisonStacksEndWithoutClearingTheWord) {
    Unit u;
    u.on("pos");
    StatusLooks second = u.on("pos");
    EXPECT_EQ(second.showHead, 5);
    EXPECT_EQ(second.burst, 2);
    u.off("pos", 1);
    StatusLooks last = u.off("pos", 1);
    EXPECT_EQ(u.fx.poisoner, 0);
    EXPECT_EQ(last.tint, StatusLooks::kCleared);
    EXPECT_EQ(u.fx.myStatue, "pos");
    // The word is still "pos" here, so only the count can stop this removal: it stays at 0 and
    // does not go negative, and no second clearing of effects is reported.
    StatusLooks extra = u.off("pos", 1);
    EXPECT_EQ(u.fx.poisoner, 0);
    EXPECT_FALSE(extra.clearEffects);
}

TEST(StatusStack, LaterKindChangeUsesBaseRecordedEarlier) {
    Unit u;
    u.on("atbf", 10); // base 30
    u.off("atbf", 10);
    u.damage = 99; // an ability changed it since
    // The word "atbf" outlived its last stack, so this still counts as a change of kind and
    // restores the recorded 30. The 99 set directly in between is lost.
    u.on("wnf", 6);
    EXPECT_EQ(u.damage, 30);
}

TEST(StatusStack, UnknownCodeOnlyClearsEffectsAndRecordsBase) {
    Unit u;
    // The value 4 reaches neither stat, and the word stays empty, yet the base is recorded as it
    // is for a known code.
    StatusLooks looks = u.on("zzz", 4);
    EXPECT_TRUE(looks.clearEffects);
    EXPECT_EQ(looks.showHead, -1);
    EXPECT_EQ(u.damage, 30);
    EXPECT_TRUE(u.fx.myStatue.empty());
    EXPECT_EQ(u.fx.damage, 30);
}

} // namespace
