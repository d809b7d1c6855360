// Matthew: the afterimage left on the tile of each move, how it fights and how it goes, the names
// that keep afterimages of different makers apart, his dash, his score, his clone figure, and a match
// between two clients with Matthew on both sides.
#include "tests/abilities/support/ability_orders.h"
#include "tests/abilities/support/uneven_clocks.h"
#include "tests/battle/support/hub_match.h"

#include "abilities/mattew_child.h"
#include "abilities/mattew_toy.h"
#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "engine/animator.h"
#include "engine/world.h"
#include "services/rooms/room_view.h"

#include <gtest/gtest.h>

// The battle tests' two-World fixture.
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "tests/battle/support/hub_match.h"

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

MatthewToy& behaviourOf(eng::Object* body) {
    return *UnitStage::moveOf(body)->getComponent<MatthewToy>();
}

bool isAfterimage(const eng::Object& body) {
    return body.name().rfind("alterMattew", 0) == 0;
}

// The afterimage bodies under a team root that are not on their way out, in child order.
std::vector<eng::Object*> afterimages(eng::Object* team) {
    std::vector<eng::Object*> out;
    for (int i = 0; team && i < team->childCount(); ++i)
        if (eng::Object* b = team->child(i); !b->destroyed() && isAfterimage(*b)) out.push_back(b);
    return out;
}
std::vector<eng::Object*> afterimages(UnitStage& st, Side s) {
    return afterimages(st.hub().team(s));
}

std::string tileOf(eng::Object* body) {
    eng::Object* m = UnitStage::moveOf(body);
    return m && m->parent() ? m->parent()->name() : "-";
}

int rootsNamed(eng::World& w, const std::string& name) {
    int n = 0;
    for (eng::Object* r : w.roots())
        if (r->name() == name && !r->destroyed()) ++n;
    return n;
}

void moveTo(UnitStage& st, eng::Object* body, int x, int z) {
    UnitStage::moveOf(body)->send("move", eng::ObjectRef(st.tile(x, z)));
}

// Ends the move phase of the side in turn through the hub; true once the other side's turn started.
bool nextTurn(UnitStage& st) {
    const std::string next = st.hub().state().cycle.word() == "red" ? "blue" : "red";
    st.hub().ChangeTurn();
    return st.world().runUntil([&] { return st.hub().state().cycle.word() == next; }, 20);
}

// A target that takes hits and never attacks.
eng::Object* sturdy(UnitStage& st, Side s, int x, int z) {
    eng::Object* u = st.placeAt(s, "Murphy", x, z);
    toy& t = UnitStage::unitOf(u);
    t.firstLives = t.lives = 1000;
    t.lockAttack = true;
    return u;
}

// Counts the "death" operations a move object receives, into a count that outlives the object.
class DeathCount : public eng::Component {
  public:
    int* count = nullptr;
    void death() { ++*count; }
    TT_OPS(DeathCount, eng::Component, TT_OP(death))
};

TEST(MatthewAfterimage, EachMoveLeavesOneOnTheTileLeftAndTheCountGoesOnInLaterTurns) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    ASSERT_NE(mat, nullptr);
    for (auto [x, z] : {std::pair{5, 10}, {4, 8}, {5, 6}}) {
        moveTo(st, mat, x, z);
        st.run(1.f);
    }
    auto made = afterimages(st, Side::Red);
    ASSERT_EQ(made.size(), 3u);
    const Cell left[] = {{4, 12}, {5, 10}, {4, 8}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->name(), MatthewToy::afterimageName("red1", i + 1));
        EXPECT_EQ(UnitStage::moveOf(made[i])->name(), made[i]->name());
        EXPECT_EQ(tileOf(made[i]), tileName(left[i].x, left[i].z));
        EXPECT_TRUE(eng::nearlyEqual(made[i]->transform().position(),
                                     st.tile(left[i].x, left[i].z)->transform().position()));
    }
    ASSERT_TRUE(nextTurn(st)); // blue's turn starts: they go
    EXPECT_TRUE(afterimages(st, Side::Red).empty());
    ASSERT_TRUE(nextTurn(st)); // red's again
    moveTo(st, mat, 4, 4);
    st.run(1.f);
    made = afterimages(st, Side::Red);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name(), MatthewToy::afterimageName("red1", 4));
    EXPECT_EQ(tileOf(made[0]), "56");
}

