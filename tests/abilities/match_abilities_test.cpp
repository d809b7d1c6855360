// A relayed two-client match with these abilities on both sides: cages, shields, counters, block
// strikes, splashes, rushes, heals, poison, dash chains and disguises all run on both phones from the same relayed calls, and
// the boards stay identical turn after turn.
#include "tests/battle/support/hub_match.cpp"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"
#include "battle/count_hub.h"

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
};

struct AbilityMatch : ::testing::TestWithParam<Decks> {
    TwoClientMatch m{deck(GetParam().red), deck(GetParam().blue)};

    void expectSameBoards(const char* when) {
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << when << "\n" << why;
    }
    void endTurn(Side s) {
        auto& c = m.client(s);
        m.until([&] { return c.hub().countTerm->timeLeft < c.hub().countTime - 2.5f; }, 5);
        c.hub().countTerm->CloseTurn();
        const std::string next(sideWord(otherSide(s)));
        ASSERT_TRUE(m.until(
            [&] { return m.red().hub().termStatue == next && m.blue().hub().termStatue == next; }, 60))
            << "no turn start after " << sideWord(s);
    }
};

TEST_P(AbilityMatch, BoardsStayIdenticalThroughAttackPhasesWithAbilitiesOnBothSides) {
    m.until([&] { return !m.red().hub().MainCameraMove && !m.blue().hub().MainCameraMove; }, 10);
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
    ASSERT_TRUE(
        m.until([&] { return m.red().hub().termStatue == "red" && m.blue().hub().termStatue == "red"; }, 40));

    for (int round = 0; round < 4; ++round) {
        endTurn(Side::Red);
        expectSameBoards("after red's attack phase");
        endTurn(Side::Blue);
        expectSameBoards("after blue's attack phase");
        if (HasFailure()) break;
    }
    // the abilities fought: units were hit (or fell) on both boards alike
    int hurt = 0;
    for (Side s : {Side::Red, Side::Blue})
        if (auto* team = m.red().hub().team(s))
            for (int i = 0; i < team->childCount(); ++i)
                if (auto* u = team->child(i)->getComponent<tt::toy>(); u && u->lives < u->firstLives) ++hurt;
    EXPECT_TRUE(hurt > 0 || snapshot(m.red().hub()).size() < placed);
    EXPECT_EQ(m.red().castle(Side::Blue).lives, m.blue().castle(Side::Blue).lives);
    EXPECT_EQ(m.red().castle(Side::Red).lives, m.blue().castle(Side::Red).lives);
    EXPECT_EQ(m.red().hub().turn, m.blue().hub().turn);
    EXPECT_GE(m.red().hub().turn, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Toys, AbilityMatch,
    ::testing::Values(Decks{{"Charlie", "Baba", "Murphy", "Tailor", "Yaro", "Neal", "Zaza", "Poco"},
                            {"Jefferson", "Baxter", "James", "Rex", "Charlie", "Poco", "Zaza", "Murphy"}},
                      Decks{{"Nero", "Rudolph", "Hunter", "Grace", "Bianca", "Rania", "Jerome", "Justin"},
                            {"Rania", "Jerome", "Justin", "Nero", "Rudolph", "Hunter", "Grace", "Bianca"}},
                      Decks{{"Rudy", "Edgar", "Mattew", "Walter", "Sabrina", "Dino", "Esteban", "Umberto"},
                            {"Edgar", "Rudy", "Umberto", "Mattew", "Dino", "Walter", "Esteban", "Sabrina"}}));

} // namespace
} // namespace tt::testing
