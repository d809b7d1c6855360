/*
 * Decides what matchmaking and the Zero turns accept and grant, with no stored state. Room search
 * turns a rating into a grade, and deckOfferProblem() judges a whole deck, leaning on the nickname
 * and castle checks. In a turn, turnBand() gives the band that sets the delay and call name,
 * decideTurn() adds up the raised thumbs and compares the guesses, and its result has the shape
 * turnGrants() takes to name the deck slots.
 */
#include "match/match_rules.h"

#include "battle/match_result.h"
#include "engine/utf8.h"
#include "match/rating_grades.h"
#include "rules/board.h"
#include "rules/toy_table.h"

#include <algorithm>
#include <charconv>

namespace tt {

std::string_view roomGrade(int thumbsUpRating) {
    return tierOfRating(thumbsUpRating).roomGrade;
}

std::optional<int> parseCastleLevel(std::string_view text) {
    // Three characters at most keep the value within an int, which is why the from_chars result
    // goes unchecked below. "007" reads as 7, while "31" and "0" fail the range test.
    if (text.empty() || text.size() > 3) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < kMinCastleLevel || value > kMaxCastleLevel) return std::nullopt;
    return value;
}

bool isShowableNickname(std::string_view nick) {
    if (nick.empty() || nick.size() > kMaxNicknameBytes) return false;
    for (std::size_t i = 0; i < nick.size();) {
        // Steps by whole UTF-8 units, so the byte tests below see one-byte characters and not a
        // piece of a longer one.
        const eng::utf8::Unit u = eng::utf8::decode(nick, i);
        if (!u.valid) return false;
        const std::size_t n = u.length;
        if (n == 1) {
            char c = nick[i];
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '<' || c == '>') return false;
        }
        i += n;
    }
    return true;
}

std::optional<std::string> deckOfferProblem(const DeckOffer& deck) {
    if (deck.rating < 0 || deck.rating > kMaxRating) return "rating out of range";
    if (!isShowableNickname(deck.nickname)) return "nickname not showable";
    for (int k = 0; k < kDeckSlots; ++k) {
        std::string slot = "slot " + std::to_string(k + 1) + ": ";
        if (!findToy(deck.names[k])) return slot + "unknown toy";
        if (deck.counts[k] < kMinSlotCount || deck.counts[k] > kMaxSlotCount)
            return slot + "count out of range";
        if (deck.levels[k] < kMinToyLevel || deck.levels[k] > kMaxToyLevel)
            return slot + "level out of range";
    }
    if (!isRaceWord(deck.race)) return "unknown race word";
    if (!parseCastleLevel(deck.castle)) return "castle level not a number in range";
    return std::nullopt;
}

TurnBand turnBand(int turn, int minTurn, int middleTurn, int maxTurn) {
    // The limits must ascend, as the first match wins: with 3, 6 and 9, turn 6 is Middle and turn
    // 10 is None.
    if (turn <= minTurn) return TurnBand::Min;
    if (turn <= middleTurn) return TurnBand::Middle;
    if (turn <= maxTurn) return TurnBand::Max;
    return TurnBand::None;
}

float decisionDelay(TurnBand band) {
    switch (band) {
    case TurnBand::Min:
        return 3.5f;
    case TurnBand::Middle:
        return 2.2f;
    case TurnBand::Max:
        return 1.2f;
    case TurnBand::None:
        break;
    }
    return 0.f;
}

std::string_view bandCallName(TurnBand band) {
    switch (band) {
    case TurnBand::Min:
        return "MinCall";
    case TurnBand::Middle:
        return "MiddleCall";
    case TurnBand::Max:
        return "MaxCall";
    case TurnBand::None:
        break;
    }
    return {};
}

int clampGuess(int guess) {
    return std::clamp(guess, 1, 4);
}

TurnGrants turnGrants(int sum, bool redGuessed, bool blueGuessed) {
    TurnGrants g;
    // The bounds keep both indexes inside the eight slots: sum 1 gives 0 and 4, sum 4 gives 3 and
    // 7.
    if (sum < 1 || sum > 4) return g;
    g.red.push_back(sum - 1);
    g.blue.push_back(sum - 1);
    if (redGuessed) g.red.push_back(sum + 3);
    if (blueGuessed) g.blue.push_back(sum + 3);
    return g;
}

TurnDecision decideTurn(int rightRed, int leftRed, int rightBlue, int leftBlue, int redGuess, int blueGuess) {
    // Only exactly 1 counts as a raised thumb; other values add nothing.
    auto up = [](int v) { return v == 1 ? 1 : 0; };
    TurnDecision d;
    d.sum = up(rightRed) + up(leftRed) + up(rightBlue) + up(leftBlue);
    d.lucky = d.sum == 0;
    // Without the lucky test, a guess of 0 would match a sum of 0.
    d.redGuessed = !d.lucky && redGuess == d.sum;
    d.blueGuessed = !d.lucky && blueGuess == d.sum;
    return d;
}

bool isLuckyPick(int pick) {
    return pick == kNoPick || (pick >= 0 && pick < kDeckSlots);
}

bool leftHandZone(float x, float screenWidth) {
    return x < 0.65f * screenWidth;
}
bool rightHandZone(float x, float screenWidth) {
    return x > 0.35f * screenWidth;
}

} // namespace tt
