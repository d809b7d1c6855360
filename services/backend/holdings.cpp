/*
 * Tells whether a table's column is closed to a player's own writes. The lookup walks one constant
 * list of table and column-pattern pairs, and the first fitting entry supplies the reason text. A
 * pair that fits no entry counts as open, so a misspelled name in the list silently leaves its
 * column writable.
 */
#include "services/backend/holdings.h"

#include <array>

#include "services/backend/tables.h"

namespace backend {

namespace {

// A column pattern: "*" any column, "x*" a prefix, "*x" a suffix, "a|b" either name, else the name.
bool matches(std::string_view pattern, std::string_view column) {
    if (pattern == "*") return true;
    // Splits at the first bar and recurses on both halves: "mine|grain|house|gas" tries "mine",
    // then "grain|house|gas". This runs before the star tests so that a star belongs to its own
    // alternative only.
    if (const auto bar = pattern.find('|'); bar != std::string_view::npos)
        return matches(pattern.substr(0, bar), column) || matches(pattern.substr(bar + 1), column);
    // The pattern must not be empty for back() and front(); no entry of kHeld is.
    if (pattern.back() == '*') return column.starts_with(pattern.substr(0, pattern.size() - 1));
    // Case counts: "*Lv" takes "mineLv" but not "castleLV", which is why the latter has an entry
    // of its own.
    if (pattern.front() == '*') return column.ends_with(pattern.substr(1));
    return pattern == column;
}

// Column and reason view string literals, so a returned reason stays valid for the whole run. The
// list's size is written out and has to grow with each added entry.
struct Held {
    std::string_view table, column, reason;
};

// One list for the whole back end. A column left out here is one a player may set freely, so a new
// column of value must be added here the day it is added to the schema.
constexpr std::array<Held, 26> kHeld = {{
    {kUserInfo, "*", "wallet, level and marks: changed by the server's operations only"},
    {kUserTicket, "*", "tickets: granted by match settlement and purchases, spent by openings"},
    {kToy, "*", "toy copies, levels and rentals: granted and spent by the server's operations"},
    {kToyCastle, "*", "castle levels and puzzle pieces: changed by upgrades, unlocks and grants"},
    {kUserWindow, "level", "player level: mirrored from the wallet row by the server"},
    {kUserWindow, "thumbUp", "rating: moved by match settlement only"},
    {kUserWindow, "MaxThumbUp", "best rating: moved by match settlement only"},
    {kUserWindow, "win", "match record: moved by match settlement only"},
    {kUserWindow, "loose", "match record: moved by match settlement only"},
    {kUserWindow, "draw", "match record: moved by match settlement only"},
    {kUserWindow, "gold", "ticket record: moved by match settlement only"},
    {kUserWindow, "silver", "ticket record: moved by match settlement only"},
    {kUserWindow, "bronz", "ticket record: moved by match settlement only"},
    {kUserWindow, "castleLV", "castle level shown: mirrored from the castle row by the server"},
    {kUserWindow, "*Lv", "slot levels shown: mirrored from the toy row by the server"},
    {kGuildPublic, "islandName", "chosen once, at the founding the server makes"},
    {kGuildPublic, "islandTribe", "chosen once, at the founding the server makes"},
    {kGuildPublic, "islandAttack", "island strength: the server's"},
    {kGuildPublic, "islandDefence", "island strength: the server's"},
    {kGuildPublic, "islandScore", "island score: the server's"},
    {kGuildPublic, "castle*", "island buildings: the server's"},
    {kGuildPublic, "*Count", "island stores: the server's"},
    {kGuildPublic, "*Lv", "island levels: the server's"},
    {kGuildPublic, "*Time", "island production clocks: run on the server's clock"},
    {kGuildPublic, "mine|grain|house|gas", "island stores: collected on the server's clock"},
    {kGuildPublic, "win|draw|lose", "island record: the server's"},
}};

} // namespace

std::optional<std::string_view> heldBecause(std::string_view table, std::string_view column) {
    // Order affects only which reason is given: for the guild table "castleLv" would fit "castle*"
    // before "*Lv".
    for (const Held& h : kHeld)
        if (h.table == table && matches(h.column, column)) return h.reason;
    return std::nullopt;
}
} // namespace backend
