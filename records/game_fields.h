// The player record's families of fields (a toy's counters, a race's castle, a deck slot, a timed toy's
// rental) as typed members: code that picks a toy, race or slot at run time goes through these tables and
// reads or writes the member itself, so every field is named once, in full, and a wrong one fails to
// compile.
//
//   if (const ToyFields* t = toyFields(name)) record.*t->co += 2;      // "AdamCo", "MattewCo", ...
//   record.*raceFields('e').pieces[0] = 3;                             // eCastle1
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "records/records.h"

namespace Vaultmere {

// One toy's counters in the player record.
struct ToyFields {
    std::string_view toy; // the lobby spelling: "Adam" ... "Mattew" ... "Zeki"
    Int GameSd::*level;   // <Toy>Level
    Int GameSd::*co;      // <Toy>Co: copies held
    Int GameSd::*ra;      // <Toy>Ra: copies the next level needs
    Int GameSd::*qt;      // <Toy>Qt: units per grant
};
// The 39 toys in roster order.
std::span<const ToyFields> toyFieldTable();
// By the lobby spelling, case-sensitive ("Matthew" is the stat record's and is not here); nullptr for any
// other name.
const ToyFields* toyFields(std::string_view toy);
// Which of a toy's counters: &ToyFields::level, &ToyFields::co, &ToyFields::ra or &ToyFields::qt.
using ToyCounter = Int GameSd::*ToyFields::*;
// The counter of a toy picked at run time; nullopt for a name outside the table.
std::optional<Int> toyCounter(const GameSd& g, std::string_view toy, ToyCounter which);

// One race's castle: its level, its counter and its nine pieces.
struct RaceFields {
    char letter;                         // 'h', 'e', 'g', 'u': the pieces' prefix
    Int GameSd::*level;                  // HumanLv, ElfLv, GoblinLv, UndeadLv
    Int GameSd::*counter;                // HumanCT ...
    std::array<Int GameSd::*, 9> pieces; // hCastle1 ... hCastle9
};
// By the piece prefix; nullptr for any other letter.
const RaceFields* raceFields(char letter);

// One deck slot.
struct DeckSlotFields {
    Text GameSd::*toy;  // firstSlot ...
    Int GameSd::*level; // firstLV ...
    Int GameSd::*units; // firstCO ...: units per grant
    Text GameSd::*tag;  // firstTag ...: grade tag
};
inline constexpr int kDeckSlots = 8;
// Slots 0..7, first to eighth.
std::span<const DeckSlotFields, kDeckSlots> deckSlotFields();

// A rented toy: the rental end and the keep-for-good flag.
struct TimedToyFields {
    std::string_view toy;
    Text GameSd::*time; // <Toy>Time
    Int GameSd::*evl;   // <Toy>Evl: 1 once kept for good
};
// The eight rented toys, Grace ... Murphy, in the order of the record's pairs.
std::span<const TimedToyFields> timedToyFieldTable();
// nullptr for a toy that is not rented.
const TimedToyFields* timedToyFields(std::string_view toy);

} // namespace Vaultmere