TEST(MatthewAfterimage, TwoMovesWithinHalfASecondLeaveBothOnTheSecondTileLeft) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    moveTo(st, mat, 5, 10);
    st.run(0.2f);
    moveTo(st, mat, 4, 8);
    st.run(1.f);
    auto made = afterimages(st, Side::Red);
    ASSERT_EQ(made.size(), 2u);
    for (eng::Object* a : made)
        EXPECT_EQ(tileOf(a), "510");
    EXPECT_EQ(made[0]->name(), MatthewToy::afterimageName("red1", 1));
    EXPECT_EQ(made[1]->name(), MatthewToy::afterimageName("red1", 2));
    EXPECT_EQ(st.tile(4, 12)->childCount(), 0);
}

TEST(MatthewAfterimage, FiftyLivesAtEveryLevelHisValuesHisSideAndItNeverMoves) {
    struct Case {
        Side side;
        int wPlayer; // the client: its own side's camera decides the health bar's turn
        int level;
    };
    for (const Case& c : {Case{Side::Red, kHubRed, 1}, Case{Side::Red, kHubBlue, 6},
                          Case{Side::Blue, kHubBlue, 12}, Case{Side::Blue, kHubRed, 3}}) {
        SCOPED_TRACE(std::string(sideWord(c.side)) + " level " + std::to_string(c.level) + " on client " +
                     std::to_string(c.wPlayer));
        UnitStage st;
        st.hub().wPlayer = c.wPlayer;
        st.phase(std::string(sideWord(c.side)), 1);
        const int z0 = c.side == Side::Red ? 12 : 2, z1 = c.side == Side::Red ? 10 : 4;
        eng::Object* mat = st.placeAt(c.side, "Mattew", 4, z0, c.level);
        ASSERT_NE(mat, nullptr);
        toy& me = UnitStage::unitOf(mat);
        ASSERT_EQ(me.level, c.level);
        mat->transform().localScale = {1.5f, 1.5f, 1.5f};
        moveTo(st, mat, 5, z1);
        st.run(0.45f);
        EXPECT_TRUE(afterimages(st, c.side).empty()) << "half a second after the move, not before";
        st.run(0.1f);
        auto made = afterimages(st, c.side);
        ASSERT_EQ(made.size(), 1u);
        eng::Object* image = made[0];
        eng::Object* m = UnitStage::moveOf(image);
        toy& u = UnitStage::unitOf(image);
        EXPECT_EQ(u.firstLives, 50);
        EXPECT_EQ(u.lives, 50);
        EXPECT_NE(me.lives, 50);
        EXPECT_EQ(u.damage, me.damage);
        EXPECT_EQ(u.level, me.level);
        EXPECT_EQ(u.attackDistance, me.attackDistance);
        EXPECT_EQ(u.moveDistance, me.moveDistance);
        EXPECT_EQ(u.moveEnergy, me.moveEnergy);
        EXPECT_EQ(u.typel, me.typel);
        EXPECT_TRUE(u.lockMove);
        EXPECT_TRUE(u.endTermAct);
        EXPECT_EQ(u.TeamDir, static_cast<int>(c.side));
        EXPECT_EQ(u.c_type, CHESS_TYPE::KNIGHT);
        EXPECT_EQ(m->tag(), unitTag(c.side));
        EXPECT_EQ(image->parent(), st.hub().team(c.side));
        EXPECT_EQ(m->parent(), st.tile(4, z0));
        EXPECT_TRUE(eng::nearlyEqual(m->transform().position(), st.tile(4, z0)->transform().position()));
        EXPECT_TRUE(eng::nearlyEqual(m->transform().localRotation,
                                     eng::Quat::euler({90, c.wPlayer == kHubRed ? 0.f : 180.f, 0})));
        EXPECT_TRUE(eng::nearlyEqual(m->transform().localScale, {0.004f, 0.004f, 0.004f}));
        EXPECT_TRUE(eng::nearlyEqual(image->transform().localScale, {1.5f, 1.5f, 1.5f}));
        const eng::Vec3 toMatthew =
            UnitStage::moveOf(mat)->transform().position() - image->transform().position();
        EXPECT_TRUE(
            eng::nearlyEqual(image->transform().rotation(), eng::Quat::lookRotation(toMatthew, {0, 1, 0})));
        EXPECT_EQ(st.hub().moveObjectNamed(image->name()), m);
        EXPECT_TRUE(m->getComponent<MatthewToy>()->Alter);
        EXPECT_FALSE(behaviourOf(mat).Alter);
        ASSERT_EQ(behaviourOf(mat).alterPot.size(), 1u);
        EXPECT_EQ(behaviourOf(mat).alterPot[0].get(), m);
        // the move order of its side is refused for it
        st.stand(stateFromText("turn " + std::string(sideWord(c.side)) + "; energy 24"));
        st.hub().MovingToyAI(tileName(6, z0 - 1), image->name(), u.moveEnergy);
        st.run(0.5f);
        EXPECT_EQ(m->parent(), st.tile(4, z0));
        EXPECT_EQ(st.world().log().count(eng::LogKind::Warning, "dropped MovingToy"), 1);
    }
}

