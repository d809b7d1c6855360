// Two clients in one room fight with walkers, sliders, Vincent's boar and Waldo on both sides, each
// client at its own uneven frame rate and the room delaying every call; after every attack phase
// both boards are the same, and both clients counted the same boars released and pawns converted.
#include "tests/abilities/support/uneven_clocks.h"
#include "tests/battle/support/hub_match.h"

#include "abilities/vincent_toy.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

// The battle tests' two-World fixture.
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

DeckSpec abilityDeck() {
    DeckSpec d;
    d.slots = {{"Walter", 1, 1},  {"Eve", 1, 1},   {"Farrell", 1, 1}, {"Sabrina", 1, 1},
               {"Vincent", 1, 1}, {"Waldo", 1, 1}, {"Wallace", 1, 1}, {"Gili", 1, 1}};
    return d;
}

struct RelayedAbilities : ::testing::Test {
    TwoClientMatch m{abilityDeck(), abilityDeck()};
    int placedRow[2][6] = {};

    void expectSameBoards(const char* when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
    void endTurn(UnevenClocks& clocks, Side s) {
        ASSERT_TRUE(clocks.endTurn(s)) << "no turn start after " << sideWord(s);
    }
    // Stands what occupies (x, z) on (tx, tz), alike on both clients: the scripted front line.
    void stand(int x, int z, int tx, int tz, int lives = 0) {
        for (MatchClient* c : {&m.red(), &m.blue()}) {
            eng::Object* move = c->tile(x, z)->child(0);
            ASSERT_NE(move, nullptr);
            eng::Object* body = c->hub().bodyOf(*move);
            ASSERT_NE(body, nullptr);
            move->setParent(c->tile(tx, tz), true);
            move->transform().setPosition({static_cast<float>(tx), 0.02f, static_cast<float>(tz)});
            body->transform().setPosition(move->transform().position());
            if (lives > 0) body->getComponent<tt::toy>()->lives = lives;
        }
    }
};

TEST_F(RelayedAbilities, BothBoardsStayTheSame) {
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    m.red().hub().StartGame();
    m.frames(3);
    // Placement: slots 1 to 6 of each side on its own half, columns 2 to 7, on the first free row.
    for (int slot = 0; slot < 6; ++slot)
        for (Side s : {Side::Red, Side::Blue}) {
            m.client(s).hub().changeStatue(slot);
            for (int row : s == Side::Red ? std::vector<int>{10, 11, 12} : std::vector<int>{4, 3, 2}) {
                const size_t before = snapshot(m.red().hub()).size();
                m.tap(s, 2 + slot, row);
                m.frames(3);
                if (snapshot(m.red().hub()).size() > before) {
                    placedRow[s == Side::Red ? 0 : 1][slot] = row;
                    break;
                }
            }
        }
    expectSameBoards("after placement");
    ASSERT_EQ(snapshot(m.red().hub()).size(), 12u) << describe(snapshot(m.red().hub()));
    ASSERT_TRUE(m.untilBoth("red", 60));
    // Front lines face to face on rows 7 (red) and 6 (blue); both Vincents nearly dead.
    for (int slot = 0; slot < 6; ++slot) {
        const bool vincent = slot == 4;
        stand(2 + slot, placedRow[0][slot], 2 + slot, 7, vincent ? 1 : 0);
        // blue in mirrored order: each Waldo meets pawns of the other side
        stand(2 + slot, placedRow[1][slot], 7 - slot, 6, vincent ? 1 : 0);
    }
    m.frames(2);
    expectSameBoards("front lines");
    const int blueCastle = m.red().castle(Side::Blue).lives, redCastle = m.red().castle(Side::Red).lives;
    UnevenClocks clocks(m);
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            // Both Vincents fall, each client in a frame of its own; their boars charge.
            for (MatchClient* c : {&m.red(), &m.blue()}) {
                for (Side s : {Side::Red, Side::Blue})
                    for (int i = 0; i < c->hub().team(s)->childCount(); ++i)
                        if (auto* u = c->hub().team(s)->child(i)->getComponent<tt::toy>();
                            u && u->move && u->move->getComponent<VincentToy>())
                            u->attacked(u->lives + 1000, nullptr);
                clocks.step();
            }
        }
        endTurn(clocks, Side::Red);
        expectSameBoards("after red's attack phase");
        endTurn(clocks, Side::Blue);
        expectSameBoards("after blue's attack phase");
    }
    clocks.seconds(3);
    expectSameBoards("after the boars' runs");
    // the boars were released once each and the Waldos converted pawns, alike on both clients
    EXPECT_EQ(clocks.red, clocks.blue) << "red: " << clocks.red.text() << "\nblue: " << clocks.blue.text();
    EXPECT_EQ(clocks.red.boars, 2) << clocks.red.text();
    EXPECT_GE(clocks.red.conversions, 1) << clocks.red.text();
    // the boars have run to the castles and rammed them, alike on both clients
    EXPECT_LT(m.red().castle(Side::Blue).lives, blueCastle);
    EXPECT_LT(m.red().castle(Side::Red).lives, redCastle);
    EXPECT_EQ(m.red().castle(Side::Blue).lives, m.blue().castle(Side::Blue).lives);
    EXPECT_EQ(m.red().castle(Side::Red).lives, m.blue().castle(Side::Red).lives);
    for (auto* c : {&m.red(), &m.blue()})
        for (const auto& e : c->world().log().entries())
            EXPECT_EQ(e.message.find("dropped"), std::string::npos) << e.message;
}

} // namespace
} // namespace tt::testing
