/*
 * Holds the fixed table of toys and answers questions from it: a row by name, a template path, the
 * id of a stat record and the printable names of chess kinds. The table is constant and nothing
 * here keeps other state, so the functions can be called in any order. Names are matched against
 * the table before a path is built from them.
 */
#include "battle/toy_table.h"

#include <array>
#include <cctype>

namespace tt {

// The result views a string literal, so it can be kept without a copy. A value outside the six
// kinds yields "?".
std::string_view chessKindName(CHESS_TYPE kind) {
    switch (kind) {
    case CHESS_TYPE::PAWN: return "pawn";
    case CHESS_TYPE::BISHOP: return "bishop";
    case CHESS_TYPE::ROOK: return "rook";
    case CHESS_TYPE::KNIGHT: return "knight";
    case CHESS_TYPE::QUEEN: return "queen";
    case CHESS_TYPE::KING: return "king";
    }
    return "?";
}

// The kind's name followed by "Tile", as in "rook" and "rookTile"; a new kind needs a case in both
// switches.
std::string_view chessComponentName(CHESS_TYPE kind) {
    switch (kind) {
    case CHESS_TYPE::PAWN: return "pawnTile";
    case CHESS_TYPE::BISHOP: return "bishopTile";
    case CHESS_TYPE::ROOK: return "rookTile";
    case CHESS_TYPE::KNIGHT: return "knightTile";
    case CHESS_TYPE::QUEEN: return "queenTile";
    case CHESS_TYPE::KING: return "kingTile";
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
// Slower throughout than kMelee: the blow lands at 0.65 of a 1.3 second swing, exactly halfway,
// and the footfalls at 0.2 and 0.55 lie within the 0.7 second run.
constexpr ClipTimes kHeavy{1.3f, 0.65f, 0.7f, {0.2f, 0.55f}, 1.4f};
constexpr ClipTimes kRanged{1.1f, 0.55f, 0.6f, {0.15f, 0.45f}, 1.2f};
// The run is the shortest of the four at 0.5 seconds, so its footfalls move forward to 0.1 and
// 0.35 to stay inside the clip.
constexpr ClipTimes kLeaper{1.0f, 0.5f, 0.5f, {0.1f, 0.35f}, 1.2f};

// Walkers hand their speed to the path walk (its own default is 2.5); sliders glide a little faster.
constexpr float kWalk = 2.5f;
constexpr float kGlide = 3.0f;

// Record indices run from 0 to 37 in row order, and Zeki's -1 marks a toy without a stat record.
// His empty chess kind is what makes buildUnit take its special branch. The two names of a row
// differ only for Mattew / Matthew, so they must not be swapped for each other. The array size is
// fixed: adding or removing a row means changing the 39 too.
constexpr std::array<ToyEntry, 39> kToys{{
    {"Adam", "Adam", 0, K::PAWN, S::Walker, 1, false, kWalk, kMelee},
    {"Baba", "Baba", 1, K::ROOK, S::Slider, 3, false, kGlide, kHeavy},
    {"Baxter", "Baxter", 2, K::BISHOP, S::Slider, 2, true, kGlide, kRanged},
    {"Bianca", "Bianca", 3, K::QUEEN, S::Slider, 0, false, kGlide, kMelee},
    {"Charlie", "Charlie", 4, K::PAWN, S::Walker, 3, false, kWalk, kMelee},
    {"Dino", "Dino", 5, K::ROOK, S::Slider, 3, false, kGlide, kHeavy},
    {"Edgar", "Edgar", 6, K::QUEEN, S::Slider, 2, false, kGlide, kMelee},
    {"Esteban", "Esteban", 7, K::KNIGHT, S::Slider, 2, true, kGlide, kRanged},
    {"Eve", "Eve", 8, K::PAWN, S::Walker, 3, false, kWalk, kMelee},
    {"Farrell", "Farrell", 9, K::ROOK, S::Slider, 3, false, kGlide, kHeavy},
    {"Davod", "Davod", 10, K::PAWN, S::Walker, 1, true, kWalk, kRanged},
    {"Gili", "Gili", 11, K::PAWN, S::Walker, 3, false, kWalk, kMelee},
    {"Vudoz", "Vudoz", 12, K::PAWN, S::Walker, 2, false, kWalk, kMelee},
    {"Grace", "Grace", 13, K::QUEEN, S::Slider, 1, true, kGlide, kRanged},
    {"Hunter", "Hunter", 14, K::KNIGHT, S::Slider, 1, true, kGlide, kRanged},
    {"James", "James", 15, K::ROOK, S::Slider, 1, false, kGlide, kHeavy},
    {"Jefferson", "Jefferson", 16, K::BISHOP, S::Slider, 3, false, kGlide, kMelee},
    {"Jerome", "Jerome", 17, K::PAWN, S::Walker, 1, true, kWalk, kRanged},
    {"Justin", "Justin", 18, K::KNIGHT, S::Slider, 2, false, kGlide, kMelee},
    {"Mattew", "Matthew", 19, K::KNIGHT, S::Slider, 2, false, kGlide, kMelee},
    {"Murphy", "Murphy", 20, K::KING, S::Walker, 3, false, kWalk, kHeavy},
    {"Neal", "Neal", 21, K::BISHOP, S::Slider, 3, false, kGlide, kMelee},
    {"Nero", "Nero", 22, K::KNIGHT, S::Jumper, 2, false, kWalk, kLeaper},
    {"Poco", "Poco", 23, K::PAWN, S::Walker, 2, false, kWalk, kMelee},
    {"Rania", "Rania", 24, K::PAWN, S::Walker, 1, true, kWalk, kRanged},
    {"Rex", "Rex", 25, K::KING, S::Walker, 0, false, kWalk, kHeavy},
    {"Rudolph", "Rudolph", 26, K::BISHOP, S::Jumper, 2, false, kWalk, kLeaper},
    {"Rudy", "Rudy", 27, K::ROOK, S::Slider, 2, false, kGlide, kHeavy},
    {"Ryan", "Ryan", 28, K::BISHOP, S::Slider, 1, false, kGlide, kMelee},
    {"Sabrina", "Sabrina", 29, K::QUEEN, S::Slider, 3, false, kGlide, kMelee},
    {"Tailor", "Tailor", 30, K::BISHOP, S::Slider, 0, true, kGlide, kRanged},
    {"Umberto", "Umberto", 31, K::KING, S::Walker, 2, false, kWalk, kHeavy},
    {"Vincent", "Vincent", 32, K::ROOK, S::Slider, 2, false, kGlide, kHeavy},
    {"Waldo", "Waldo", 33, K::KING, S::Walker, 0, false, kWalk, kHeavy},
    {"Wallace", "Wallace", 34, K::ROOK, S::Slider, 0, false, kGlide, kHeavy},
    {"Walter", "Walter", 35, K::PAWN, S::Walker, 3, false, kWalk, kMelee},
    {"Yaro", "Yaro", 36, K::BISHOP, S::Slider, 2, false, kGlide, kMelee},
    {"Zaza", "Zaza", 37, K::PAWN, S::Walker, 3, false, kWalk, kMelee},
    {"Zeki", "Zeki", -1, std::nullopt, S::Puppet, 0, false, kGlide, kMelee},
}};

} // namespace

// The span views static storage, so pointers to its rows stay valid for the whole run;
// registerToyPack relies on this.
std::span<const ToyEntry> toyTable() { return kToys; }

// An exact, case-sensitive comparison: "adam" does not find "Adam". An unknown or empty name gives
// nullptr.
const ToyEntry* findToy(std::string_view name) {
    for (const ToyEntry& t : kToys)
        if (t.name == name) return &t;
    return nullptr;
}

std::optional<std::string> toyPackPath(std::string_view name) {
    const ToyEntry* t = findToy(name);
    if (!t) return std::nullopt;
    // Built from the row's own name, for example "ToyPack/Adam"; an unknown name has already
    // returned nullopt, so it never becomes a path.
    return "ToyPack/" + std::string(t->name);
}

std::string statSaveId(const ToyEntry& toy) {
    // Zeki's index of -1 gives an empty id, which callers must treat as having no record.
    if (toy.recordIndex < 0) return {};
    std::string id(toy.recordName);
    // Only the first letter is lowered, so "Adam" becomes "adamData". The cast to unsigned char is
    // needed because tolower is undefined for negative char values.
    id[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(id[0])));
    return id + "Data";
}

} // namespace tt
