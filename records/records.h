// The save records: plain classes of public fields, each with a debug text form and nothing else. Their
// fields come from the lists in records/field_lists.h; load and save them through Vaultmere::Saver.
//
//   auto& saver = Vaultmere::Saver::of(world);
//   GameSd g = saver.Load<GameSd>("gameData");          // defaults when missing, empty or damaged
//   g.userT += 5; saver.Save(g, "gameData");
//   Int lives = getInt(castle, castleField('E', "cLi", 3)).valueOr(0);   // field EcLi3 by built name
#pragma once

#include <string>
#include <string_view>

#include "records/field.h"
#include "records/field_lists.h"

namespace Vaultmere {

#define TT_DECLARE_MEMBER(kind, name, def) kind name = def;

// Members every record class carries besides its fields.
#define TT_RECORD_COMMON(Name)                                                                               \
    static const RecordInfo& info();                                                                         \
    std::string toString() const {                                                                           \
        return debugText(*this);                                                                             \
    }                                                                                                        \
    bool operator==(const Name&) const = default;

// The player's local record (save id "gameData").
struct GameSd {
    TT_GAMESD_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(GameSd)
};

// Ids of the balance charts last applied and of the probability draws (save id "ChartData").
struct ChartSd {
    TT_CHARTSD_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(ChartSd)
};

// Castle values per race and level, from the castle chart (save id "CastleData").
struct CastleSd {
    TT_CASTLESD_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(CastleSd)
};

// Shop catalogue, rotating offers and package flags (save id "ShopData").
struct ShopSd {
    TT_SHOPSD_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(ShopSd)
};

// The player's guild island (save id "GuildData").
struct GuildSd {
    TT_GUILDSD_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(GuildSd)
};

// Music and effect switches (save id "SoundData"); both on for a player without a file.
struct SoundSd {
    TT_SOUNDSD_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(SoundSd)
};

// One toy's chart values. The 38 record classes AdamSd ... ZazaSd below all have exactly these fields and
// differ only in their debug tag and save id; code that picks a toy at run time loads a ToyStatSd from the
// toy's save id (records/toys.h).
struct ToyStatSd {
    TT_TOYSTAT_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(ToyStatSd)
};

#define TT_DECLARE_TOY_RECORD(Toy, lower)                                                                    \
    struct Toy##Sd : ToyStatSd {                                                                             \
        static constexpr std::string_view saveId = #lower "Data";                                            \
        static const RecordInfo& info();                                                                     \
        std::string toString() const { return debugText(*this); }                                            \
        bool operator==(const Toy##Sd&) const = default;                                                     \
    };
TT_TOY_RECORDS(TT_DECLARE_TOY_RECORD)
#undef TT_DECLARE_TOY_RECORD

// One deck slot of a match: the toy, its level, units per grant and units granted but not yet placed.
// A value: a list holds copies, so a change is written back as a changed copy.
struct ToyPuppet {
    TT_TOYPUPPET_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(ToyPuppet)
};

// One reward line of a ticket opening: item, copies or pieces, time chips, rental hours, grade word
// ("castle" marks a castle piece).
struct RandomList {
    TT_RANDOMLIST_FIELDS(TT_DECLARE_MEMBER)
    TT_RECORD_COMMON(RandomList)
};

#undef TT_RECORD_COMMON

// Field names built at run time: levelField("liv", 3) -> "liv3"; castleField('E', "cLi", 3) -> "EcLi3".
std::string levelField(std::string_view prefix, int level);
std::string castleField(char race, std::string_view stat, int level);

} // namespace Vaultmere
