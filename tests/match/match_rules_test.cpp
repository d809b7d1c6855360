// The pure rules of the room search and the Zero game, checked as tables.

#include "match/match_rules.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

// The pairs 2699 and 2700, then 7799 and 7800, pin the first rating of silver and of golden. A
// negative rating falls into the lowest grade instead of failing.
TEST(RoomGrade, BoundariesOfTheThreeGrades) {
    struct Case {
        int rating;
        const char* grade;
    } cases[] = {{0, "bronz"},     {2699, "bronz"},  {2700, "silver"}, {5000, "silver"},
                 {7799, "silver"}, {7800, "golden"}, {-5, "bronz"},    {1'000'000, "golden"}};
    for (const auto& c : cases)
        EXPECT_EQ(roomGrade(c.rating), c.grade) << c.rating;
}

// A valid offer that the tests below change one value at a time. It has to stay valid itself, or
// the refusals would prove nothing about the changed value.
DeckOffer starterDeck() {
    DeckOffer d;
    d.rating = 0;
    d.nickname = "tester";
    d.names = {"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Baba"};
    d.counts = {5, 8, 7, 7, 3, 4, 4, 3};
    d.levels = {1, 1, 1, 1, 1, 1, 1, 1};
    d.race = "HUMAN";
    d.castle = "1";
    return d;
}

// A false result means that no problem was found. The nickname has four characters but takes
// twelve bytes in UTF-8, so this also shows that text outside ASCII is accepted.
TEST(DeckOfferCheck, StarterDeckAndKoreanNicknamePass) {
    DeckOffer d = starterDeck();
    EXPECT_FALSE(deckOfferProblem(d));
    d.nickname = "훈련교관";
    // This spelling is the accepted one in an offer. The table below expects "Matthew" to be
    // refused.
    d.names[6] = "Mattew";
    d.race = "GOBLINE";
    d.castle = "12";
    EXPECT_FALSE(deckOfferProblem(d));
}

