// The castle rules as tables: what a puzzle board shows, which upgrades and unlocks are offered and what
// they cost, and how the browser steps.
#include <gtest/gtest.h>

#include "economy/castle_rules.h"
#include "records/field.h"

namespace tt {
namespace {

// Castle figures that tell races and levels apart: life 1000 + 100n + race, attack 50 + 5n, energy n,
// price 200n; unlock prices Elf 2500, Undead 2800, Gobline 3200.
Vaultmere::CastleSd record() {
    Vaultmere::CastleSd c;
    // The letters are the prefixes of the stat fields, one for each race, as in HcLi3 or EneTi5.
    for (char r : {'H', 'E', 'U', 'G'})
        for (int n = 1; n <= 13; ++n) {
            // The letter is made a string first, because adding a char to a literal would move the
            // pointer instead of joining text.
            const std::string s(1, r), l = std::to_string(n);
            // The race's character code is part of the life figure: 'H' is 72, so a Human castle
            // of level 3 has 1372, while an Elf one ('E' is 69) has 1369. A value read from the
            // wrong race is therefore visible.
            Vaultmere::setInt(c, s + "cLi" + l, 1000 + 100 * n + r);
            Vaultmere::setInt(c, s + "cAa" + l, 50 + 5 * n);
            Vaultmere::setInt(c, s + "cAe" + l, n);
            Vaultmere::setInt(c, s + "neTi" + l, 200 * n);
        }
    // Index 0 lies outside the loop and holds the unlock price. Human gets none, as it has no lock
    // to open.
    c.EneTi0 = 2500;
    c.UneTi0 = 2800;
    c.GneTi0 = 3200;
    return c;
}

// The same count for each of the nine pieces.
Pieces all(int n) {
    Pieces p;
    p.fill(n);
    return p;
}

// The index counts from 0: oneShort(5, 8) holds five of each piece but four of the ninth.
Pieces oneShort(int n, int at) {
    Pieces p = all(n);
    p[at] = n - 1;
    return p;
}

// The needed count is the castle's level, but 1 at level 0, where a locked race asks for one of
// each piece. The table looks at the first and last pieces, so a board that fills or tests fewer
// than nine is caught.
TEST(PuzzleBoard, ShowsHeldAgainstNeededAndWhetherTheCastleMayRise) {
    struct Case {
        const char* what;
        Race race;
        int level;
        Pieces held;
        const char* firstText;
        const char* lastText;
        bool lastShown, locked, top, enableUp;
    } cases[] = {
        {"locked elf, all nine", Race::Elf, 0, all(1), "1/1", "1/1", true, true, false, true},
        {"locked undead, one missing", Race::Undead, 0, oneShort(1, 8), "1/1", "0/1", false, true, false,
         false},
        {"level 5, ninth piece one short", Race::Human, 5, oneShort(5, 8), "5/5", "4/5", true, false, false,
         false},
        {"level 5, all enough",
         Race::Gobline,
         5,
         {9, 5, 5, 5, 5, 5, 5, 5, 5},
         "9/5",
         "5/5",
         true,
         false,
         false,
         true},
        {"top level whatever the pieces", Race::Human, 12, all(30), "30/12", "30/12", true, false, true,
         false},
        {"human is never locked", Race::Human, 0, all(0), "0/1", "0/1", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleBoard b = puzzleBoard(c.race, c.level, c.held);
        // The held count is not cut down to the need: nine pieces at level 5 read "9/5".
        EXPECT_EQ(b.pieceText[0], c.firstText);
        EXPECT_EQ(b.pieceText[8], c.lastText);
        // A piece shows as soon as one is held, enough or not: "4/5" is shown and "0/1" is not.
        EXPECT_EQ(b.shown[8], c.lastShown);
        EXPECT_EQ(b.locked, c.locked);
        EXPECT_EQ(b.top, c.top);
        // One flag serves both actions: it is set for a locked race with all nine pieces and for
        // an open castle with enough of each, and it stays off at the top level.
        EXPECT_EQ(b.enableUp, c.enableUp);
    }
}

// An upgrade is offered from level 1 to 11, when each piece is held at least as often as the
// level. Level 11 is the last step, 12 is the top, and level 0 belongs to quoteUnlock.
TEST(CastleUpgrade, OfferedByLevelAndPiecesAndPricedFromTheRecord) {
    const Vaultmere::CastleSd rec = record();
    struct Case {
        const char* what;
        int level;
        Pieces held;
        bool offered;
    } cases[] = {
        {"level 11, all at 11", 11, all(11), true},
        {"level 3, one piece one short", 3, oneShort(3, 4), false},
        {"level 12 is the top", 12, all(40), false},
        {"a locked castle offers no upgrade", 0, all(5), false},
        {"level 1 with one of each", 1, all(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = quoteUpgrade(Race::Elf, c.level, c.held, rec);
        // Has to stop the test on a mismatch, since the lines below read through the optional.
        ASSERT_EQ(q.has_value(), c.offered);
        if (!q) continue;
        EXPECT_EQ(q->from, c.level);
        EXPECT_EQ(q->to(), c.level + 1);
        EXPECT_EQ(q->piecesEach, c.level);
        EXPECT_EQ(q->timeChips, 200 * c.level) << "the price of L -> L+1 is stored under L";
        // At level 11 this is 1000 + 1100 + 69 = 2169, and the next level gives 2269.
        EXPECT_EQ(q->now.life, 1000 + 100 * c.level + 'E');
        EXPECT_EQ(q->next.life, 1000 + 100 * (c.level + 1) + 'E');
        // Attack is 50 + 5n, so neighbouring levels differ by 5. Reading the same level twice
        // would give 0.
        EXPECT_EQ(q->next.attack - q->now.attack, 5);
    }
    // The stats are the race's own: a Human castle of level 3 reads HcLi3, HcLi4, HcAa3, HcAa4, HneTi3.
    auto h = quoteUpgrade(Race::Human, 3, all(3), rec);
    // Stops here without a quote, before the values are read.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->now.life, 1300 + 'H');
    EXPECT_EQ(h->next.life, 1400 + 'H');
    EXPECT_EQ(h->now.energy, 3);
    EXPECT_EQ(h->timeChips, 600);
}

// The level decides first: it has to be 0 and the race must have a lock. Then one of each piece is
// enough, and the price is the race's own index 0 entry.
TEST(CastleUnlock, OnlyALockedRaceWithAllNinePiecesAtItsOwnPrice) {
    const Vaultmere::CastleSd rec = record();
    struct Case {
        const char* what;
        Race race;
        int level;
        Pieces held;
        std::optional<int> price;
    } cases[] = {
        {"elf", Race::Elf, 0, all(1), 2500},
        {"undead", Race::Undead, 0, all(3), 2800},
        {"gobline above 3000", Race::Gobline, 0, all(1), 3200},
        {"one piece missing", Race::Elf, 0, oneShort(1, 0), std::nullopt},
        {"already unlocked", Race::Elf, 1, all(1), std::nullopt},
        {"human has no lock", Race::Human, 0, all(1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = quoteUnlock(c.race, c.level, c.held, rec);
        // Once both sides agree on having a value, *c.price below is valid for each case that gets
        // past the continue.
        ASSERT_EQ(q.has_value(), c.price.has_value());
        if (!q) continue;
        EXPECT_EQ(q->timeChips, *c.price);
        EXPECT_EQ(q->from, 0);
        EXPECT_EQ(q->to(), 1);
        // Still 1 for the undead case, which holds three of each: the cost follows the rule and
        // not the stock.
        EXPECT_EQ(q->piecesEach, 1);
    }
}

// The balance comes first and the price second. The comparison includes equality, so a purchase
// may empty the purse, and a price of 0 can be paid.
TEST(CastleBalance, AnEqualBalancePaysOneLessDoesNot) {
    EXPECT_TRUE(canPay(3200, 3200));
    EXPECT_FALSE(canPay(3199, 3200));
    EXPECT_TRUE(canPay(5000, 0));
}

TEST(RaceBrowser, StepsRoundAndKnowsTheLobbyWords) {
    // The browser has no end: the step after Gobline is Human, and the step back from Human is
    // Gobline.
    EXPECT_EQ(nextRace(Race::Gobline), Race::Human);
    EXPECT_EQ(previousRace(Race::Human), Race::Gobline);
    EXPECT_EQ(nextRace(Race::Elf), Race::Undead);
    struct Case {
        const char* word;
        std::optional<Race> race;
    } cases[] = {{"HUMAN", Race::Human},       {"ELFLOCK", Race::Elf},      {"GOBLINE", Race::Gobline},
                 {"UNDEADLOCK", Race::Undead}, {"HUMANLOCK", std::nullopt}, {"", std::nullopt},
                 {"gobline", std::nullopt}};
    // A word may carry LOCK and still name its race, except for Human, which is never locked. Case
    // counts, and an unknown or empty word gives no race instead of a default one.
    for (const Case& c : cases)
        EXPECT_EQ(raceOfLobbyWord(c.word), c.race) << c.word;
}

} // namespace
} // namespace tt
