/*
 * Translates between the forms a side or a cell takes elsewhere (words, tags, object names, number
 * codes, tile names) and answers row questions for a side. The functions are pure and report
 * failure by value: Side::None, an empty word, 0 or nullopt. Board size comes in as cubeX and
 * cubeZ, both the highest valid index, so a board has cubeX + 1 columns.
 */
#include "rules/board.h"

#include <charconv>

namespace tt {

std::string_view sideWord(Side s) {
    switch (s) {
    case Side::Red:
        return "red";
    case Side::Blue:
        return "blue";
    default:
        return "";
    }
}

Side sideFromWord(std::string_view word) {
    if (word == "red") return Side::Red;
    if (word == "blue") return Side::Blue;
    return Side::None;
}

Side otherSide(Side s) {
    if (s == Side::Red) return Side::Blue;
    if (s == Side::Blue) return Side::Red;
    return Side::None;
}

std::string_view unitTag(Side s) {
    return s == Side::Red ? "redTile" : s == Side::Blue ? "blueTile" : "";
}
std::string_view houseTag(Side s) {
    return s == Side::Red ? "redHouse" : s == Side::Blue ? "blueHouse" : "";
}
std::string_view castleTag(Side s) {
    return s == Side::Red ? "redCastle" : s == Side::Blue ? "blueCastle" : "";
}
std::string_view teamObjectName(Side s) {
    return s == Side::Red ? "RedTeam" : s == Side::Blue ? "BlueTeam" : "";
}
std::string_view castleObjectName(Side s) {
    return s == Side::Red ? "RedCastle" : s == Side::Blue ? "BlueCastle" : "";
}

// Reverses unitTag, houseTag and castleTag together, so a tag changed in one of those must change
// here too.
Side sideOfTag(std::string_view tag) {
    if (tag == "redTile" || tag == "redHouse" || tag == "redCastle") return Side::Red;
    if (tag == "blueTile" || tag == "blueHouse" || tag == "blueCastle") return Side::Blue;
    return Side::None;
}

Side sideOfRecordCode(int wPlayer) {
    return wPlayer == kRecordRed ? Side::Red : wPlayer == kRecordBlue ? Side::Blue : Side::None;
}
Side sideOfHubCode(int wPlayer) {
    return wPlayer == kHubRed ? Side::Red : wPlayer == kHubBlue ? Side::Blue : Side::None;
}
int hubCodeOf(Side s) {
    return s == Side::Red ? kHubRed : s == Side::Blue ? kHubBlue : 0;
}

bool isRaceWord(std::string_view w) {
    return w == kHuman || w == kElf || w == kGobline || w == kUndead;
}

// The list order is the priority and the sides are interchangeable: HUMAN against UNDEAD gives
// UNDEAD whichever side holds it.
std::string_view dominantRace(std::string_view red, std::string_view blue) {
    for (std::string_view race : {kGobline, kUndead, kElf, kHuman})
        if (red == race || blue == race) return race;
    return "";
}

bool onBoard(Cell c, int cubeX, int cubeZ) {
    return c.x >= 0 && c.x <= cubeX && c.z >= 0 && c.z <= cubeZ;
}

std::string tileName(int x, int z) {
    return std::to_string(x) + std::to_string(z);
}
std::string tileName(Cell c) {
    return tileName(c.x, c.z);
}

std::optional<Cell> parseTileName(std::string_view name, int cubeX, int cubeZ) {
    // One column digit plus one or two row digits; a wider board would need two column digits and
    // the split would be ambiguous.
    if (name.size() < 2 || name.size() > 3 || cubeX > 9) return std::nullopt;
    for (char ch : name)
        if (ch < '0' || ch > '9') return std::nullopt;
    Cell c{name[0] - '0', 0};
    std::string_view row = name.substr(1);
    if (row.size() > 1 && row[0] == '0') return std::nullopt; // "007" is no tile's name
    // Cannot fail: the row is one or two characters, already checked to be digits.
    std::from_chars(row.data(), row.data() + row.size(), c.z);
    if (!onBoard(c, cubeX, cubeZ)) return std::nullopt;
    return c;
}

std::optional<Zone> castleZone(std::string_view race, Side side, int cubeZ) {
    if (side == Side::None) return std::nullopt;
    const bool red = side == Side::Red;
    // With cubeZ 14, red gets rows 7 to 12 and blue 2 to 7; GOBLINE reaches two rows further, 5 to
    // 12 and 2 to 9; UNDEAD has 3 to 11 for both.
    if (race == kHuman || race == kElf) return red ? Zone{cubeZ / 2, cubeZ - 1} : Zone{2, cubeZ / 2 + 1};
    if (race == kGobline) return red ? Zone{cubeZ / 2 - 2, cubeZ - 1} : Zone{2, cubeZ / 2 + 3};
    if (race == kUndead) return Zone{3, cubeZ - 2};
    return std::nullopt;
}

bool inPlacementHalf(Side side, int z, int cubeZ) {
    if (side == Side::Red) return z >= cubeZ / 2;
    if (side == Side::Blue) return z <= cubeZ / 2;
    return false;
}

} // namespace tt
