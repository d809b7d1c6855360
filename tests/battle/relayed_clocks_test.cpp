// Relayed matches on real clocks: each client steps at its own (optionally jittered) frame rate on one
// shared wall clock, the room hub delays every call, and the two boards must still come out the same.
// Each case below is one way the boards used to part: a follow-up order inside one attack arriving
// before the watching client's previous shot or leap had ended, a give-up while a blow flies, a castle
// volley onto a cell a unit moves into, and the Elf heal on a unit leaving the healed rows.
#include <gtest/gtest.h>

#include "battle/attack_step.h"
#include "battle/battle_hub.h"
#include "battle/board_digest.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "rules/ticks.h"
#include "services/rooms/local_hub.h"
#include "services/rooms/room_view.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct ClockCase {
    const char* name;
    FrameClock red, blue;
    int delay; // frames the hub holds each call
};

// Unequal, jittered clocks and delays: the configurations under which boards used to part.
const ClockCase kClocks[] = {
    {"red60_blue45", {60, 0, 1}, {45, 0, 2}, 0},
    {"red45_blue60_delay2", {45, 0, 3}, {60, 0, 4}, 2},
    {"red30j_blue60j_delay1", {30, 0.3f, 5}, {60, 0.3f, 6}, 1},
    {"both60j40_delay6", {60, 0.4f, 7}, {60, 0.4f, 8}, 6},
};

DeckSpec deckOf(const std::string& race, std::vector<std::tuple<std::string, int, int>> first) {
    DeckSpec d = defaultDeck(race);
    for (auto& [name, level, count] : d.slots)
        count = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        d.slots[i] = first[i];
    return d;
}

tt::toy* unitAt(MatchClient& c, int x, int z) {
    auto* t = c.tile(x, z);
    auto* move = t && t->childCount() ? t->child(0) : nullptr;
    eng::Object* body = move ? c.hub().bodyOf(*move) : nullptr;
    return body ? body->getComponent<tt::toy>() : nullptr;
}

tt::toy* unitNamed(MatchClient& c, const std::string& name) {
    for (Side s : {Side::Red, Side::Blue})
        if (auto* b = c.hub().team(s)->findChild(name)) return b->getComponent<tt::toy>();
    return nullptr;
}

class Clocked : public ::testing::TestWithParam<ClockCase> {
  protected:
    std::unique_ptr<TwoClientMatch> m;
    std::vector<std::pair<int, int>> placed; // where each placement went
    int placeSeconds = 0;                    // set: the placement's time (else the game's)
    // Stands the i-th placed unit on (x, z), alike on both clients.
    void standPlaced(std::size_t i, int x, int z, int lives = 0) {
        ASSERT_LT(i, placed.size());
        if (placed[i] != std::pair{x, z})
            m->standAlike(placed[i].first, placed[i].second, x, z, lives);
        else if (lives > 0)
            m->standAlike(x, z, x, z, lives);
    }

    // Both clients enter with these decks, then run on the case's clocks. Placement: each (slot, x, z)
    // tapped by its side; the match then waits for red's first turn.
    void start(const DeckSpec& red, const DeckSpec& blue,
               std::vector<std::tuple<Side, int, int, int>> place) {
        m = std::make_unique<TwoClientMatch>(red, blue);
        m->roomHub().setLatencyFrames(GetParam().delay);
        m->clocks(GetParam().red, GetParam().blue);
        if (placeSeconds > 0)
            for (auto* c : {&m->red(), &m->blue()})
                c->hub().setRules({.placementTicks = ticks::of(placeSeconds)});
        m->untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
        m->red().hub().StartGame();
        ASSERT_TRUE(m->untilBoth("all", 3));
        // Each unit on its tile, or (an obstacle there) on the next free one along the row.
        for (auto [s, slot, x, z] : place) {
            m->client(s).hub().changeStatue(slot);
            for (int k = 0; k < 9; ++k) {
                const int tx = (x + k) % 9;
                auto* t = m->client(s).tile(tx, z);
                if (!t || t->childCount() > 0) continue;
                m->tap(s, tx, z);
                m->seconds(0.1f);
                if (m->client(s).tile(tx, z)->childCount() > 0) {
                    placed.emplace_back(tx, z);
                    break;
                }
            }
        }
        m->seconds(0.5f);
        ASSERT_TRUE(m->untilBoth("red", 40));
    }
    void expectSame(const char* when) {
        const std::string a = boardText(m->red().hub()), b = boardText(m->blue().hub());
        EXPECT_EQ(a, b) << when << " (" << GetParam().name << ")";
    }
    void noErrors() {
        for (auto* c : {&m->red(), &m->blue()})
            for (const auto& e : c->world().log().entries())
                EXPECT_TRUE(e.kind != eng::LogKind::Error) << e.message;
    }
    // Selects the unit of side s on (x, z) with a tap and taps (tx, tz) once it is offered.
    bool move(Side s, int x, int z, int tx, int tz) {
        m->tap(s, x, z);
        auto* t = m->client(s).tile(tx, tz);
        if (!t || t->tag() != "pointTile") return false;
        m->tap(s, tx, tz);
        return true;
    }
    // Presses side s's own castle for `hold` seconds and lets go: aim, then fire.
    void castleShot(Side s, float hold) {
        auto& c = m->client(s);
        eng::Object* point = nullptr;
        for (int x = 0; x <= c.hub().CubeX && !point; ++x) {
            auto* t = c.tile(x, s == Side::Red ? c.hub().CubeZ : 0);
            if (t && t->childCount() && t->child(0)->tag() == castleTag(s)) point = t->child(0);
        }
        ASSERT_NE(point, nullptr);
        c.press(point->transform().position() + eng::Vec3{0, 0.9f, 0});
        m->seconds(hold);
        c.release();
        m->nextFrameOf(s);
    }
};

