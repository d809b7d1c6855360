#pragma once
// Board cells of the battle: names, coordinates and the side words every relayed call and tile lookup
// agrees on. Tiles are named by their column's digits followed by their row's ("07", "814"); red stands
// on the high rows, blue on the low rows. Nothing here holds state: the board's size is the scene's
// (BattleHub::CubeX/CubeZ), passed in.

#include <optional>
#include <string>
#include <string_view>

namespace tt {

// A board cell: column x (0..cubeX), row z (0..cubeZ).
struct Cell {
    int x = 0;
    int z = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The side of a battle. Values are the unit's TeamDir (-1 red, +1 blue); None for "no side".
enum class Side : int { Red = -1, None = 0, Blue = 1 };

std::string_view sideWord(Side s);        // "red", "blue", "" for None
Side sideFromWord(std::string_view word); // "red"/"blue" → side; anything else None
Side otherSide(Side s);
std::string_view unitTag(Side s);          // "redTile" / "blueTile"
std::string_view houseTag(Side s);         // "redHouse" / "blueHouse"
std::string_view castleTag(Side s);        // "redCastle" / "blueCastle"
std::string_view teamObjectName(Side s);   // "RedTeam" / "BlueTeam"
std::string_view castleObjectName(Side s); // "RedCastle" / "BlueCastle"
// Side of a tag that names a unit, house or castle of a side; None for any other tag.
Side sideOfTag(std::string_view tag);

// Side codes: the match record's wPlayer (11 red, 12 blue) and the hub's own (4 red, 3 blue).
constexpr int kRecordRed = 11;
constexpr int kRecordBlue = 12;
constexpr int kHubRed = 4;
constexpr int kHubBlue = 3;
Side sideOfRecordCode(int wPlayer);
Side sideOfHubCode(int wPlayer);
int hubCodeOf(Side s);

// Race words of the castles.
inline constexpr std::string_view kHuman = "HUMAN";
inline constexpr std::string_view kElf = "ELF";
inline constexpr std::string_view kGobline = "GOBLINE";
inline constexpr std::string_view kUndead = "UNDEAD";
bool isRaceWord(std::string_view word);
// The map, music and obstacle generator follow the first of GOBLINE, UNDEAD, ELF, HUMAN that either
// side has; "" when neither side has a race word.
std::string_view dominantRace(std::string_view red, std::string_view blue);

bool onBoard(Cell c, int cubeX, int cubeZ);
std::string tileName(Cell c);
std::string tileName(int x, int z);
// The cell a tile name stands for, when it is a well-formed name of a tile on the board. Names are
// ambiguous only in their split ("114" is column 1, row 14 or column 11, row 4); the board's width
// (cubeX < 10) settles it: the first digit is the column.
std::optional<Cell> parseTileName(std::string_view name, int cubeX, int cubeZ);

// The castle skill zone of a side by its race, rows first..last-1 over all columns. Empty (nullopt)
// for an unknown race word or no side.
struct Zone {
    int startZ = 0; // arrowStartZ
    int endZ = 0;   // arrowEndZ (exclusive)
    bool contains(int z) const { return z >= startZ && z < endZ; }
};
std::optional<Zone> castleZone(std::string_view race, Side side, int cubeZ);

// Rows a side may place units on: red z >= cubeZ/2, blue z <= cubeZ/2 (the middle row belongs to both).
bool inPlacementHalf(Side side, int z, int cubeZ);

} // namespace tt