TEST(MatthewAfterimage, AttacksInTheAttackPhaseThatFollowsTheMove) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    // a knight's jump from the tile he leaves, out of reach of the tile he goes to
    eng::Object* enemy = sturdy(st, Side::Blue, 3, 10);
    moveTo(st, mat, 5, 10);
    st.run(1.f);
    ASSERT_EQ(afterimages(st, Side::Red).size(), 1u);
    ASSERT_TRUE(nextTurn(st));
    EXPECT_EQ(UnitStage::unitOf(enemy).lives, 1000 - UnitStage::unitOf(mat).damage);
    EXPECT_EQ(st.world().log().count(eng::LogKind::Warning, "dropped"), 0);
}

TEST(MatthewAfterimage, VanishAtTheEnemyTurnStartWithAPuffAndNoDeathAndOneStruckDownIsSkipped) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    toy& me = UnitStage::unitOf(mat);
    const int errors = st.world().log().count(eng::LogKind::Error);
    for (auto [x, z] : {std::pair{5, 10}, {4, 8}, {5, 6}}) {
        moveTo(st, mat, x, z);
        st.run(1.f);
    }
    auto made = afterimages(st, Side::Red);
    ASSERT_EQ(made.size(), 3u);
    int deaths[3] = {};
    for (int i = 0; i < 3; ++i)
        UnitStage::moveOf(made[i])->addComponent<DeathCount>().count = &deaths[i];
    std::vector<std::string> names;
    for (eng::Object* a : made)
        names.push_back(a->name());

    // The second is struck down in the meantime: it dies the usual way, death clip and effect.
    UnitStage::unitOf(made[1]).attacked(1000, nullptr);
    EXPECT_EQ(deaths[1], 1);
    UnitStage::moveOf(made[1])->send("alterDeath"); // its death under way is not cut short
    st.run(0.1f);
    EXPECT_EQ(st.hub().moveObjectNamed(names[1]), UnitStage::moveOf(made[1]));
    st.run(1.3f);
    EXPECT_EQ(st.hub().moveObjectNamed(names[1]), nullptr);
    EXPECT_EQ(rootsNamed(st.world(), "redDeath(Clone)"), 1);
    ASSERT_EQ(afterimages(st, Side::Red).size(), 2u);

    const int lives = me.lives;
    const size_t units = st.hub().movePot.size();
    ASSERT_TRUE(st.world().runUntil([&] { return rootsNamed(st.world(), "redDeath(Clone)") == 0; }, 3));
    ASSERT_TRUE(nextTurn(st));
    EXPECT_TRUE(afterimages(st, Side::Red).empty());
    EXPECT_EQ(deaths[0], 0);
    EXPECT_EQ(deaths[2], 0);
    EXPECT_EQ(deaths[1], 1);
    EXPECT_EQ(rootsNamed(st.world(), "redDeath(Clone)"), 0);
    EXPECT_EQ(st.hub().movePot.size(), units - 2);
    for (const std::string& n : names)
        EXPECT_EQ(st.hub().moveObjectNamed(n), nullptr);
    EXPECT_EQ(st.tile(4, 12)->childCount(), 0);
    EXPECT_EQ(st.tile(4, 8)->childCount(), 0);
    EXPECT_EQ(me.lives, lives);
    // one vanish puff where each of the two stood, and each removes itself
    std::vector<eng::Vec3> puffs;
    for (eng::Object* r : st.world().roots())
        if (r->name() == "MattewVanish(Clone)") puffs.push_back(r->transform().position());
    ASSERT_EQ(puffs.size(), 2u);
    EXPECT_TRUE(eng::nearlyEqual(puffs[0], {4, 0.5f, 12}));
    EXPECT_TRUE(eng::nearlyEqual(puffs[1], {4, 0.5f, 8}));
    st.run(2.1f);
    EXPECT_EQ(rootsNamed(st.world(), "MattewVanish(Clone)"), 0);
    EXPECT_EQ(st.world().log().count(eng::LogKind::Error), errors);
}

