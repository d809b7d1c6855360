/*
 * Gives each record class its constant field table, and builds field names at run time for looking
 * fields up by name. One macro expands a record's field list into entries, sorts an index over
 * them and returns both through info(), which Saver hands to its type-erased save and load. Table,
 * index and name check are worked out at compile time, so each call returns the same static
 * object.
 */
#include "records/records.h"

#include <array>

namespace Vaultmere {

// Self and Layout are not parameters but the aliases set inside info(), so this expands only
// there. The member pointer goes through Layout because a toy record inherits its fields from
// ToyStatSd.
#define TT_FIELD_ENTRY(kind, name, def)                                                                      \
    FieldEntry{#name, detail::kindOf<kind>(), &detail::memberAt<Self, Layout, kind, &Layout::name>},

// Builds Name::info(): the constant field table in declaration order and its index by name. Duplicate
// names would make a lookup ambiguous, so they stop the build.
#define TT_DEFINE_INFO(Name, LayoutType, Tag, LIST)                                                          \
    const RecordInfo& Name::info() {                                                                         \
        using Self = Name;                                                                                   \
        using Layout = LayoutType;                                                                           \
        static constexpr std::array table{LIST(TT_FIELD_ENTRY)};                                             \
        static constexpr auto index = detail::sortedByName(table);                                           \
        static_assert(detail::namesUnique(table, index), "duplicate field name in " #Name);                  \
        static constexpr RecordInfo info{Tag, table, index};                                                 \
        return info;                                                                                         \
    }

TT_DEFINE_INFO(GameSd, GameSd, "ArmyData", TT_GAMESD_FIELDS)
TT_DEFINE_INFO(ChartSd, ChartSd, "ChartData", TT_CHARTSD_FIELDS)
TT_DEFINE_INFO(CastleSd, CastleSd, "CastleData", TT_CASTLESD_FIELDS)
TT_DEFINE_INFO(ShopSd, ShopSd, "ShopData", TT_SHOPSD_FIELDS)
TT_DEFINE_INFO(GuildSd, GuildSd, "GuildData", TT_GUILDSD_FIELDS)
TT_DEFINE_INFO(SoundSd, SoundSd, "SoundData", TT_SOUNDSD_FIELDS)
TT_DEFINE_INFO(ToyStatSd, ToyStatSd, "ToyData", TT_TOYSTAT_FIELDS)
TT_DEFINE_INFO(ToyPuppet, ToyPuppet, "ToyPuppet", TT_TOYPUPPET_FIELDS)
TT_DEFINE_INFO(RandomList, RandomList, "RandomList", TT_RANDOMLIST_FIELDS)

#define TT_DEFINE_TOY_INFO(Toy, lower) TT_DEFINE_INFO(Toy##Sd, ToyStatSd, #Toy "Data", TT_TOYSTAT_FIELDS)
TT_TOY_RECORDS(TT_DEFINE_TOY_INFO)

std::string levelField(std::string_view prefix, int level) {
    // The level is written without padding, so prefix "liv" with level 12 gives "liv12".
    std::string s(prefix);
    s += std::to_string(level);
    return s;
}

std::string castleField(char race, std::string_view stat, int level) {
    // The parentheses matter: they make one copy of the character, where braces would make a
    // two-character string.
    std::string s(1, race);
    s += stat;
    s += std::to_string(level);
    return s;
}

} // namespace Vaultmere