// Rania fires three times at a target that outlives them, Nero chains from a kill to a second enemy:
// both counted alike by both clients.
TEST_P(Clocked, InAttackFollowUpsCountAlike) {
    start(deckOf("HUMAN", {{"Rania", 1, 1}, {"Nero", 1, 1}}), deckOf("HUMAN", {{"Justin", 1, 3}}),
          {{Side::Red, 0, 7, 9},
           {Side::Red, 1, 2, 12},
           {Side::Blue, 0, 7, 5},
           {Side::Blue, 0, 5, 4},
           {Side::Blue, 0, 3, 3}});
    ASSERT_EQ(snapshot(m->red().hub()).size(), 5u) << describe(snapshot(m->red().hub()));
    // Rania on (7, 9) has one target in reach, a tough one on (7, 6). Nero on (2, 12) is a knight's jump
    // from a dying enemy on (3, 10), and that one a knight's jump from a tough one on (1, 9).
    standPlaced(0, 7, 9);
    standPlaced(1, 2, 12);
    standPlaced(2, 7, 6, 1000);
    standPlaced(3, 3, 10, 1);
    standPlaced(4, 1, 9, 1000);
    m->frames(2);
    const int rania = unitAt(m->red(), 7, 9)->damage, nero = unitAt(m->red(), 2, 12)->damage;
    const std::string tough = m->red().tile(7, 6)->child(0)->name(),
                      second = m->red().tile(1, 9)->child(0)->name();
    const std::string prey = m->red().tile(3, 10)->child(0)->name();
    ASSERT_TRUE(m->endTurn(Side::Red)) << GetParam().name;
    m->seconds(1);
    for (auto* c : {&m->red(), &m->blue()}) {
        auto* t = unitNamed(*c, tough);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->lives, 1000 - 3 * rania) << "Rania's three shots on " << c->record().wPlayer;
        auto* p = unitNamed(*c, prey);
        EXPECT_TRUE(!p || p->lives <= 0) << "Nero's first leap kills";
        auto* s2 = unitNamed(*c, second);
        ASSERT_NE(s2, nullptr);
        EXPECT_EQ(s2->lives, 1000 - nero) << "Nero's chain leap lands once";
    }
    expectSame("after red's attack phase");
    noErrors();
}

// A side gives up while its unit's shots are still flying at the other castle: the blows in flight
// land on both clients before the drain, and none after it.
TEST_P(Clocked, GiveUpWithABlowInFlight) {
    start(deckOf("HUMAN", {{"Rania", 1, 1}}), deckOf("HUMAN", {{"Justin", 1, 1}}),
          {{Side::Red, 0, 4, 9}, {Side::Blue, 0, 1, 5}});
    standPlaced(0, 4, 2); // in reach of blue's castle
    standPlaced(1, 8, 6);
    m->frames(2);
    auto& red = m->red();
    red.hub().setRules({.giveUpTurn = 0});
    m->until([&] { return red.hub().countTerm->endTurnOpen(); }, 5);
    red.hub().countTerm->CloseTurn();
    // The moment red's own client sees a shot under way, red gives up.
    ASSERT_TRUE(m->until(
        [&] {
            auto* u = unitAt(red, 4, 2);
            auto* st = u && u->move ? u->move->getComponent<AttackStepState>() : nullptr;
            return st && st->stepUnderWay();
        },
        20));
    red.hub().ShootTheGiveUp();
    ASSERT_TRUE(
        m->until([&] { return red.castle(Side::Red).fallen() && m->blue().castle(Side::Red).fallen(); }, 20));
    m->seconds(3);
    EXPECT_EQ(red.castle(Side::Blue).lives, m->blue().castle(Side::Blue).lives);
    EXPECT_LT(red.castle(Side::Blue).lives, red.castle(Side::Blue).firstLives) << "the blow in flight landed";
    for (auto* c : {&m->red(), &m->blue()}) {
        EXPECT_FALSE(c->castle(Side::Blue).fallen());
        EXPECT_EQ(c->hub().verdict(), BattleHub::Verdict::Agreed);
        EXPECT_EQ(c->endCanvasActivations(), 1);
    }
    expectSame("after the give-up");
    noErrors();
}

