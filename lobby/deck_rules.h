// The deck's slot rules, the race picker's steps and the fight button's checks as small exact cores.
// Every writer of the deck goes through these, so the saved deck always holds:
//   - each toy in at most one slot;
//   - only pawns in the basic slots 1 to 4 (a swap is checked in both directions);
//   - at most one king and one queen among the special slots 5 to 8, judged by what the slots hold
//     (an emptied slot loses its tag with its name, so it never counts as a king again).
//
//   tt::Deck deck = tt::deckOf(lobby);
//   tt::DeckChange c = tt::placeFromRoster(deck, 6, {"Nero", "king", 2, 3});
//   if (c.changed) tt::saveDeck(lobby, deck);
//   if (c.board) showWarning(world, c.board, "LobbyCanvas");
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lobby/warning_boards.h"

namespace tt {

class LobbySv;

inline constexpr int kDeckSize = 8;
inline constexpr int kBasicSlots = 4; // slots 0..3 take pawns only

struct DeckSlot {
    std::string name;     // toy name; empty: the slot is empty
    std::string tag = {}; // grade word of the toy
    int co = 0;           // units the slot brings to a battle
    int lv = 0;           // the toy's level
    bool empty() const { return name.empty(); }
    bool operator==(const DeckSlot&) const = default;
};
using Deck = std::array<DeckSlot, kDeckSize>;

// What one edit did: whether the deck changed, the board to show (nullptr: none) and the slot a
// king or queen rule emptied (-1: none).
struct DeckChange {
    bool changed = false;
    const char* board = nullptr;
    int emptied = -1;
};

// A toy from the roster dropped onto slot k.
DeckChange placeFromRoster(Deck& deck, int k, const DeckSlot& toy);
// The pictures of slots `from` and `to` exchanged (an empty slot's emptiness moves with it).
DeckChange swapSlots(Deck& deck, int from, int to);
// A rented toy's time ran out: the slot holding it is emptied.
DeckChange expireToy(Deck& deck, std::string_view toy);

// No slot is empty (an absent name counts as empty).
bool deckComplete(const Deck& deck);

// ---- race picker --------------------------------------------------------------------------------------

// Races in the picker's order: 0 HUMAN, 1 ELF, 2 UNDEAD, 3 GOBLINE.
inline constexpr std::array<std::string_view, 4> kRaceWords = {"HUMAN", "ELF", "UNDEAD", "GOBLINE"};
// The race index of a stored race word or its locked form; nullopt for any other text.
std::optional<int> raceIndex(std::string_view ground);
bool isLockedRace(std::string_view ground);
// One arrow step (+1 right, -1 left), wrapping round the four races.
int stepRace(int statue, int step);
// Castle levels per race in the picker's order.
using RaceLevels = std::array<int, 4>;
// What picking race `statue` stores: the race word (or its locked form at level 0) and the castle
// level text, none when the locked race keeps the level stored before.
struct RaceChoice {
    std::string ground;
    std::optional<std::string> castle;
};
RaceChoice chooseRace(int statue, const RaceLevels& levels);

// ---- the fight button -----------------------------------------------------------------------------------

// The board that refuses a fight, or nullptr when the deck and race may go to a match: an empty slot
// first, then a locked race.
const char* fightRefusal(const Deck& deck, std::string_view ground);

// ---- the lobby's record -----------------------------------------------------------------------------

// The deck as the lobby service's record holds it.
Deck deckOf(const LobbySv& lobby);
RaceLevels raceLevelsOf(const LobbySv& lobby);
// Writes the slots that differ from the record (name, tag, units, level), in one save through the
// service.
void saveDeck(LobbySv& lobby, const Deck& deck);

} // namespace tt
