#pragma once
// The numbers a battle state is built with, read from the stat records: each toy's stats at a level
// and each castle's lives at its race and level. The scene's stat loader and castle read the same
// records, so a state built from a match's header starts with the units and castles the scene shows.

#include <functional>
#include <string_view>

#include "rules/battle_state.h"
#include "rules/call_log.h"

namespace Vaultmere {
class Saver;
}

namespace tt {

struct CastleStats {
    int lives = 0;
    int damage = 0;      // one projectile's blow (the Elf: one heal)
    int arrowEnergy = 0; // a volley's price
};

struct StatBook {
    std::function<UnitStats(std::string_view toy, int level)> unit;
    std::function<CastleStats(std::string_view race, int level)> castle;
};

// The stat book of a saver's records (toy records AdamSd ... ZazaSd and CastleSd), read once here. A
// level outside the records' range is read as the nearest one the loader would use (toys 1..12,
// castles 1..10).
StatBook statBookOf(Vaultmere::Saver& saver);

// The battle's set-up from a match's log header, with every slot's and castle's numbers from `book`.
BattleSetup setupOf(const CallLog& log, const StatBook& book);

} // namespace tt
