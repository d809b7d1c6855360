// The lightning mark: it holds a connected same-side group for three turns and releases only the
// units it took hold of, at the battle's own turn starts, as the battle's state holds and releases it.
#include "tests/abilities/support/ability_stage.h"
#include "tests/rules/support/toy_clock.h"

#include "abilities/lightning_stop.h"
#include "battle/battle_hub.h"
#include "engine/world.h"
#include "rules/state_text.h"
#include "rules/toys/lightning_mark.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

struct Mark : ::testing::Test {
    // No ability places a first mark: the test puts one on the unit's cell with its side tag.
    eng::Object* markOn(eng::Object* body) {
        eng::Object* m = UnitStage::moveOf(body);
        eng::Object* mark = st.world().instantiate(
            kLightningMark, {m->transform().position().x, 0.6f, m->transform().position().z},
            eng::Quat::identity());
        mark->setTag(m->tag());
        mark->setActive(true);
        return mark;
    }
    // n turn starts through the hub, the sides taking turns, blue's first.
    void turns(int n) {
        for (int i = 0; i < n; ++i)
            tt::testing::turnStart(st, next_ = otherSide(next_));
        st.run(0.1f);
    }
    Side next_ = Side::Red;
    UnitStage st;
};

TEST_F(Mark, AnLShapedGroupIsHeldAndReleasedTogetherOthersAreNot) {
    st.phase("red", 4);
    std::vector<eng::Object*> group;
    for (auto [x, z] : {std::pair{4, 9}, {4, 10}, {4, 11}, {5, 11}})
        group.push_back(st.place(Side::Red, "Vudoz", x, z));
    eng::Object* apart = st.place(Side::Red, "Vudoz", 7, 11); // two cells from every held unit
    eng::Object* enemy = st.placeAt(Side::Blue, "Vudoz", 3, 9);
    markOn(group[0]);
    st.run(0.1f);
    for (eng::Object* b : group) {
        EXPECT_EQ(UnitStage::moveOf(b)->tag(), "Respawn");
        EXPECT_TRUE(UnitStage::unitOf(b).lockMove);
        EXPECT_FALSE(UnitStage::unitOf(b).lockAttack);
    }
    EXPECT_EQ(UnitStage::moveOf(apart)->tag(), "redTile");
    EXPECT_EQ(UnitStage::moveOf(enemy)->tag(), "blueTile");
    turns(2);
    EXPECT_EQ(UnitStage::moveOf(group[3])->tag(), "Respawn");
    turns(1);
    for (eng::Object* b : group) {
        EXPECT_EQ(UnitStage::moveOf(b)->tag(), "redTile");
        EXPECT_FALSE(UnitStage::unitOf(b).lockMove);
    }
    EXPECT_EQ(st.world().find("LightningMark(Clone)"), nullptr);
}

TEST_F(Mark, AHeldUnitThatDiedLeavesANewcomerOnItsCellUntouched) {
    st.phase("red", 1);
    eng::Object* held = st.place(Side::Red, "Vudoz", 8, 14); // a corner cell
    markOn(held);
    st.run(0.1f);
    st.world().destroy(*held);
    st.run(0.1f);
    eng::Object* newcomer = st.placeAt(Side::Blue, "Vudoz", 8, 14);
    turns(3);
    EXPECT_EQ(UnitStage::moveOf(newcomer)->tag(), "blueTile");
    EXPECT_EQ(st.world().find("LightningMark(Clone)"), nullptr);
}

TEST_F(Mark, TheReleaseKeepsALockThatWasThereBeforeAndAMarkWithoutSideTagDoesNothing) {
    st.phase("red", 1);
    eng::Object* locked = st.place(Side::Red, "Vudoz", 2, 12);
    UnitStage::unitOf(locked).lockMove = true; // held in place by something else already
    markOn(locked);
    st.run(0.1f);
    turns(3);
    EXPECT_EQ(UnitStage::moveOf(locked)->tag(), "redTile");
    EXPECT_TRUE(UnitStage::unitOf(locked).lockMove);

    eng::Object* free = st.place(Side::Red, "Vudoz", 6, 12);
    eng::Object* m = UnitStage::moveOf(free);
    eng::Object* mark = st.world().instantiate(kLightningMark, {6, 0.6f, 12}, eng::Quat::identity());
    mark->setTag("Untagged");
    mark->setActive(true);
    st.run(0.1f);
    EXPECT_EQ(m->tag(), "redTile");
    EXPECT_FALSE(UnitStage::unitOf(free).lockMove);
}

// The mark tags and locks its unit once, when it takes hold: what another ability writes on the unit
// while it is held (a tomb or a disguise retagging it, a cage opening and unlocking it) stays written.
TEST_F(Mark, TheTagAndTheLockAreSetOnceWhenTheMarkTakesHold) {
    st.phase("red", 1);
    eng::Object* held = st.place(Side::Red, "Vudoz", 3, 12);
    markOn(held);
    st.run(0.1f);
    ASSERT_EQ(UnitStage::moveOf(held)->tag(), "Respawn");
    ASSERT_TRUE(UnitStage::unitOf(held).lockMove);
    UnitStage::moveOf(held)->setTag("redTile");
    UnitStage::unitOf(held).lockMove = false;
    st.run(1);
    EXPECT_EQ(UnitStage::moveOf(held)->tag(), "redTile");
    EXPECT_FALSE(UnitStage::unitOf(held).lockMove);
    EXPECT_NE(st.world().find("LightningMark(Clone)"), nullptr); // still there until its third turn
}

// The scene's marks and the battle state's hold the same units, lock the same moves and let them go
// at the same turn start: the same board on both, one mark on each.
TEST_F(Mark, TheSceneHoldsWhatTheStateHoldsTurnByTurn) {
    st.phase("red", 1);
    std::vector<eng::Object*> bodies;
    for (auto [x, z] : {std::pair{4, 9}, {4, 10}, {4, 11}, {5, 11}, {7, 11}})
        bodies.push_back(st.place(Side::Red, "Vudoz", x, z));
    bodies.push_back(st.placeAt(Side::Blue, "Vudoz", 3, 8));
    UnitStage::unitOf(bodies[3]).lockMove = true; // held in place by something else already
    BattleState s = stateFromText("red Vudoz e9; red Vudoz e10; red Vudoz e11; red Vudoz f11 lockMove; "
                                  "red Vudoz h11; blue Vudoz d8; turn red");
    const char* names[] = {"red1", "red2", "red3", "red4", "red5", "blue1"};

    markOn(bodies[0]);
    st.run(0.1f);
    Events ignored;
    Step step{s, ignored};
    ASSERT_EQ(toys::placeLightningMark(step, s.unitNamed("red1")->id), 4);
    for (int turn = 0; turn <= toys::kMarkTurns; ++turn) {
        SCOPED_TRACE("turn starts since the mark: " + std::to_string(turn));
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const Unit& u = *s.unitNamed(names[i]);
            EXPECT_EQ(UnitStage::moveOf(bodies[i])->tag() == "Respawn", u.hidden) << names[i];
            EXPECT_EQ(UnitStage::unitOf(bodies[i]).lockMove, u.lockMove) << names[i];
        }
        if (turn == toys::kMarkTurns) break;
        turns(1);
        ASSERT_GE(tt::testing::runUntil(s, EventKind::TurnStarted), 0);
    }
    EXPECT_FALSE(s.unitNamed("red1")->hidden);
    EXPECT_EQ(st.world().find("LightningMark(Clone)"), nullptr);
}

} // namespace
