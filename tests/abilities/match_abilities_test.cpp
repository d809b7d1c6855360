// A relayed two-client match with these abilities on both sides: cages, shields, counters, block
// strikes, splashes, rushes, heals, poison, chain leaps, dash chains and disguises all run on both
// phones from the same relayed calls, each phone at its own uneven frame rate and the room delaying
// every call; the boards stay identical turn after turn, and the abilities that fired are counted
// alike on both.
#include "tests/abilities/support/uneven_clocks.h"
#include "tests/battle/support/hub_match.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

namespace tt::testing {
namespace {

DeckSpec deck(std::vector<std::string> names) {
    DeckSpec d = defaultDeck();
    d.slots.clear();
    for (auto& n : names)
        d.slots.emplace_back(n, 3, 1);
    return d;
}

struct Decks {
    std::vector<std::string> red, blue;
    std::vector<int AbilityTally::*> fired; // what must have fired at least once
};

struct AbilityMatch : ::testing::TestWithParam<Decks> {
    TwoClientMatch m{deck(GetParam().red), deck(GetParam().blue)};

    void expectSameBoards(const char* when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
};

TEST_P(AbilityMatch, BoardsStayIdenticalThroughAttackPhasesWithAbilitiesOnBothSides) {
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    m.red().hub().StartGame();
    m.frames(3);
    for (int i = 0; i < 8; ++i) { // each side picks slot i on its panel and places it
        m.red().hub().targetStatue = i;
        m.blue().hub().targetStatue = i;
        m.tap(Side::Red, i, 8);
        m.tap(Side::Blue, i, 6);
    }
    m.frames(3);
    expectSameBoards("after placement");
    const auto placed = snapshot(m.red().hub()).size();
    EXPECT_GE(placed, 12u);
    ASSERT_TRUE(m.untilBoth("red", 40));

    // Front lines face to face: red's row 8 steps up to row 7, beside blue's row 6.
    for (int i = 0; i < 8; ++i)
        if (m.red().tile(i, 8)->childCount()) m.standAlike(i, 8, i, 7);
    m.frames(2);
    expectSameBoards("front lines");

    UnevenClocks clocks(m);
    // A front line this close can end the match early (a side without units); the rounds stop there.
    auto over = [&] { return m.red().hub().state().cycle.ended() && m.blue().hub().state().cycle.ended(); };
    for (int round = 0; round < 4 && !over(); ++round)
        for (Side s : {Side::Red, Side::Blue}) {
            if (over()) break;
            const bool next = clocks.endTurn(s);
            ASSERT_TRUE(next || over()) << "no turn start after " << sideWord(s);
            expectSameBoards(s == Side::Red ? "after red's attack phase" : "after blue's attack phase");
            if (HasFailure()) return;
        }
    // the abilities fought: units were hit (or fell) on both boards alike
    int hurt = 0;
    for (Side s : {Side::Red, Side::Blue})
        if (auto* team = m.red().hub().team(s))
            for (int i = 0; i < team->childCount(); ++i)
                if (auto* u = team->child(i)->getComponent<tt::toy>(); u && u->lives < u->firstLives) ++hurt;
    EXPECT_TRUE(hurt > 0 || snapshot(m.red().hub()).size() < placed);
    // and what fired, fired on both clients alike
    EXPECT_EQ(clocks.red, clocks.blue) << "red: " << clocks.red.text() << "\nblue: " << clocks.blue.text();
    for (int AbilityTally::*kind : GetParam().fired)
        EXPECT_GE(clocks.red.*kind, 1) << clocks.red.text();
    EXPECT_EQ(m.red().castle(Side::Blue).lives, m.blue().castle(Side::Blue).lives);
    EXPECT_EQ(m.red().castle(Side::Red).lives, m.blue().castle(Side::Red).lives);
    EXPECT_EQ(m.red().hub().state().turn, m.blue().hub().state().turn);
    EXPECT_TRUE(over() || m.red().hub().state().turn >= 9) << m.red().hub().state().turn;
}

INSTANTIATE_TEST_SUITE_P(
    Toys, AbilityMatch,
    ::testing::Values(Decks{{"Charlie", "Baba", "Murphy", "Tailor", "Yaro", "Neal", "Zaza", "Poco"},
                            {"Jefferson", "Baxter", "James", "Rex", "Charlie", "Poco", "Zaza", "Murphy"},
                            {&AbilityTally::cages}},
                      Decks{{"Nero", "Rudolph", "Hunter", "Grace", "Bianca", "Rania", "Jerome", "Justin"},
                            {"Rania", "Jerome", "Justin", "Nero", "Rudolph", "Hunter", "Grace", "Bianca"},
                            {&AbilityTally::tombs}},
                      Decks{{"Rudy", "Edgar", "Mattew", "Walter", "Sabrina", "Dino", "Esteban", "Umberto"},
                            {"Edgar", "Rudy", "Umberto", "Mattew", "Dino", "Walter", "Esteban", "Sabrina"},
                            {&AbilityTally::dashes, &AbilityTally::disguises}}));

} // namespace
} // namespace tt::testing
