#pragma once
// The pure rules of matchmaking and the Zero game: the rating grade a room search filters on, the check
// of a deck that arrives from the other phone, the turn bands and the grants of a Zero turn. Everything
// here is a function of its arguments, so both phones (and the tests) compute the same answers.

#include "rules/board.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

// Side codes of the match record: the first player in a room plays red, the second blue.
// The codes themselves live with the board's other side codes.
inline constexpr int kRedSide = kRecordRed;
inline constexpr int kBlueSide = kRecordBlue;

// ---- room search --------------------------------------------------------------------------------------

// The room property both players must share: the rating tier's grade ("bronz" below 2700, "silver" from
// 2700, "golden" from 7800; the table is kRatingTiers in battle/match_result.h).
std::string_view roomGrade(int thumbsUpRating);

// ---- deck exchange ------------------------------------------------------------------------------------

inline constexpr int kDeckSlots = 8;
inline constexpr int kDeckCallArgs = 28; // rating, nickname, 8 names, 8 counts, 8 levels, race, castle

// Limits of what a peer may send. Levels run 1..12 in play (13 is the stat record's last column); units
// per slot are the toys' chart quantity, single digits today, so 30 leaves room for chart changes while
// refusing counts that would spill thousands of capsules and units; castle levels are far below 30.
inline constexpr int kMinToyLevel = 1;
inline constexpr int kMaxToyLevel = 13;
inline constexpr int kMinSlotCount = 1;
inline constexpr int kMaxSlotCount = 30;
inline constexpr int kMinCastleLevel = 1;
inline constexpr int kMaxCastleLevel = 30;
inline constexpr int kMaxRating = 100'000'000;
inline constexpr std::size_t kMaxNicknameBytes = 48;

// One side's deck as the deck call carries it (and as the own client builds it from the lobby).
struct DeckOffer {
    int rating = 0;
    std::string nickname;
    std::array<std::string, kDeckSlots> names;
    std::array<int, kDeckSlots> counts{};
    std::array<int, kDeckSlots> levels{};
    std::string race;   // "HUMAN", "ELF", "GOBLINE", "UNDEAD"
    std::string castle; // castle level as decimal text
};

// The castle level text as a number, or none when it is not plain decimal digits in range.
std::optional<int> parseCastleLevel(std::string_view text);

// A nickname the screens can show as it stands: 1..kMaxNicknameBytes bytes of valid UTF-8 with no
// control characters and no markup brackets.
bool isShowableNickname(std::string_view nick);

// Why a deck from the other phone cannot be used, or none when every value is in range and every toy
// name is one of the 39.
std::optional<std::string> deckOfferProblem(const DeckOffer& deck);

// ---- Zero game ----------------------------------------------------------------------------------------

enum class TurnBand { None, Min, Middle, Max };

// The band of turn number `turn` (1-based): Min up to minTurn, Middle up to middleTurn, Max up to maxTurn,
// None after the last turn.
TurnBand turnBand(int turn, int minTurn, int middleTurn, int maxTurn);

// Seconds between a band's call and the reading of the hands.
float decisionDelay(TurnBand band);

// The relayed call name of a band: "MinCall", "MiddleCall", "MaxCall"; empty for None.
std::string_view bandCallName(TurnBand band);

// A guess is always 1..4; anything else from a peer is pulled into that range.
int clampGuess(int guess);

// Deck-slot indexes granted by one turn with thumb sum `sum` (1..4): both sides get basic slot sum - 1,
// a side whose guess matched also gets special slot sum + 3. Empty lists for any other sum.
struct TurnGrants {
    std::vector<int> red;
    std::vector<int> blue;
};
TurnGrants turnGrants(int sum, bool redGuessed, bool blueGuessed);

// What the deciding phone does with the hands it reads.
struct TurnDecision {
    int sum = 0;        // raised thumbs, 0..4
    bool lucky = false; // sum 0: the lucky card pick instead of a grant
    bool redGuessed = false;
    bool blueGuessed = false;
};
TurnDecision decideTurn(int rightRed, int leftRed, int rightBlue, int leftBlue, int redGuess, int blueGuess);

// A lucky pick: a slot index 0..7, or kNoPick for a card not opened.
inline constexpr int kNoPick = 100;
bool isLuckyPick(int pick);

// ---- thumbs -------------------------------------------------------------------------------------------

// Touch zones of the hands: the left hand answers a touch left of 65 % of the screen width, the right
// hand one right of 35 %, so a finger in the middle band moves both thumbs of the side.
bool leftHandZone(float x, float screenWidth);
bool rightHandZone(float x, float screenWidth);

} // namespace tt
