#pragma once
// The castle rules, without a World: the four races and their names, what a puzzle board shows, when a
// castle may go up a level and what that costs, when a locked race may be unlocked, and how the race
// browser steps. The screens and the back-end write (castle_write.h) only apply these.
//
//   PuzzleBoard b = puzzleBoard(5, {5, 5, 5, 5, 5, 5, 5, 5, 4});   // b.enableUp == false, b.pieceText[8]
//   "4/5" auto q = quoteUpgrade(Race::Human, 3, pieces, castleRecord);   // nullopt: no upgrade offered
#include <array>
#include <optional>
#include <string>

#include "records/records.h"

namespace tt {

enum class Race { Human = 0, Elf = 1, Undead = 2, Gobline = 3 };
inline constexpr int kRaceCount = 4;
inline constexpr int kTopCastleLevel = 12;
using Pieces = std::array<int, 9>;

// The names one race goes by.
struct RaceNames {
    Race race;
    const char* browse;     // the browser's word ("gobline")
    const char* lobbyWord;  // the deck's race word when unlocked ("GOBLINE")
    const char* lockedWord; // the deck's race word while locked ("GOBLINELOCK"), or "" for Human
    const char* column;     // the level column of the back end's "toyCastle" and the popup key ("Goblin")
    const char* preview;    // the weapon preview's race ("Gobline")
    const char* captionKey; // the race's caption ("castle.race.gobline")
    char letter;            // the stat letter of the castle record ('G')
    char piece;             // the piece prefix ('g': "gcastle1", record "gCastle1")
};

const RaceNames& raceNames(Race r);
// The race whose unlocked or locked deck word this is; nullopt for another word.
std::optional<Race> raceOfLobbyWord(const std::string& word);
// The browser's arrows: right steps Human, Elf, Undead, Gobline and round; left the other way.
Race nextRace(Race r);
Race previousRace(Race r);

// A castle's reach as its info popup shows it: its range in tiles (the range bar is full at
// kMaxCastleRange) and the arrows of one shot, 0 for a castle that shows no arrow count (the Elf castle
// casts rather than shoots). The numbers are the balance's, chosen with the stats in data/backend.
inline constexpr int kMaxCastleRange = 6;
struct CastleReach {
    int rangeTiles = 0, arrows = 0;
};
CastleReach castleReach(Race r);

// The one balance rule of the castle screens: a balance equal to the price pays.
inline bool canPay(int balance, int price) {
    return balance >= price;
}

// What a race's puzzle board shows for a castle level and the nine piece counts held.
struct PuzzleBoard {
    int needed = 1;                       // the castle level, or 1 for a locked race
    std::array<std::string, 9> pieceText; // "held/needed"
    std::array<bool, 9> shown{};          // a piece's picture shows once one is held
    bool locked = false;                  // level 0 (never for Human)
    bool top = false;                     // level 12: "Max"
    bool enableUp = false;                // every piece at least `needed` and below the top level
};
PuzzleBoard puzzleBoard(Race race, int level, const Pieces& held);

// A castle's stats at a level, read from the castle record by the field names letter + stat + level.
struct CastleStats {
    int life = 0, attack = 0, energy = 0, nextPrice = 0;
};
CastleStats castleStats(const Vaultmere::CastleSd& record, Race race, int level);

// One level of one castle: from `from` to `from` + 1, spending `piecesEach` of every piece and
// `timeChips`. Used both for an upgrade (from 1..11, pieces = from) and the unlock (0 -> 1, one each).
struct CastleQuote {
    Race race = Race::Human;
    int from = 0, piecesEach = 0, timeChips = 0;
    CastleStats now, next; // for the popup and the celebration
    int to() const { return from + 1; }
};

// The upgrade the info popup offers: a castle at level L (1..11) whose nine pieces are each at least L
// goes to L + 1 for L of each piece and the record's price of level L. A locked castle (level 0) is
// offered none: unlocking belongs to the lock.
std::optional<CastleQuote> quoteUpgrade(Race race, int level, const Pieces& held,
                                        const Vaultmere::CastleSd& record);

// The unlock of a locked Elf, Undead or Gobline castle: all nine pieces held, one of each spent, and the
// race's unlock price in time chips. Human, an unlocked race or a missing piece: nullopt.
std::optional<CastleQuote> quoteUnlock(Race race, int level, const Pieces& held,
                                       const Vaultmere::CastleSd& record);

} // namespace tt