// Red fires the goblin cannon at a blue unit and at once moves one of its own units into the splash:
// the move waits for the volley on both clients, so the mover is hit on neither.
TEST_P(Clocked, VolleyOntoACellAUnitMovesInto) {
    start(deckOf("GOBLINE", {{"Adam", 1, 1}}), deckOf("HUMAN", {{"Justin", 1, 1}}),
          {{Side::Red, 0, 3, 9}, {Side::Blue, 0, 4, 5}});
    standPlaced(0, 3, 9);
    standPlaced(1, 4, 7, 1000);
    // The castle's candidate cells are drawn at the turn start: again now the target stands in the zone.
    for (auto* c : {&m->red(), &m->blue()})
        c->hub().targetLine("GOBLINE", "red");
    m->frames(2);
    const std::string mover = m->red().tile(3, 9)->child(0)->name();
    const int moverLives = unitAt(m->red(), 3, 9)->lives;
    castleShot(Side::Red, 2.6f);
    ASSERT_TRUE(move(Side::Red, 3, 9, 3, 8)) << "no move offered into the splash";
    m->seconds(5);
    for (auto* c : {&m->red(), &m->blue()}) {
        EXPECT_LT(unitAt(*c, 4, 7)->lives, 1000) << "the cannon struck its target";
        auto* u = unitNamed(*c, mover);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->lives, moverLives) << "the mover was not yet in the splash when the volley was fired";
        EXPECT_EQ(u->move->parent(), c->tile(3, 8));
    }
    expectSame("after the volley and the move");
    noErrors();
}

// Red's Elf heal, then at once a move of a wounded unit from row 8 (healed) to row 7 (not healed): the
// heal reaches the units that stood in the rows when it was fired, on both clients.
TEST_P(Clocked, ElfHealOnAUnitLeavingTheRows) {
    start(deckOf("ELF", {{"Adam", 1, 1}}), deckOf("HUMAN", {{"Justin", 1, 1}}),
          {{Side::Red, 0, 3, 9}, {Side::Blue, 0, 6, 4}});
    // A column whose row-7 cell the obstacles leave free.
    int x = 0;
    while (x < m->red().hub().CubeX && m->red().tile(x, 7)->childCount() > 0)
        ++x;
    ASSERT_EQ(m->red().tile(x, 7)->childCount(), 0) << "no free cell on row 7";
    standPlaced(0, x, 8);
    standPlaced(1, 6, 4);
    m->frames(2);
    for (auto* c : {&m->red(), &m->blue()})
        unitAt(*c, x, 8)->attacked(3, nullptr);
    m->frames(2);
    const int wounded = unitAt(m->red(), x, 8)->lives;
    castleShot(Side::Red, 0.8f);
    ASSERT_TRUE(move(Side::Red, x, 8, x, 7)) << "no move offered to row 7";
    m->seconds(4);
    for (auto* c : {&m->red(), &m->blue()}) {
        auto* u = unitAt(*c, x, 7);
        ASSERT_NE(u, nullptr) << "the unit moved";
        EXPECT_GT(u->lives, wounded) << "healed: it stood in the rows when the heal was fired";
    }
    expectSame("after the heal and the move");
    noErrors();
}

INSTANTIATE_TEST_SUITE_P(Clocks, Clocked, ::testing::ValuesIn(kClocks),
                         [](const ::testing::TestParamInfo<ClockCase>& i) {
                             return std::string(i.param.name);
                         });

// The end of a match under a relay slower than the input delay: one client runs well behind the other,
// so calls it sends shortly before the end are still on their way when the other client reaches it.
class ClockedEnd : public Clocked {
  protected:
    void startSmall() {
        // A relay slower than the input delay slows both games down: a short placement.
        placeSeconds = 6;
        start(deckOf("HUMAN", {{"Adam", 1, 2}}), deckOf("HUMAN", {{"Justin", 1, 1}}),
              {{Side::Red, 0, 3, 10}, {Side::Red, 0, 5, 10}, {Side::Blue, 0, 4, 4}});
    }
    bool bothDecided(float seconds) {
        return m->until(
            [&] {
                return m->red().hub().verdict() != BattleHub::Verdict::Pending &&
                       m->blue().hub().verdict() != BattleHub::Verdict::Pending;
            },
            seconds);
    }
};

