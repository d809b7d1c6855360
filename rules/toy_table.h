#pragma once
// The one table of the 39 toys: the names a deck slot, a resource path and a stat record use, the piece
// kind, how the unit moves, its placement class and the timings of its animation clips. Every name that
// is built at run time (a deck slot's toy name arriving from a peer, "ToyPack/<toy>", a stat-loader
// operation) is checked against this table before it is used; an unknown name is refused.

#include "rules/chess_kind.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tt {

// How a unit's body follows its move object.
enum class MoveStyle {
    Walker, // pawn and king toys: a path walk tile by tile (movingTile)
    Slider, // rook, bishop, queen and knight toys: one straight glide
    Jumper, // Nero and Rudolph: a ballistic leap
    Puppet, // Zeki: a scripted piece with no chess component
};

// Timings of a unit's animation clips, in seconds. The attack clip raises the hit frame ("animAttack"),
// the run clip its footsteps ("footSoundEffect"), the death clip "deathEffect" when it ends.
struct ClipTimes {
    float attackLength;
    float hitFrame;
    float runLength;
    float footsteps[2];
    float deathLength;
};

// The battle side of a toy; its record side (the stat record's spelling, save id, chart row and
// placement class) is the records' toy list (records/toys.h), found by the same name.
struct ToyEntry {
    std::string_view name;          // deck-slot and resource name ("Mattew" for Matthew)
    std::optional<CHESS_TYPE> kind; // none for Zeki
    MoveStyle style;
    bool ranged;        // attacks through a launcher and answers "Hitted"
    float walkingSpeed; // board units per second
    ClipTimes clips;
};

// Zeki plays no part in attack phases and has no stat record: these are his unit's values, which his
// roster card shows too.
inline constexpr int kZekiLives = 100;
inline constexpr int kZekiMoveEnergy = 6;
inline constexpr int kZekiMoveDistance = 3;

// All 39 toys, in roster order (Adam … Zaza, then Zeki).
std::span<const ToyEntry> toyTable();

// The entry of a deck-slot toy name, or none for a name that is not one of the 39.
const ToyEntry* findToy(std::string_view name);

// "ToyPack/<toy>" for a known toy name; none (and nothing built) for any other name.
std::optional<std::string> toyPackPath(std::string_view name);

// Save id of a toy's stat record: "adamData", "matthewData"; empty for Zeki.
std::string_view statSaveId(const ToyEntry& toy);

} // namespace tt
