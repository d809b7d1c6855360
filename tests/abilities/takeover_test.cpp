// The opponent's client leaves in the middle of its own attack phase and the player keeps on alone.
// Every client gives the attack order itself, so nothing is taken over: the opponent's unit whose
// attack runs through several orders (Rudy's links, Walter's strikes, Nero's chain leap, Rania's shots)
// gets each exactly once here, the attack ends once, the phase once, and this client's turn starts.
#include "tests/abilities/support/ability_stage.h"
#include "tests/battle/support/hub_match.h"

#include "abilities/rudy_toy.h"
#include "abilities/unit_behaviour.h"
#include "battle/battle_dialogs.h"
#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "services/rooms/room_client.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The battle tests' two-World fixture.
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct XZ {
    int x, z;
};

constexpr int kSturdy = 5000; // lives no blow of the phase takes down

// Blue's attacker and the red units it fights in blue's attack phase. Red places three plain pawns;
// those a scene does not stand anywhere stay on their placement tiles, out of every reach.
struct Scene {
    const char* toy;
    XZ at;
    std::vector<std::pair<XZ, int>> victims; // tile, lives
    std::vector<XZ> keepFree;                // tiles the attack moves onto
    int orders;                              // attack orders the attacker gets in the phase
    int sturdyBlows;                         // blows landing on the sturdy victims
};

const Scene kScenes[] = {
    // (4, 5) hits (4, 6), dashes to (4, 7), hits (5, 8), dashes to (6, 9); nothing beside it.
    {"Rudy", {4, 5}, {{{4, 6}, kSturdy}, {{5, 8}, kSturdy}}, {{4, 7}, {6, 9}}, 2, 2},
    // Three strikes on the three pawns in front of him, whichever each search picks.
    {"Walter", {4, 5}, {{{3, 6}, kSturdy}, {{4, 6}, kSturdy}, {{5, 6}, kSturdy}}, {}, 3, 3},
    // Three shots on the three pawns in her reach.
    {"Rania", {4, 5}, {{{3, 6}, kSturdy}, {{4, 6}, kSturdy}, {{5, 6}, kSturdy}}, {}, 3, 3},
    // The leap onto (5, 6) kills; from there he leaps at (6, 8), a knight's move on, and back.
    {"Nero", {4, 4}, {{{5, 6}, 1}, {{6, 8}, kSturdy}}, {}, 2, 1},
};

// When blue's client leaves and the player on red keeps on: while red's copy of the attacker waits
// for the follow-up order, or as soon as the notice is up, while its first blow is still under way.
enum class Moment { FirstOrder, BetweenOrders };

DeckSpec deckWith(const std::string& toy) {
    DeckSpec d = defaultDeck();
    d.slots[0] = {toy, 1, 1};
    d.slots[1] = {"Vudoz", 1, 3};
    return d;
}

eng::Object* outNotice(MatchClient& c) {
    return c.hub().Canvas->findChild("userOutBattle(Clone)");
}

eng::Object* moveOn(MatchClient& c, XZ at) {
    eng::Object* t = c.tile(at.x, at.z);
    return t && t->childCount() ? t->child(0) : nullptr;
}

tt::toy* unitOn(MatchClient& c, XZ at) {
    eng::Object* move = moveOn(c, at);
    eng::Object* body = move ? c.hub().bodyOf(*move) : nullptr;
    return body ? body->getComponent<tt::toy>() : nullptr;
}

// Side s places `count` units of deck slot `slot`, one a column from `column` on, each on the first
// free row of its own half.
void place(TwoClientMatch& m, Side s, int slot, int column, int count) {
    m.client(s).hub().changeStatue(slot);
    for (int i = 0; i < count; ++i)
        for (int row : s == Side::Red ? std::vector<int>{10, 11, 12} : std::vector<int>{4, 3, 2}) {
            const size_t before = snapshot(m.red().hub()).size();
            m.tap(s, column + i, row);
            m.frames(3);
            if (snapshot(m.red().hub()).size() > before) break;
        }
}

std::vector<XZ> unitsOf(MatchClient& c, Side s) {
    std::vector<XZ> found;
    const std::string tag = s == Side::Red ? "redTile" : "blueTile";
    for (int x = 0; x <= c.hub().CubeX; ++x)
        for (int z = 0; z <= c.hub().CubeZ; ++z)
            if (eng::Object* move = moveOn(c, {x, z}); move && move->tag() == tag) found.push_back({x, z});
    return found;
}

