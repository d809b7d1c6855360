// The toys as the records know them: roster order, the two spellings of Matthew, the stat record's save id,
// its row index in the toy charts and the fixed placement class. Every lookup of a toy by a name that comes
// from outside (a chart, the server, a peer) goes through this fixed table.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "records/records.h"
#include "records/saver.h"

namespace Vaultmere {

struct ToyInfo {
    std::string_view name;     // lobby and player-record spelling: "Adam" ... "Mattew" ... "Zeki"
    std::string_view statName; // stat record spelling ("Matthew"); empty for Zeki, who has no record
    std::string_view saveId;   // "adamData" ... "matthewData"; empty for Zeki
    int statIndex; // k: row k of the per-toy chart, rows 12k..12k+11 of the per-level chart; -1 for Zeki
    Int tl;        // placement class 0..3 (not from a chart)
};

// The 39 toys in roster order (k order, Zeki last).
std::span<const ToyInfo> toys();
// By either spelling ("Mattew" or "Matthew"), case-sensitive; nullptr for any other name.
const ToyInfo* findToy(std::string_view name);
// By chart row index 0..37; nullptr outside.
const ToyInfo* toyByStatIndex(int k);

// The timed (rented) toys, in the order of the player record's …Time/…Evl fields.
inline constexpr std::array<std::string_view, 9> kTimedToys = {"Grace",   "Bianca",  "Edgar",  "Waldo", "Rex",
                                                               "Umberto", "Sabrina", "Murphy", "Zeki"};

// The stat record of a toy picked at run time. A toy without a record (Zeki, or an unknown name) reads as a
// new record of zeros and touches no file; `status` then says Missing.
ToyStatSd loadToyStats(Saver& saver, std::string_view toyName, LoadStatus* status = nullptr);
// Saves a toy's stat record under its save id; false (and nothing written) for Zeki or an unknown name.
bool saveToyStats(Saver& saver, std::string_view toyName, const ToyStatSd& stats);

} // namespace Vaultmere
