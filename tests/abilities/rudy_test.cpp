// Rudy's chained attack: the dash to the mirror tile after each hit, the next link beside the dash
// end, the single end of a chain (also when he falls mid-chain), his destination score, and a relayed
// match in which both clients see the same chains.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/rudy_toy.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"

#include <gtest/gtest.h>

#include <optional>

// The battle tests' two-World fixture.
#include "tests/battle/support/hub_match.h"

using namespace tt;
using tt::testing::UnitStage;

namespace {

struct XZ {
    int x, z;
};

RudyToy* rudyOf(eng::Object* body) {
    return UnitStage::moveOf(body)->getComponent<RudyToy>();
}

// A sturdy enemy pawn that waits out red's attack phase.
eng::Object* enemyAt(UnitStage& st, int x, int z, int lives = 500) {
    eng::Object* e = st.placeAt(Side::Blue, "Vudoz", x, z);
    UnitStage::unitOf(e).firstLives = UnitStage::unitOf(e).lives = lives;
    return e;
}

bool onTile(UnitStage& st, eng::Object* body, int x, int z) {
    return UnitStage::moveOf(body)->parent() == st.tile(x, z);
}

TEST(RudyWiring, SmallerHipsNoReactHooksAndHiddenDashEffects) {
    UnitStage st;
    eng::Object* rudy = st.place(Side::Red, "Rudy", 4, 10);
    RudyToy* r = rudyOf(rudy);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(rudy->findChild("Hips_jnt")->transform().localScale, (eng::Vec3{0.7f, 0.7f, 0.7f}));
    EXPECT_FALSE(UnitStage::unitOf(rudy).react);
    ASSERT_TRUE(r->RudyPuff && r->RudyGhost);
    EXPECT_FALSE(r->RudyPuff->activeSelf());
    EXPECT_FALSE(r->RudyGhost->activeSelf());
}

// One hit, then the dash through the target, or the end of the attack when the mirror tile is off the
// board or taken. Nothing else stands beside the dash end, so each chain is a single hit.
TEST(RudyDash, MirrorTileThroughTheTarget) {
    struct Case {
        const char* what;
        XZ rudy, target;
        std::optional<XZ> dashTo; // none: the attack ends where he stands
        std::optional<XZ> blocker = std::nullopt;
    };
    const Case cases[] = {
        {"straight ahead", {4, 6}, {4, 7}, XZ{4, 8}},
        {"two tiles away, over an obstacle between", {4, 6}, {4, 8}, XZ{4, 10}, XZ{4, 7}},
        {"diagonal", {3, 3}, {4, 4}, XZ{5, 5}},
        {"beyond column 0", {1, 5}, {0, 5}, std::nullopt},
        {"beyond the last column", {7, 5}, {8, 5}, std::nullopt},
        {"beyond row 0", {4, 1}, {4, 0}, std::nullopt},
        {"beyond the last row", {4, 13}, {4, 14}, std::nullopt},
        {"mirror tile taken", {4, 6}, {4, 7}, std::nullopt, XZ{4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitStage st;
        eng::Object* rudy = st.placeAt(Side::Red, "Rudy", c.rudy.x, c.rudy.z);
        toy& me = UnitStage::unitOf(rudy);
        eng::Object* foe = enemyAt(st, c.target.x, c.target.z);
        if (c.blocker) st.block(c.blocker->x, c.blocker->z);
        auto& probe = st.probe(rudy);
        const int calls = st.attackTimes().calls;
        tt::testing::orderAttack(rudy, UnitStage::moveOf(foe));
        ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 5.f));
        st.run(0.5f);
        EXPECT_EQ(UnitStage::unitOf(foe).lives, 500 - me.damage);
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
        EXPECT_EQ(probe.attacks, 1);
        const XZ end = c.dashTo.value_or(c.rudy);
        EXPECT_TRUE(onTile(st, rudy, end.x, end.z));
        EXPECT_TRUE(
            eng::nearlyEqual(rudy->transform().position(), UnitStage::moveOf(rudy)->transform().position()));
        EXPECT_TRUE(rudyOf(rudy)->attackerd.empty());
        EXPECT_FALSE(rudyOf(rudy)->inChain());
    }
}

TEST(RudyDash, MoveObjectTakesTheMirrorTileAtOnceAndTheBodyFollowsAtFiveUnitsASecond) {
    UnitStage st;
    eng::Object* rudy = st.placeAt(Side::Red, "Rudy", 4, 6);
    RudyToy* r = rudyOf(rudy);
    eng::Object* foe = enemyAt(st, 4, 7);
    auto& probe = st.probe(rudy);
    tt::testing::orderAttack(rudy, UnitStage::moveOf(foe));
    ASSERT_TRUE(st.world().runUntil([&] { return UnitStage::unitOf(foe).lives < 500; }, 3.f));
    // the hit frame: the board already has him on (4, 8), the body is still on (4, 6)
    EXPECT_TRUE(onTile(st, rudy, 4, 8));
    EXPECT_EQ(st.tile(4, 6)->childCount(), 0);
    EXPECT_GT(eng::distance(rudy->transform().position(), UnitStage::moveOf(rudy)->transform().position()),
              1.9f);
    EXPECT_TRUE(r->dashing());
    EXPECT_TRUE(r->RudyPuff->activeSelf() && r->RudyGhost->activeSelf());
    EXPECT_FALSE(looks::getBool(rudy, "Run"));
    const float start = st.world().time();
    ASSERT_TRUE(st.world().runUntil([&] { return !r->dashing(); }, 2.f));
    const float took = st.world().time() - start;
    EXPECT_GT(took, 0.3f); // 2 units at 5 a second, less the last snap
    EXPECT_LT(took, 0.5f);
    EXPECT_FALSE(r->RudyPuff->activeSelf() || r->RudyGhost->activeSelf());
    EXPECT_EQ(st.tile(4, 8)->getComponent<TileCell>()->toyObject.get(), UnitStage::moveOf(rudy));
    st.run(1.5f);
    EXPECT_EQ(probe.ranges, 0); // a dash shows no attack range
}

// The next link, searched around the dash end (4, 8) after the first hit on (4, 7) from (4, 6).
// Offsets are from the dash end.
struct LinkCase {
    const char* what;
    std::vector<XZ> enemies;
    std::optional<XZ> next; // none: the chain ends after the first hit
    std::vector<XZ> allies = {};
    std::vector<XZ> dying = {};
    std::optional<XZ> castle = std::nullopt;
};

void runLink(const LinkCase& c) {
    SCOPED_TRACE(c.what);
    UnitStage st;
    const XZ end{4, 8};
    eng::Object* rudy = st.placeAt(Side::Red, "Rudy", 4, 6);
    toy& me = UnitStage::unitOf(rudy);
    eng::Object* first = enemyAt(st, 4, 7);
    auto& probe = st.probe(rudy);
    probe.scores = {{UnitStage::moveOf(first)->name(), 1000}}; // the hub's first choice
    std::vector<eng::Object*> placed;
    for (XZ o : c.enemies)
        placed.push_back(UnitStage::moveOf(enemyAt(st, end.x + o.x, end.z + o.z)));
    for (XZ o : c.allies)
        st.placeAt(Side::Red, "Vudoz", end.x + o.x, end.z + o.z);
    for (XZ o : c.dying)
        UnitStage::moveOf(enemyAt(st, end.x + o.x, end.z + o.z))->setTag("death");
    if (c.castle) st.castlePart(Side::Blue, end.x + c.castle->x, end.z + c.castle->z);
    eng::Object* own = st.hub().team(Side::Red);
    for (int i = 0; i < own->childCount(); ++i)
        if (own->child(i) != rudy) UnitStage::unitOf(own->child(i)).lockAttack = true; // only Rudy attacks
    const int calls = st.attackTimes().calls;
    tt::testing::attackPhase(st, "red", 1, 0.f);
    ASSERT_TRUE(st.world().runUntil([&] { return st.hub().state().cycle.word() == "blue"; }, 20.f));
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    ASSERT_GE(probe.saved.size(), 1u);
    EXPECT_EQ(probe.saved[0].get(), UnitStage::moveOf(first));
    if (!c.next) {
        EXPECT_EQ(probe.saved.size(), 1u);
        EXPECT_EQ(UnitStage::unitOf(first).lives, 500 - me.damage); // hit once, never again
        EXPECT_TRUE(onTile(st, rudy, end.x, end.z));
    } else {
        ASSERT_GE(probe.saved.size(), 2u);
        eng::Object* want = st.tile(end.x + c.next->x, end.z + c.next->z)->child(0);
        EXPECT_EQ(probe.saved[1].get(), want)
            << probe.saved[1]->name() << " on " << probe.saved[1]->parent()->name();
    }
    EXPECT_TRUE(rudyOf(rudy)->attackerd.empty());
}

TEST(RudyChain, TheNeighbourAtXPlusOneBeatsTheOneAtXMinusOne) {
    runLink({"two neighbours", {{-1, 0}, {1, 0}}, XZ{1, 0}});
}

TEST(RudyChain, TheLastQualifyingNeighbourInScanOrderIsTheNextLink) {
    // Winner first; (0, -1) is the first victim, hit already.
    const std::vector<XZ> precedence{{1, 1}, {1, 0}, {1, -1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    for (size_t i = 0; i < precedence.size(); ++i) {
        const std::vector<XZ> from(precedence.begin() + static_cast<long>(i), precedence.end());
        std::string what =
            "winner (" + std::to_string(precedence[i].x) + ", " + std::to_string(precedence[i].z) + ")";
        runLink({what.c_str(), from, precedence[i]});
    }
}

TEST(RudyChain, OnlyEnemiesNotHitYetGetAnOrder) {
    const LinkCase cases[] = {
        {"the first victim beside the dash end is the only one: the chain ends", {}, std::nullopt},
        {"allies and dying units never get an order", {}, std::nullopt, {{1, 0}, {1, 1}}, {{-1, 0}, {0, 1}}},
        {"a castle point is a link", {}, XZ{-1, 1}, {}, {}, XZ{-1, 1}},
        {"an enemy behind an ally still does", {{-1, -1}}, XZ{-1, -1}, {{1, 1}}},
    };
    for (const LinkCase& c : cases)
        runLink(c);
}

TEST(RudyChain, EachCastlePointIsALinkOfItsOwn) {
    UnitStage st;
    eng::Object* rudy = st.placeAt(Side::Red, "Rudy", 4, 4);
    toy& me = UnitStage::unitOf(rudy);
    st.castlePart(Side::Blue, 4, 3);
    st.castlePart(Side::Blue, 5, 2);
    CastleHub& castle = st.castle(Side::Blue);
    const int lives = castle.lives;
    const int calls = st.attackTimes().calls;
    tt::testing::attackPhase(st, "red", 1, 0.f);
    ASSERT_TRUE(st.world().runUntil([&] { return st.hub().state().cycle.word() == "blue"; }, 20.f));
    // (4, 4) hits (4, 3), dashes to (4, 2), hits (5, 2), dashes to (6, 2); only hit points are left
    EXPECT_EQ(castle.lives, lives - 2 * me.damage);
    EXPECT_TRUE(onTile(st, rudy, 6, 2));
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_TRUE(rudyOf(rudy)->attackerd.empty());
}

// Rudy on (4, 6) with a chain of two links ahead: the pawn on (4, 7), and the one on (5, 8) beside
// the first dash end (4, 8).
struct TwoLinks {
    UnitStage st;
    eng::Object* rudy = st.placeAt(Side::Red, "Rudy", 4, 6);
    eng::Object* first = enemyAt(st, 4, 7);
    eng::Object* second = enemyAt(st, 5, 8);
};

// Rudy falls while his chain runs: his death hands the phase on, and the chain neither orders nor
// finishes again.
TEST(RudyChain, FallingMidChainEndsTheAttackOnce) {
    enum class When { Dashing, BeforeTheSecondHit };
    for (When when : {When::Dashing, When::BeforeTheSecondHit}) {
        SCOPED_TRACE(when == When::Dashing ? "during the first dash" : "after the second order");
        TwoLinks t;
        UnitStage& st = t.st;
        eng::Object *rudy = t.rudy, *first = t.first, *second = t.second;
        toy& me = UnitStage::unitOf(rudy);
        RudyToy* r = rudyOf(rudy);
        auto& probe = st.probe(rudy);
        const int calls = st.attackTimes().calls;
        tt::testing::attackPhase(st, "red", 1, 0.f);
        if (when == When::Dashing)
            ASSERT_TRUE(st.world().runUntil([&] { return r->dashing(); }, 5.f));
        else
            ASSERT_TRUE(st.world().runUntil([&] { return probe.saved.size() == 2; }, 5.f));
        const int damage = me.damage;
        const size_t orders = probe.saved.size();
        me.attacked(me.lives + 1000, nullptr);
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
        EXPECT_FALSE(r->inChain());
        EXPECT_TRUE(r->attackerd.empty());
        // his death clip ends with his removal: watch him by a handle from here on
        const eng::ObjectRef move = UnitStage::moveOf(rudy)->ref();
        bool orderedAgain = false;
        ASSERT_TRUE(st.world().runUntil(
            [&] {
                if (auto* p = move ? move->getComponent<tt::testing::UnitProbe>() : nullptr)
                    orderedAgain = orderedAgain || p->saved.size() != orders;
                return st.hub().state().cycle.word() == "blue";
            },
            20.f));
        EXPECT_FALSE(orderedAgain);
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
        EXPECT_EQ(UnitStage::unitOf(first).lives, 500 - damage);
        EXPECT_EQ(UnitStage::unitOf(second).lives, 500); // the second blow never lands
        EXPECT_EQ(orders, when == When::Dashing ? 1u : 2u);
    }
}

TEST(RudyChain, CagedAfterAHitHeDoesNotDash) {
    UnitStage st;
    eng::Object* rudy = st.placeAt(Side::Red, "Rudy", 4, 6);
    toy& me = UnitStage::unitOf(rudy);
    eng::Object* foe = enemyAt(st, 4, 7);
    const int calls = st.attackTimes().calls;
    tt::testing::orderAttack(rudy, UnitStage::moveOf(foe));
    me.lockAttack = true; // the struck unit's reaction can lock him
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 5.f));
    EXPECT_TRUE(onTile(st, rudy, 4, 6));
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(RudyScore, ThirtyOffPerEnemyUnitAroundTheGoal) {
    struct Case {
        const char* what;
        XZ goal;
        std::vector<XZ> enemies;
        int change;
        bool houseAndCastle = false;
        bool ally = false;
    };
    const Case cases[] = {
        {"nobody around", {4, 4}, {}, 0},
        {"three around, one on the goal itself", {4, 4}, {{3, 3}, {4, 4}, {5, 5}}, -90},
        {"two steps away does not count", {4, 4}, {{6, 4}, {4, 2}}, 0},
        {"houses, castle points and allies do not count", {4, 4}, {{5, 4}}, -30, true, true},
        {"a corner counts its on-board tiles only", {0, 0}, {{0, 1}, {1, 1}}, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitStage st;
        eng::Object* rudy = st.place(Side::Red, "Rudy", 4, 12);
        toy& me = UnitStage::unitOf(rudy);
        for (XZ e : c.enemies)
            enemyAt(st, e.x, e.z);
        if (c.houseAndCastle) {
            st.block(3, 3)->setTag("blueHouse");
            st.castlePart(Side::Blue, 3, 4);
        }
        if (c.ally) st.placeAt(Side::Red, "Vudoz", 5, 5);
        me.weight = 25; // what the target scan left
        UnitStage::moveOf(rudy)->send("placeWeight", eng::ObjectRef(st.tile(c.goal.x, c.goal.z)));
        EXPECT_EQ(me.weight, 25 + c.change);
    }
}

} // namespace

// Two clients in one room, Rudy on both sides: each chain is chosen by the client of the side in turn
// and reaches the other as one order per link; both boards end the same.
namespace tt::testing {
namespace {

DeckSpec rudyDeck() {
    DeckSpec d;
    d.slots = {{"Rudy", 1, 1}, {"Vudoz", 1, 2}, {"Adam", 1, 1},   {"Charlie", 1, 1},
               {"Poco", 1, 1}, {"Zaza", 1, 1},  {"Murphy", 1, 1}, {"Neal", 1, 1}};
    return d;
}

struct RelayedRudy : ::testing::Test {
    TwoClientMatch m{rudyDeck(), rudyDeck()};

    void expectSameBoards(const char* when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
    static int livesAt(MatchClient& c, XZ at) {
        eng::Object* move = c.tile(at.x, at.z)->childCount() ? c.tile(at.x, at.z)->child(0) : nullptr;
        eng::Object* body = move ? c.hub().bodyOf(*move) : nullptr;
        return body ? body->getComponent<tt::toy>()->lives : -1;
    }
    // After side s's attack phase: on both clients its Rudy stands on `end` with his chain closed, each
    // of the two pawns took one blow, and each client's Rudy got exactly two orders (one per link).
    void expectChain(Side s, XZ end, XZ a, XZ b, int damage) {
        SCOPED_TRACE(sideWord(s));
        ASSERT_TRUE(m.endTurn(s));
        expectSameBoards("after the attack phase");
        for (MatchClient* c : {&m.red(), &m.blue()}) {
            eng::Object* move =
                c->tile(end.x, end.z)->childCount() ? c->tile(end.x, end.z)->child(0) : nullptr;
            RudyToy* r = move ? move->getComponent<RudyToy>() : nullptr;
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->attackerd.empty());
            EXPECT_FALSE(r->inChain());
            EXPECT_EQ(move->getComponent<UnitProbe>()->attacks, 2);
            EXPECT_EQ(livesAt(*c, a), 500 - damage);
            EXPECT_EQ(livesAt(*c, b), 500 - damage);
        }
    }
};

TEST_F(RelayedRudy, ChainsOnBothSidesLeaveTheSameBoards) {
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    m.red().hub().StartGame();
    m.frames(3);
    // Placement: Rudy (slot 0) and two pawns (slot 1) per side, on each side's own half, on tiles
    // the match's obstacles leave free (one stands on (2, 12)).
    const XZ redPlaced[] = {{0, 12}, {1, 12}, {3, 12}}, bluePlaced[] = {{0, 2}, {1, 2}, {2, 2}};
    for (int i = 0; i < 3; ++i)
        for (Side s : {Side::Red, Side::Blue}) {
            m.client(s).hub().changeStatue(i == 0 ? 0 : 1);
            const XZ at = s == Side::Red ? redPlaced[i] : bluePlaced[i];
            m.tap(s, at.x, at.z);
            m.frames(3);
        }
    expectSameBoards("after placement");
    ASSERT_EQ(snapshot(m.red().hub()).size(), 6u) << describe(snapshot(m.red().hub()));
    ASSERT_TRUE(m.untilBoth("red", 60));
    // Red Rudy on (1, 9) beside the blue pawn on (1, 8), the other blue pawn on (2, 7);
    // blue Rudy on (7, 5) beside the red pawn on (7, 6), the other red pawn on (6, 7).
    m.standAlike(0, 12, 1, 9, 1000);
    m.standAlike(1, 12, 7, 6, 500);
    m.standAlike(3, 12, 6, 7, 500);
    m.standAlike(0, 2, 7, 5, 1000);
    m.standAlike(1, 2, 1, 8, 500);
    m.standAlike(2, 2, 2, 7, 500);
    m.frames(2);
    expectSameBoards("set out");
    for (MatchClient* c : {&m.red(), &m.blue()})
        for (XZ at : {XZ{1, 9}, XZ{7, 5}}) {
            eng::Object* move = c->tile(at.x, at.z)->child(0);
            ASSERT_NE(move->getComponent<RudyToy>(), nullptr);
            move->addComponent<UnitProbe>();
        }
    const int damage = m.red().hub().bodyOf(*m.red().tile(1, 9)->child(0))->getComponent<tt::toy>()->damage;
    // Red's chain: (1, 9) hits (1, 8), dashes to (1, 7), hits (2, 7), dashes to (3, 7), ends.
    expectChain(Side::Red, {3, 7}, {1, 8}, {2, 7}, damage);
    // Blue's chain: (7, 5) hits (7, 6), dashes to (7, 7), hits (6, 7), dashes to (5, 7), ends.
    expectChain(Side::Blue, {5, 7}, {7, 6}, {6, 7}, damage);
    // The hub drops an order from the side not in turn: none was sent.
    for (auto* c : {&m.red(), &m.blue()})
        for (const auto& e : c->world().log().entries())
            EXPECT_EQ(e.message.find("dropped"), std::string::npos) << e.message;
}

} // namespace
} // namespace tt::testing