TEST(MatthewAfterimage, AttackLockedAtTheEnemyStartTheyStayAndHisOwnSideStartOnlyForgetsThem) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    toy& me = UnitStage::unitOf(mat);
    moveTo(st, mat, 5, 10);
    st.run(1.f);
    ASSERT_EQ(afterimages(st, Side::Red).size(), 1u);
    me.lockAttack = true; // no turn-start hook reaches him
    ASSERT_TRUE(nextTurn(st));
    EXPECT_EQ(afterimages(st, Side::Red).size(), 1u);
    EXPECT_EQ(behaviourOf(mat).alterPot.size(), 1u);
    me.lockAttack = false;
    ASSERT_TRUE(nextTurn(st)); // red's own turn start: nothing vanishes, the list is emptied
    EXPECT_EQ(afterimages(st, Side::Red).size(), 1u);
    EXPECT_TRUE(behaviourOf(mat).alterPot.empty());
    ASSERT_TRUE(nextTurn(st));
    EXPECT_EQ(afterimages(st, Side::Red).size(), 1u) << "forgotten by its maker, it stays until killed";
}

TEST(MatthewAfterimage, MatthewKilledHisAfterimagesStay) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    moveTo(st, mat, 5, 10);
    st.run(1.f);
    moveTo(st, mat, 4, 8);
    st.run(1.f);
    ASSERT_EQ(afterimages(st, Side::Red).size(), 2u);
    eng::ObjectRef body = mat;
    UnitStage::unitOf(mat).attacked(100000, nullptr);
    ASSERT_TRUE(st.world().runUntil([&] { return !body; }, 3));
    ASSERT_TRUE(nextTurn(st));
    auto made = afterimages(st, Side::Red);
    ASSERT_EQ(made.size(), 2u);
    for (eng::Object* a : made)
        EXPECT_NE(st.hub().moveObjectNamed(a->name()), nullptr);
}

TEST(MatthewAfterimage, MatthewRemovedWithinHalfASecondOfAMoveLeavesNone) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 12);
    const int errors = st.world().log().count(eng::LogKind::Error);
    moveTo(st, mat, 5, 10);
    st.run(0.2f);
    st.world().destroy(*mat);
    st.run(1.f);
    EXPECT_TRUE(afterimages(st, Side::Red).empty());
    for (const eng::ObjectRef& r : st.hub().movePot)
        EXPECT_FALSE(r) << r->name();
    EXPECT_EQ(st.world().log().count(eng::LogKind::Error), errors);
}

TEST(MatthewAfterimage, NamesStayApartAcrossMakersAndTheTargetRelayReachesEach) {
    UnitStage st;
    st.phase("red", 1);
    eng::Object* first = st.placeAt(Side::Red, "Mattew", 2, 12);
    BattleState tenPlaced = st.hub().state();
    tenPlaced.spawned[0] = 10;
    st.hub().standAt(tenPlaced);
    eng::Object* second = st.placeAt(Side::Red, "Mattew", 6, 12);
    ASSERT_EQ(first->name(), "red1");
    ASSERT_EQ(second->name(), "red11");
    // joined plainly, "red1" with count 12 and "red11" with count 2 read alike
    behaviourOf(first).alterCount = 11;
    behaviourOf(second).alterCount = 1;
    moveTo(st, first, 3, 10);
    moveTo(st, second, 7, 10);
    st.run(1.f);
    auto made = afterimages(st, Side::Red);
    ASSERT_EQ(made.size(), 2u);
    eng::Object* a = made[0];
    eng::Object* b = made[1];
    EXPECT_EQ(a->name(), MatthewToy::afterimageName("red1", 12));
    EXPECT_EQ(b->name(), MatthewToy::afterimageName("red11", 2));
    EXPECT_NE(a->name(), b->name());
    EXPECT_EQ(a->name().rfind("alterMattewred1", 0), 0u);
    EXPECT_EQ(st.hub().moveObjectNamed(a->name()), UnitStage::moveOf(a));
    EXPECT_EQ(st.hub().moveObjectNamed(b->name()), UnitStage::moveOf(b));
    EXPECT_EQ(st.hub().bodyOf(*UnitStage::moveOf(b)), b);

    eng::Object* enemy = sturdy(st, Side::Blue, 6, 10);
    st.hub().ChangeTurn();
    st.world().step(); // the move phase's end takes effect at the next tick
    ASSERT_TRUE(st.hub().state().cycle.movesClosed());
    st.hub().MatchingTarget(st.hub().moveObjectNamed(b->name()), UnitStage::moveOf(enemy));
    EXPECT_TRUE(
        eng::nearlyEqual(b->transform().position(), UnitStage::moveOf(enemy)->transform().position()));
    EXPECT_TRUE(eng::nearlyEqual(a->transform().position(), st.tile(2, 12)->transform().position()));
    EXPECT_EQ(st.world().log().count(eng::LogKind::Warning, "dropped"), 0);
}

