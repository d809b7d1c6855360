/*
 * Works out what the castle screens show and offer from values passed in: a race, a level, nine
 * piece counts and the castle record. The quote functions check eligibility first, then read
 * prices and stats through castleStats and field. Nothing here writes or keeps state, so a quote
 * describes only the level and pieces it was given.
 */
#include "economy/castle_rules.h"

#include <algorithm>

#include "records/field.h"

namespace tt {

namespace {

// raceNames indexes this table by the enum's value, so the rows must stay in the order of Race.
const RaceNames kRaces[kRaceCount] = {
    {Race::Human, "human", "HUMAN", "", "Human", "Human", "castle.race.human", 'H', 'h'},
    {Race::Elf, "elf", "ELF", "ELFLOCK", "Elf", "Elf", "castle.race.elf", 'E', 'e'},
    {Race::Undead, "undead", "UNDEAD", "UNDEADLOCK", "Undead", "Undead", "castle.race.undead", 'U', 'u'},
    {Race::Gobline, "gobline", "GOBLINE", "GOBLINELOCK", "Goblin", "Gobline", "castle.race.gobline", 'G',
     'g'},
};

bool allAtLeast(const Pieces& held, int n) {
    return std::all_of(held.begin(), held.end(), [n](int c) { return c >= n; });
}

// A field that can't be read counts as 0, so a missing price shows as free rather than as an
// error.
int field(const Vaultmere::CastleSd& record, const std::string& name) {
    return static_cast<int>(Vaultmere::getInt(record, name).valueOr(0));
}

} // namespace

const RaceNames& raceNames(Race r) {
    return kRaces[static_cast<int>(r)];
}

std::optional<Race> raceOfLobbyWord(const std::string& word) {
    // Human's locked word is empty; the test for that keeps an empty word from matching Human.
    for (const RaceNames& n : kRaces)
        if (word == n.lobbyWord || (*n.lockedWord && word == n.lockedWord)) return n.race;
    return std::nullopt;
}

Race nextRace(Race r) {
    return static_cast<Race>((static_cast<int>(r) + 1) % kRaceCount);
}

Race previousRace(Race r) {
    // Adding kRaceCount - 1 steps back without going negative: Human gives (0 + 3) % 4 = 3,
    // Gobline.
    return static_cast<Race>((static_cast<int>(r) + kRaceCount - 1) % kRaceCount);
}

PuzzleBoard puzzleBoard(Race race, int level, const Pieces& held) {
    PuzzleBoard b;
    b.locked = race != Race::Human && level < 1;
    b.top = level >= kTopCastleLevel;
    // The floor of 1 also covers Human at level 0, which is not locked.
    b.needed = b.locked ? 1 : std::max(1, level);
    for (int i = 0; i < 9; ++i) {
        b.pieceText[i] = std::to_string(held[i]) + "/" + std::to_string(b.needed);
        b.shown[i] = held[i] > 0;
    }
    b.enableUp = !b.top && allAtLeast(held, b.needed);
    return b;
}

CastleReach castleReach(Race r) {
    // Human shoots two arrows at a middling range; Elf reaches furthest; Undead trades range for
    // arrows; Gobline fires the most arrows at the shortest range.
    switch (r) {
    case Race::Human:
        return {3, 2};
    case Race::Elf:
        return {5, 0};
    case Race::Undead:
        return {3, 3};
    case Race::Gobline:
        return {2, 4};
    }
    return {};
}

CastleStats castleStats(const Vaultmere::CastleSd& record, Race race, int level) {
    // The level is the suffix of each field name: Elf at level 3 reads "EcLi3", "EcAa3", "EcAe3"
    // and "EneTi3".
    const std::string r(1, raceNames(race).letter), n = std::to_string(level);
    return {field(record, r + "cLi" + n), field(record, r + "cAa" + n), field(record, r + "cAe" + n),
            field(record, r + "neTi" + n)};
}

std::optional<CastleQuote> quoteUpgrade(Race race, int level, const Pieces& held,
                                        const Vaultmere::CastleSd& record) {
    if (level < 1 || level >= kTopCastleLevel || !allAtLeast(held, level)) return std::nullopt;
    CastleQuote q;
    q.race = race;
    q.from = level;
    q.piecesEach = level;
    q.now = castleStats(record, race, level);
    q.next = castleStats(record, race, level + 1);
    // The price belongs to the level being left: going from 3 to 4 costs level 3's nextPrice.
    q.timeChips = q.now.nextPrice;
    return q;
}

std::optional<CastleQuote> quoteUnlock(Race race, int level, const Pieces& held,
                                       const Vaultmere::CastleSd& record) {
    if (race == Race::Human || level >= 1 || !allAtLeast(held, 1)) return std::nullopt;
    CastleQuote q;
    q.race = race;
    q.from = 0;
    q.piecesEach = 1;
    // The unlock price is stored as level 0's price.
    q.timeChips = field(record, std::string(1, raceNames(race).letter) + "neTi0");
    q.now = castleStats(record, race, 1);
    // There are no level 0 stats to compare with, so both sides hold level 1 and show no gain.
    q.next = q.now;
    return q;
}

} // namespace tt
