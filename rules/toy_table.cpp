/*
 * Holds the fixed table of toys and answers lookups by name, along with the text names of the
 * chess kinds. Lookups go through findToy, a scan of the table: toyPackPath builds a path only
 * from a row it returns, and statSaveId takes such a row on to the record side's own list. The
 * data is constexpr and never changes, so there is no set-up call and no order of calls to keep.
 */
#include "rules/toy_table.h"

#include "records/toys.h"

#include <array>

namespace tt {

// There is no default case, so a compiler with switch warnings on can point out a kind left
// without a name; a value outside the listed ones falls through to "?".
std::string_view chessKindName(CHESS_TYPE kind) {
    switch (kind) {
    case CHESS_TYPE::PAWN:
        return "pawn";
    case CHESS_TYPE::BISHOP:
        return "bishop";
    case CHESS_TYPE::ROOK:
        return "rook";
    case CHESS_TYPE::KNIGHT:
        return "knight";
    case CHESS_TYPE::QUEEN:
        return "queen";
    case CHESS_TYPE::KING:
        return "king";
    }
    return "?";
}

// Each result is the chessKindName text with "Tile" added, as "rook" gives "rookTile", but the two
// lists are written out separately, so a new kind needs a case in both.
std::string_view chessComponentName(CHESS_TYPE kind) {
    switch (kind) {
    case CHESS_TYPE::PAWN:
        return "pawnTile";
    case CHESS_TYPE::BISHOP:
        return "bishopTile";
    case CHESS_TYPE::ROOK:
        return "rookTile";
    case CHESS_TYPE::KNIGHT:
        return "knightTile";
    case CHESS_TYPE::QUEEN:
        return "queenTile";
    case CHESS_TYPE::KING:
        return "kingTile";
    }
    return "?";
}

namespace {

using K = CHESS_TYPE;
using S = MoveStyle;

// Clip timings are ours to choose: a melee blow lands a little before the middle of its swing, a shot
// leaves a little later (the launcher needs the arm up), a leaper's strike comes from its own routine.
// The run clip has two footfalls; the death clip ends the unit's stay on the board.
constexpr ClipTimes kMelee{1.0f, 0.45f, 0.6f, {0.15f, 0.45f}, 1.2f};
constexpr ClipTimes kHeavy{1.3f, 0.65f, 0.7f, {0.2f, 0.55f}, 1.4f};
// At 60 ticks a second the 0.55 s hit frame is tick 33, the shot tick given for Esteban and
// Hunter.
constexpr ClipTimes kRanged{1.1f, 0.55f, 0.6f, {0.15f, 0.45f}, 1.2f};
constexpr ClipTimes kLeaper{1.0f, 0.5f, 0.5f, {0.1f, 0.35f}, 1.2f};

// Walkers hand their speed to the path walk (its own default is 2.5); sliders glide a little faster.
constexpr float kWalk = 2.5f;
constexpr float kGlide = 3.0f;

// The size is spelled out: an extra row fails to compile, but a missing one would leave a last
// entry with an empty name, which findToy("") would match. Rows aren't strictly alphabetical
// (Davod follows Farrell), so a binary search would miss some. Zeki's kind is nullopt, so test it
// before reading.
constexpr std::array<ToyEntry, 39> kToys{{
    {"Adam", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Baba", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Baxter", K::BISHOP, S::Slider, true, kGlide, kRanged},
    {"Bianca", K::QUEEN, S::Slider, false, kGlide, kMelee},
    {"Charlie", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Dino", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Edgar", K::QUEEN, S::Slider, false, kGlide, kMelee},
    {"Esteban", K::KNIGHT, S::Slider, true, kGlide, kRanged},
    {"Eve", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Farrell", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Davod", K::PAWN, S::Walker, true, kWalk, kRanged},
    {"Gili", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Vudoz", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Grace", K::QUEEN, S::Slider, true, kGlide, kRanged},
    {"Hunter", K::KNIGHT, S::Slider, true, kGlide, kRanged},
    {"James", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Jefferson", K::BISHOP, S::Slider, false, kGlide, kMelee},
    {"Jerome", K::PAWN, S::Walker, true, kWalk, kRanged},
    {"Justin", K::KNIGHT, S::Slider, false, kGlide, kMelee},
    {"Mattew", K::KNIGHT, S::Slider, false, kGlide, kMelee},
    {"Murphy", K::KING, S::Walker, false, kWalk, kHeavy},
    {"Neal", K::BISHOP, S::Slider, false, kGlide, kMelee},
    {"Nero", K::KNIGHT, S::Jumper, false, kWalk, kLeaper},
    {"Poco", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Rania", K::PAWN, S::Walker, true, kWalk, kRanged},
    {"Rex", K::KING, S::Walker, false, kWalk, kHeavy},
    {"Rudolph", K::BISHOP, S::Jumper, false, kWalk, kLeaper},
    {"Rudy", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Ryan", K::BISHOP, S::Slider, false, kGlide, kMelee},
    {"Sabrina", K::QUEEN, S::Slider, false, kGlide, kMelee},
    {"Tailor", K::BISHOP, S::Slider, true, kGlide, kRanged},
    {"Umberto", K::KING, S::Walker, false, kWalk, kHeavy},
    {"Vincent", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Waldo", K::KING, S::Walker, false, kWalk, kHeavy},
    {"Wallace", K::ROOK, S::Slider, false, kGlide, kHeavy},
    {"Walter", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Yaro", K::BISHOP, S::Slider, false, kGlide, kMelee},
    {"Zaza", K::PAWN, S::Walker, false, kWalk, kMelee},
    {"Zeki", std::nullopt, S::Puppet, false, kGlide, kMelee},
}};

} // namespace

std::span<const ToyEntry> toyTable() {
    return kToys;
}

// Matching is exact, case included: "Mattew" is found, "Matthew" and "mattew" give null. The
// pointer leads into static data, so it stays valid for the whole run.
const ToyEntry* findToy(std::string_view name) {
    for (const ToyEntry& t : kToys)
        if (t.name == name) return &t;
    return nullptr;
}

std::optional<std::string> toyPackPath(std::string_view name) {
    const ToyEntry* t = findToy(name);
    if (!t) return std::nullopt;
    // The path is built from the table's own spelling, never from the caller's text.
    return "ToyPack/" + std::string(t->name);
}

std::string_view statSaveId(const ToyEntry& toy) {
    // The qualifier matters: a plain findToy here would pick this namespace's function and return
    // a ToyEntry, which has no save id.
    const Vaultmere::ToyInfo* info = Vaultmere::findToy(toy.name);
    return info ? info->saveId : std::string_view{};
}

} // namespace tt