TEST(MatthewDash, OnTheTargetForASecondThenBackWhetherTheHitFrameCameFirstOrNot) {
    struct Case {
        const char* what;
        float clipSpeed; // the hit frame at 0.45 s of the clip
    };
    for (const Case& c :
         {Case{"hit frame before the return", 1.f}, Case{"hit frame after the return", 0.3f}}) {
        SCOPED_TRACE(c.what);
        UnitStage st;
        eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 8);
        eng::Object* enemy = sturdy(st, Side::Blue, 5, 6);
        toy& me = UnitStage::unitOf(mat);
        me.attackFinish = false;
        mat->getComponent<eng::Animator>()->speed = c.clipSpeed;
        eng::Object* home = UnitStage::moveOf(mat);
        eng::Object* target = UnitStage::moveOf(enemy);
        const int calls = st.attackTimes().calls;
        order(mat, target);
        EXPECT_TRUE(eng::nearlyEqual(mat->transform().position(), target->transform().position()));
        EXPECT_TRUE(behaviourOf(mat).dashing());
        eng::Object* puff = behaviourOf(mat).sPUFF.get();
        ASSERT_NE(puff, nullptr);
        EXPECT_TRUE(puff->activeSelf());
        EXPECT_EQ(puff->parent(), mat);
        st.run(0.3f);
        target->transform().setPosition({5.3f, 0.02f, 6.2f}); // the body keeps to the target
        st.run(0.3f);
        EXPECT_TRUE(eng::nearlyEqual(mat->transform().position(), target->transform().position()));
        st.run(0.35f);
        EXPECT_TRUE(eng::nearlyEqual(mat->transform().position(), target->transform().position()));
        st.run(0.1f);
        EXPECT_TRUE(eng::nearlyEqual(mat->transform().position(), home->transform().position()));
        EXPECT_FALSE(behaviourOf(mat).dashing());
        st.run(1.f);
        EXPECT_EQ(UnitStage::unitOf(enemy).lives, 1000 - me.damage);
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
        EXPECT_TRUE(eng::nearlyEqual(mat->transform().position(), home->transform().position()));
    }
}

TEST(MatthewDash, TheAttackEndsExactlyOnce) {
    {
        SCOPED_TRACE("no target");
        UnitStage st;
        eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 8);
        toy& me = UnitStage::unitOf(mat);
        me.attackFinish = false;
        const int calls = st.attackTimes().calls;
        order(mat, nullptr);
        EXPECT_TRUE(me.attackFinish);
        EXPECT_FALSE(behaviourOf(mat).dashing());
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
        order(mat, nullptr); // already ended: nothing more
        st.run(1.5f);
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
    }
    {
        SCOPED_TRACE("struck down during the dash");
        UnitStage st;
        eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 8);
        eng::Object* enemy = sturdy(st, Side::Blue, 5, 6);
        toy& me = UnitStage::unitOf(mat);
        me.attackFinish = false;
        const int calls = st.attackTimes().calls;
        order(mat, UnitStage::moveOf(enemy));
        st.run(0.2f);
        me.attacked(me.lives + 10, nullptr);
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
        UnitStage::moveOf(mat)->send("animAttack"); // a hit frame after all
        st.run(1.f);                                // and the return
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
    }
}