void runScene(const Scene& sc, Moment when) {
    TwoClientMatch m{deckWith(sc.toy), deckWith(sc.toy)};
    m.red().hub().StartGame();
    m.frames(3);
    place(m, Side::Blue, 0, 4, 1);
    place(m, Side::Red, 1, 0, 3);
    ASSERT_EQ(snapshot(m.red().hub()).size(), 4u) << describe(snapshot(m.red().hub()));
    ASSERT_TRUE(m.untilBoth("red", 60));

    std::vector<XZ> want{sc.at};
    for (auto& v : sc.victims)
        want.push_back(v.first);
    for (XZ t : sc.keepFree)
        want.push_back(t);
    const std::vector<XZ> blue = unitsOf(m.red(), Side::Blue), red = unitsOf(m.red(), Side::Red);
    ASSERT_EQ(blue.size(), 1u);
    ASSERT_EQ(red.size(), 3u);
    for (XZ t : want) {
        eng::Object* first = moveOn(m.red(), t);
        ASSERT_TRUE(!first || first->tag() == "blueTile")
            << "(" << t.x << ", " << t.z << ") holds " << first->name() << ": the scene needs it";
    }
    m.standAlike(blue[0].x, blue[0].z, sc.at.x, sc.at.z, kSturdy);
    for (size_t i = 0; i < sc.victims.size(); ++i)
        m.standAlike(red[i].x, red[i].z, sc.victims[i].first.x, sc.victims[i].first.z, sc.victims[i].second);
    m.frames(2);

    // Red's turn passes; blue's move phase ends and blue's client gives the orders of its attack phase.
    ASSERT_TRUE(m.endTurn(Side::Red));
    eng::Object* move = moveOn(m.red(), sc.at);
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(move->tag(), "blueTile");
    const eng::ObjectRef attacker = move->ref();
    auto* behaviour = move->getComponent<UnitBehaviour>();
    tt::toy* info = m.red().hub().bodyOf(*move)->getComponent<tt::toy>();
    const int damage = info->damage;
    auto& probe = move->addComponent<UnitProbe>();
    BattleHub& hub = m.red().hub();
    const int blueTurn = hub.state().turn;
    {
        BattleHub& b = m.blue().hub();
        m.until([&] { return b.countTerm->endTurnOpen(); }, 5);
        b.countTerm->CloseTurn();
    }
    // Blue's client leaves as soon as its attacker has its first order, or once that first blow has
    // landed (between two orders of the same attack).
    ASSERT_TRUE(m.until([&] { return probe.attacks == 1; }, 20));
    if (when == Moment::BetweenOrders) {
        ASSERT_TRUE(m.until(
            [&] { return probe.attacks > 1 || info->attackFinish || !behaviour->stepUnderWay(); }, 20));
    }
    const int ordersBefore = probe.attacks;
    rooms::roomClient(m.blue().world()).disconnect();
    ASSERT_TRUE(m.until([&] { return outNotice(m.red()) != nullptr; }, 5));

    auto& attackTimes = hub.object().addComponent<AttackTimeProbe>();
    outNotice(m.red())->getComponent<userOutBattle>()->KeepPlaying();
    // Keeping on alone takes nothing over: this client was giving the same orders all along.
    EXPECT_EQ(probe.attacks, ordersBefore);

    ASSERT_TRUE(m.until([&] { return hub.state().cycle.word() == "red" && hub.state().turn > blueTurn; }, 30))
        << "blue's attack phase never ended on the remaining client";
    m.seconds(3);
    EXPECT_EQ(hub.state().turn, blueTurn + 1);
    EXPECT_EQ(attackTimes.calls, 1) << "the attack must end exactly once";
    ASSERT_TRUE(attacker);
    EXPECT_EQ(probe.attacks, sc.orders);
    if (auto* rudy = move->getComponent<RudyToy>()) {
        EXPECT_FALSE(rudy->inChain());
        EXPECT_TRUE(rudy->attackerd.empty());
    }
    int sturdyLost = 0;
    for (auto& [at, lives] : sc.victims)
        if (lives == kSturdy) {
            tt::toy* v = unitOn(m.red(), at);
            ASSERT_NE(v, nullptr) << "(" << at.x << ", " << at.z << ")";
            sturdyLost += kSturdy - v->lives;
        }
    EXPECT_EQ(sturdyLost, sc.sturdyBlows * damage);
}

TEST(TakingOverTheAttackOrder, TheOrderGoesOnAsItWasWhenTheSideInTurnLeaves) {
    for (Moment when : {Moment::FirstOrder, Moment::BetweenOrders})
        for (const Scene& sc : kScenes) {
            SCOPED_TRACE(std::string(sc.toy) +
                         (when == Moment::FirstOrder ? " at its first order" : " between orders"));
            runScene(sc, when);
        }
}

} // namespace
} // namespace tt::testing