// Frames drawn slowly against a relay delay counted in frames: a relay round trip far longer than the
// input delay, so the lockstep runs both games at about half speed. Once one client reaches the end it
// runs at full speed, and what the other sent just before its own end reaches it only after that tick.
const ClockCase kSlowRelay[] = {
    {"red30j30_blue40j20_delay10", {30, 0.3f, 9}, {40, 0.2f, 10}, 10},
    {"red40j20_blue30_delay12", {40, 0.2f, 11}, {30, 0, 12}, 12},
    {"red30_blue30j30_delay10", {30, 0, 13}, {30, 0.3f, 14}, 10},
};

// Blue gives up while red, in its move phase, sends a move for a tick after the end. Blue reaches the
// end first, and still waits for what red sent before it got there: the move takes effect (refused,
// the match being over) at its own tick on both clients, and the end digests agree.
TEST_P(ClockedEnd, AMoveOnItsWayAtTheEndTakesEffectAtItsTickOnBoth) {
    startSmall();
    auto& red = m->red();
    auto& blue = m->blue();
    const auto [x, z] = placed[0];
    // A tap in a frame the gate holds reaches no tick: a player taps again.
    eng::Object* offered = nullptr;
    for (int tries = 0; tries < 5 && !offered; ++tries) {
        m->tap(Side::Red, x, z);
        for (int tx = 0; tx <= red.hub().CubeX && !offered; ++tx)
            for (int tz = 0; tz <= red.hub().CubeZ && !offered; ++tz)
                if (auto* t = red.tile(tx, tz); t && t->tag() == "pointTile") offered = t;
    }
    ASSERT_NE(offered, nullptr) << "no move offered";
    blue.hub().setRules({.giveUpTurn = 0});
    blue.hub().ShootTheGiveUp();
    const long end = blue.hub().battleTick() + BattleHub::kInputDelay;
    // Red taps the destination a few ticks before its own end: the move is stamped after it.
    ASSERT_TRUE(m->until([&] { return red.hub().battleTick() >= end - 3; }, 5));
    ASSERT_FALSE(red.hub().state().cycle.ended());
    red.press(offered->transform().position());
    m->nextFrameOf(Side::Red);
    red.release();
    ASSERT_TRUE(bothDecided(30)) << GetParam().name;
    m->seconds(3);
    bool sentPastTheEnd = false;
    for (const LoggedCall& c : red.hub().callLog().calls)
        sentPastTheEnd |= c.name == "MovingToy" && c.tick > end;
    EXPECT_TRUE(sentPastTheEnd) << "the move was sent for a tick after the end";
    for (auto* c : {&red, &blue}) {
        EXPECT_EQ(c->hub().verdict(), BattleHub::Verdict::Agreed);
        EXPECT_EQ(c->endCanvasActivations(), 1);
    }
    expectSame("after the give-up");
    noErrors();
}

// A call for a tick the other client has already run comes only from a broken client. It is not
// applied at another tick: the receiver logs it and ends the match undecided, and tells the sender,
// which ends it undecided too. Neither writes a result.
TEST_P(ClockedEnd, ACallForATickAlreadyRunEndsTheMatchUndecidedOnBoth) {
    startSmall();
    auto& red = m->red();
    auto& blue = m->blue();
    const auto [x, z] = placed[0];
    const std::string unit = red.tile(x, z)->child(0)->name();
    const long stale = std::min(red.hub().battleTick(), blue.hub().battleTick()) - 1;
    const std::size_t calls = blue.hub().callLog().calls.size();
    red.hub().relay->call("MovingToy", rooms::Target::Others, static_cast<int>(stale), tileName(x, z - 1),
                          unit, 1);
    ASSERT_TRUE(bothDecided(10)) << GetParam().name;
    m->seconds(3);
    for (auto* c : {&red, &blue}) {
        EXPECT_EQ(c->hub().verdict(), BattleHub::Verdict::Disputed);
        EXPECT_TRUE(c->hub().matchOver());
        EXPECT_EQ(c->endCanvasActivations(), 1);
    }
    EXPECT_EQ(blue.hub().callLog().calls.size(), calls) << "the late call was applied";
    bool logged = false;
    for (const auto& e : blue.world().log().entries())
        logged |= e.kind == eng::LogKind::Error && e.message.find("after it ran") != std::string::npos;
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(SlowRelay, ClockedEnd, ::testing::ValuesIn(kSlowRelay),
                         [](const ::testing::TestParamInfo<ClockCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace tt::testing