TEST(MatthewScore, TargetsByTheLivesTheHitTakesDestinationsLessTenPerEnemyAround) {
    UnitStage st;
    eng::Object* mat = st.placeAt(Side::Red, "Mattew", 4, 10);
    toy& me = UnitStage::unitOf(mat);
    eng::Object* weak = st.placeAt(Side::Blue, "Murphy", 5, 7);
    st.placeAt(Side::Blue, "Murphy", 3, 6);
    st.placeAt(Side::Blue, "Murphy", 6, 7); // outside the block
    st.placeAt(Side::Red, "Murphy", 4, 8);  // own side
    UnitStage::unitOf(weak).lives = 12;
    eng::Object* m = UnitStage::moveOf(mat);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(weak)));
    EXPECT_EQ(me.weight, 12);
    me.weight = 33; // what the target scan left for the destination
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 7)));
    EXPECT_EQ(me.weight, 33 - 2 * 10);
}

// --- the clone figure ---

// Counts the blows of the figure's attack clip.
class BlowCount : public eng::Component {
  public:
    int blows = 0;
    void attacked() { ++blows; }
    TT_OPS(BlowCount, eng::Component, TT_OP(attacked))
};

struct CloneFigure {
    eng::World w;
    eng::Object* figure = nullptr;
    eng::Object* enemy = nullptr;
    eng::Object* puff = nullptr;
    mattewChild* clone = nullptr;
    BlowCount* counter = nullptr;

    explicit CloneFigure(eng::Vec3 enemyAt) {
        auto c = std::make_shared<eng::AnimatorController>("mattewChild");
        c->addState("Idle", 1, true);
        c->addState("Attack", 0.5f);
        c->addEvent("Attack", 0.3f, "attacked");
        c->onTrigger("Attack", "Attack", "Idle");
        c->thenTo("Attack", "Idle");
        figure = &w.createObject("MattewChild");
        figure->transform().setPosition({1, 0, 1});
        figure->addComponent<eng::Animator>(c);
        clone = &figure->addComponent<mattewChild>();
        counter = &figure->addComponent<BlowCount>();
        puff = &w.createObject("puff", figure, false);
        puff->transform().localPosition = {0, 1, 0};
        enemy = &w.createObject("enemy");
        enemy->transform().setPosition(enemyAt);
        clone->enemy = enemy;
        clone->puff = puff;
    }
    void enemyAt(eng::Vec3 p) { enemy->transform().setPosition(p); }
    std::string state() { return figure->getComponent<eng::Animator>()->currentState(); }
};

TEST(MatthewClone, AttacksOnceTheFrameItsEnemyComesWithinThreeAndTheBlowLetsThePuffGo) {
    CloneFigure f({6, 0, 1});
    f.w.runFrames(3);
    EXPECT_FALSE(f.clone->attack);
    f.enemyAt({4, 0, 1}); // exactly 3 away: not yet
    f.w.step();
    EXPECT_FALSE(f.clone->attack);
    EXPECT_EQ(f.state(), "Idle");
    f.enemyAt({3.99f, 0, 1});
    f.w.step();
    EXPECT_TRUE(f.clone->attack);
    EXPECT_EQ(f.state(), "Attack");
    EXPECT_EQ(f.puff->parent(), f.figure);
    EXPECT_FALSE(f.puff->activeSelf());
    f.w.runFor(0.4f);
    EXPECT_EQ(f.counter->blows, 1);
    EXPECT_EQ(f.puff->parent(), nullptr);
    EXPECT_TRUE(f.puff->activeSelf());
    EXPECT_TRUE(eng::nearlyEqual(f.puff->transform().position(), {1, 1, 1}));
    f.figure->transform().setPosition({1, 0, 3}); // the puff stays where it was let go
    EXPECT_TRUE(eng::nearlyEqual(f.puff->transform().position(), {1, 1, 1}));
    // away and back again: it never attacks a second time
    f.enemyAt({9, 0, 9});
    f.w.runFor(1.f);
    f.enemyAt({1, 0, 3});
    f.w.runFor(1.f);
    EXPECT_EQ(f.counter->blows, 1);
    EXPECT_EQ(f.state(), "Idle");
}

TEST(MatthewClone, WithoutAnEnemyItWaitsAndWithoutAPuffTheBlowShowsNothing) {
    CloneFigure f({9, 0, 9});
    f.clone->enemy.reset();
    f.w.runFor(0.5f);
    EXPECT_FALSE(f.clone->attack);
    f.clone->enemy = f.enemy;
    f.w.destroy(*f.enemy); // an enemy gone before it came near
    f.w.runFor(0.5f);
    EXPECT_FALSE(f.clone->attack);
    f.w.destroy(*f.puff);
    f.w.step();
    f.figure->send("attacked");
    EXPECT_EQ(f.w.log().count(eng::LogKind::Error), 0);
}