TEST(DeckOfferCheck, EveryBadValueIsRefused) {
    // Among the text cases, "ab\xC3" ends on a lead byte without its continuation byte, and
    // "\xC0\xAF" encodes a slash in two bytes where one is enough. The long castle number does not
    // fit a 32-bit integer.
    struct Case {
        const char* what;
        void (*spoil)(DeckOffer&);
    } cases[] = {
        {"unknown toy", [](DeckOffer& d) { d.names[3] = "Nobody"; }},
        {"path in a toy name", [](DeckOffer& d) { d.names[0] = "../Adam"; }},
        {"Matthew spelled as the record", [](DeckOffer& d) { d.names[0] = "Matthew"; }},
        {"empty slot", [](DeckOffer& d) { d.names[7] = ""; }},
        {"count 0", [](DeckOffer& d) { d.counts[2] = 0; }},
        {"huge count", [](DeckOffer& d) { d.counts[2] = 5000; }},
        {"negative count", [](DeckOffer& d) { d.counts[2] = -1; }},
        {"level 0", [](DeckOffer& d) { d.levels[5] = 0; }},
        {"level 14", [](DeckOffer& d) { d.levels[5] = 14; }},
        {"locked race word", [](DeckOffer& d) { d.race = "ELFLOCK"; }},
        {"lower-case race", [](DeckOffer& d) { d.race = "human"; }},
        {"castle text", [](DeckOffer& d) { d.castle = "one"; }},
        {"castle sign", [](DeckOffer& d) { d.castle = "-1"; }},
        {"castle 0", [](DeckOffer& d) { d.castle = "0"; }},
        {"castle overflow", [](DeckOffer& d) { d.castle = "99999999999"; }},
        {"castle blank", [](DeckOffer& d) { d.castle = " 1"; }},
        {"negative rating", [](DeckOffer& d) { d.rating = -1; }},
        {"empty nickname", [](DeckOffer& d) { d.nickname = ""; }},
        {"markup nickname", [](DeckOffer& d) { d.nickname = "<color=red>x</color>"; }},
        {"control nickname", [](DeckOffer& d) { d.nickname = "a\nb"; }},
        {"broken utf-8", [](DeckOffer& d) { d.nickname = "ab\xC3"; }},
        {"overlong utf-8", [](DeckOffer& d) { d.nickname = "\xC0\xAF"; }},
        {"long nickname", [](DeckOffer& d) { d.nickname = std::string(200, 'x'); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh deck, so one spoiled value cannot hide behind that of an
        // earlier case.
        DeckOffer d = starterDeck();
        c.spoil(d);
        EXPECT_TRUE(deckOfferProblem(d)) << c.what;
    }
}

// Each limit is the last turn of its band: with 2, 4 and 5, turns 1 and 2 are Min, 3 and 4 Middle,
// 5 is Max, and turn 6 lies past the end and gets None.
TEST(ZeroRules, TurnBandsFollowTheLimits) {
    // limits min 2, middle 4, max 5
    TurnBand expected[] = {TurnBand::Min,    TurnBand::Min, TurnBand::Middle,
                           TurnBand::Middle, TurnBand::Max, TurnBand::None};
    for (int turn = 1; turn <= 6; ++turn)
        EXPECT_EQ(turnBand(turn, 2, 4, 5), expected[turn - 1]) << turn;
    // The time to decide shrinks from band to band as the match goes on.
    EXPECT_FLOAT_EQ(decisionDelay(TurnBand::Min), 3.5f);
    EXPECT_FLOAT_EQ(decisionDelay(TurnBand::Middle), 2.2f);
    EXPECT_FLOAT_EQ(decisionDelay(TurnBand::Max), 1.2f);
    EXPECT_EQ(bandCallName(TurnBand::Middle), "MiddleCall");
}

// The heart of the Zero game: the four thumbs and the two guesses decide which slots each side gets.
TEST(ZeroRules, HandsAndGuessesGrantSlots) {
    // The first two numbers are red's thumbs and the next two blue's. A sum of s grants both sides
    // slot s - 1, counted from 0, and a side that guessed s also gets slot s + 3. With sum 3 and
    // both guessing 3, each side gets slots 2 and 6.
    struct Case {
        int rr, lr, rb, lb, redGuess, blueGuess;
        bool lucky;
        std::vector<int> red, blue;
    } cases[] = {
        {0, 0, 0, 0, 1, 1, true, {}, {}},          // nothing raised: lucky pick, no guess can match
        {1, 0, 0, 0, 1, 2, false, {0, 4}, {0}},    // sum 1, red guessed
        {1, 0, 0, 0, 2, 1, false, {0}, {0, 4}},    // sum 1, blue guessed
        {1, 1, 0, 0, 3, 4, false, {1}, {1}},       // sum 2, nobody guessed
        {1, 1, 1, 0, 3, 3, false, {2, 6}, {2, 6}}, // sum 3, both guessed
        {1, 1, 1, 1, 4, 1, false, {3, 7}, {3}},    // sum 4
        {0, 1, 0, 1, 2, 2, false, {1, 5}, {1, 5}}, // left thumbs only
        {0, 0, 1, 0, 4, 4, false, {0}, {0}},       // one blue thumb
    };
    for (const auto& c : cases) {
        TurnDecision d = decideTurn(c.rr, c.lr, c.rb, c.lb, c.redGuess, c.blueGuess);
        EXPECT_EQ(d.lucky, c.lucky);
        // The sum and the two guess flags go straight from the decision into the grants, so every
        // row tests both steps together.
        TurnGrants g = turnGrants(d.sum, d.redGuessed, d.blueGuessed);
        EXPECT_EQ(g.red, c.red) << c.rr << c.lr << c.rb << c.lb;
        EXPECT_EQ(g.blue, c.blue) << c.rr << c.lr << c.rb << c.lb;
    }
}

// A sum outside 1 to 4 grants nothing, even when the flags claim a right guess, because it has no
// slot to point at. Guesses are pulled to the nearest end instead: 0 becomes 1 and 9 becomes 4.
TEST(ZeroRules, OutOfRangeValuesFromAPeerAreHarmless) {
    EXPECT_TRUE(turnGrants(0, true, true).red.empty());
    EXPECT_TRUE(turnGrants(5, true, true).blue.empty());
    EXPECT_TRUE(turnGrants(-3, false, false).red.empty());
    EXPECT_EQ(clampGuess(0), 1);
    EXPECT_EQ(clampGuess(9), 4);
    EXPECT_EQ(clampGuess(3), 3);
    // a thumb value other than 1 counts as lowered
    EXPECT_EQ(decideTurn(7, -1, 1, 1, 1, 1).sum, 2);
    // 7 is the last index of an eight-slot deck, so 8 is refused below. 100 is accepted on its
    // own, while its neighbours 99 and 101 are not.
    for (int pick : {0, 7, 100})
        EXPECT_TRUE(isLuckyPick(pick)) << pick;
    for (int pick : {-1, 8, 99, 101})
        EXPECT_FALSE(isLuckyPick(pick)) << pick;
}

// At a width of 100, position 20 belongs to the left hand only and 80 to the right only, while 50
// counts for both, so a touch in the middle does not settle the hand by itself.
TEST(ZeroRules, TouchZonesOverlapInTheMiddle) {
    EXPECT_TRUE(leftHandZone(20, 100));
    EXPECT_FALSE(rightHandZone(20, 100));
    EXPECT_TRUE(leftHandZone(50, 100));
    EXPECT_TRUE(rightHandZone(50, 100));
    EXPECT_FALSE(leftHandZone(80, 100));
    EXPECT_TRUE(rightHandZone(80, 100));
}

} // namespace
} // namespace tt