// --- a match between two clients ---

tt::testing::DeckSpec matthewDeck() {
    tt::testing::DeckSpec d;
    d.slots = {{"Mattew", 1, 1}, {"Murphy", 1, 1}};
    return d;
}

struct MatthewMatch : ::testing::Test {
    tt::testing::TwoClientMatch m{matthewDeck(), matthewDeck()};
    // Set, the turns run on uneven clocks with the room's delay; unset, in lockstep.
    std::unique_ptr<tt::testing::UnevenClocks> clocks;

    void seconds(float s) {
        if (clocks)
            clocks->seconds(s);
        else
            m.seconds(s);
    }
    bool until(const std::function<bool()>& cond, float maxSeconds) {
        return clocks ? clocks->until(cond, maxSeconds) : m.until(cond, maxSeconds);
    }

    void expectSameBoards(const std::string& when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
    // Takes the race obstacles off the tiles the scenario uses, alike on both clients.
    void clear(std::initializer_list<Cell> cells) {
        for (tt::testing::MatchClient* c : {&m.red(), &m.blue()})
            for (Cell cell : cells)
                for (int i = 0; i < c->tile(cell.x, cell.z)->childCount(); ++i)
                    c->world().destroy(*c->tile(cell.x, cell.z)->child(i));
        m.frames(1);
    }
    // Stands what occupies (x, z) on (tx, tz), alike on both clients.
    void stand(int x, int z, int tx, int tz) {
        for (tt::testing::MatchClient* c : {&m.red(), &m.blue()}) {
            eng::Object* move = c->tile(x, z)->child(0);
            eng::Object* body = c->hub().bodyOf(*move);
            ASSERT_NE(body, nullptr);
            move->setParent(c->tile(tx, tz), true);
            move->transform().setPosition({static_cast<float>(tx), 0.02f, static_cast<float>(tz)});
            body->transform().setPosition(move->transform().position());
        }
    }
    // A move order of side s relayed to the room, at the price this board gives a knight's jump.
    void moveRelayed(Side s, int x, int z, int tx, int tz) {
        BattleHub& h = m.client(s).hub();
        eng::Object* move = h.tile({x, z})->child(0);
        eng::Object* body = h.bodyOf(*move);
        toy* u = body ? body->getComponent<toy>() : nullptr;
        ASSERT_NE(u, nullptr);
        const long at = h.battleTick() + BattleHub::kInputDelay;
        h.relay->call("MovingToy", rooms::Target::All, int(at), tileName(tx, tz), move->name(),
                      u->moveEnergy);
        // The order acts at its tick on each client, however late that comes on uneven clocks.
        ASSERT_TRUE(
            until([&] { return m.red().hub().battleTick() >= at && m.blue().hub().battleTick() >= at; }, 10))
            << "the move's tick never came";
        seconds(1); // the glide, and the afterimage half a second after the move
    }
    void endTurn(Side s) {
        BattleHub& h = m.client(s).hub();
        until([&] { return h.countTerm->endTurnOpen(); }, 5);
        h.countTerm->CloseTurn();
        const std::string next(sideWord(otherSide(s)));
        ASSERT_TRUE(until([&] { return m.bothIn(next); }, 30)) << "no turn start after " << sideWord(s);
    }
    // The afterimages of side s as each client has them: name and tile.
    void expectAfterimages(Side s, const std::vector<std::pair<std::string, std::string>>& expected) {
        for (tt::testing::MatchClient* c : {&m.red(), &m.blue()}) {
            std::vector<std::pair<std::string, std::string>> seen;
            for (eng::Object* a : afterimages(c->hub().team(s)))
                seen.emplace_back(a->name(), tileOf(a));
            EXPECT_EQ(seen, expected) << (c == &m.red() ? "on red's client" : "on blue's client");
        }
    }
    // Side s's turn: the jumps (from x, z to tx, tz) relayed, the afterimages they leave alike on both
    // clients, the end of the turn; the enemy's turn start takes them on both.
    struct Jump {
        int x, z, tx, tz;
    };
    void playTurn(Side s, const std::vector<Jump>& jumps,
                  const std::vector<std::pair<std::string, std::string>>& left,
                  const std::function<void()>& whileStanding = {}) {
        const std::string side(sideWord(s));
        for (const Jump& j : jumps)
            moveRelayed(s, j.x, j.z, j.tx, j.tz);
        expectAfterimages(s, left);
        expectSameBoards(side + "'s afterimages");
        if (whileStanding) whileStanding();
        endTurn(s);
        expectAfterimages(s, {});
        expectSameBoards("after " + side + "'s turn");
    }
    toy& unitAt(tt::testing::MatchClient& c, int x, int z) {
        return *c.hub().bodyOf(*c.tile(x, z)->child(0))->getComponent<toy>();
    }
    // The scenario below, in lockstep or on uneven clocks from the front lines on.
    void play(bool uneven);
};

void MatthewMatch::play(bool uneven) {
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    clear({{4, 12}, {2, 12}, {4, 2}, {2, 2}, {4, 7}, {3, 7}, {2, 5}, {5, 5}, {6, 8}, {4, 9}, {0, 4}, {5, 7}});
    // A short placement: its time runs out on both clients at one tick once the units stand.
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()})
        c->hub().setRules({.placementTicks = ticks::of(2)});
    m.red().hub().StartGame();
    m.frames(3);
    // Matthew on slot 0, Murphy on slot 1, each side on its own half.
    for (int slot = 0; slot < 2; ++slot)
        for (Side s : {Side::Red, Side::Blue}) {
            m.client(s).hub().changeStatue(slot);
            m.tap(s, 4 - 2 * slot, s == Side::Red ? 12 : 2);
            m.frames(3);
        }
    ASSERT_EQ(tt::testing::snapshot(m.red().hub()).size(), 4u);
    ASSERT_TRUE(m.untilBoth("red", 10));
    // Red Matthew (4, 7) a knight's jump from blue Murphy (5, 5); blue Matthew (2, 5) one from red Murphy (3,
    // 7).
    stand(4, 12, 4, 7);
    stand(2, 12, 3, 7);
    stand(4, 2, 2, 5);
    stand(2, 2, 5, 5);
    m.frames(2);
    expectSameBoards("front lines");
    if (uneven) clocks = std::make_unique<tt::testing::UnevenClocks>(m);
    const int blueMurphy = unitAt(m.red(), 5, 5).lives, redMurphy = unitAt(m.red(), 3, 7).lives;
    const int damage = unitAt(m.red(), 4, 7).damage;

    // Red's turn: two jumps, two afterimages; the first stands in reach of blue Murphy.
    playTurn(Side::Red, {{4, 7, 6, 8}, {6, 8, 4, 9}},
             {{"alterMattewred1_1", "47"}, {"alterMattewred1_2", "68"}}, [&] {
                 // each client turns the health bars toward its own camera
                 EXPECT_TRUE(eng::nearlyEqual(m.red().tile(4, 7)->child(0)->transform().localRotation,
                                              eng::Quat::euler({90, 0, 0})));
                 EXPECT_TRUE(eng::nearlyEqual(m.blue().tile(4, 7)->child(0)->transform().localRotation,
                                              eng::Quat::euler({90, 180, 0})));
             });
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()})
        EXPECT_EQ(unitAt(*c, 5, 5).lives, blueMurphy - damage);
    // Blue's turn: one jump; its afterimage strikes red Murphy.
    playTurn(Side::Blue, {{2, 5, 0, 4}}, {{"alterMattewblue1_1", "25"}});
    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()})
        EXPECT_EQ(unitAt(*c, 3, 7).lives, redMurphy - damage);
    // Red's next jump: the count goes on alike on both clients.
    playTurn(Side::Red, {{4, 9, 5, 7}}, {{"alterMattewred1_3", "49"}});

    for (tt::testing::MatchClient* c : {&m.red(), &m.blue()})
        for (const auto& e : c->world().log().entries())
            EXPECT_EQ(e.message.find("dropped"), std::string::npos) << e.message;
    if (clocks) {
        EXPECT_EQ(clocks->red, clocks->blue)
            << "red: " << clocks->red.text() << "\nblue: " << clocks->blue.text();
        EXPECT_EQ(clocks->red.afterimages, 4) << clocks->red.text();
    }
}

TEST_F(MatthewMatch, BothClientsMakeTheSameAfterimagesTheyAttackAndVanishAlike) {
    play(false);
}

TEST_F(MatthewMatch, AtUnevenFrameRatesWithTheRoomsDelayBothClientsCountTheSameAfterimages) {
    play(true);
}

} // namespace
