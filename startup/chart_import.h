// Which balance charts the start-up imports, and the import of a downloaded chart into its records.
// Small exact cores over the save store, no World.
#pragma once

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "records/chart_rows.h"
#include "records/records.h"
#include "startup/row_copy.h"

namespace Vaultmere {
class Saver;
}

namespace startup {

enum class ChartKind { Shop, Castle, Toys };

// Whether the records a chart fills can be used as they are: their files were read (not missing,
// empty, damaged or unreadable) and hold chart values.
struct RecordHealth {
    bool shop = false, castle = false, toys = false;
    bool usable(ChartKind k) const;
};
RecordHealth checkRecords(Vaultmere::Saver& saver);

// The charts to import: those whose id changed since they were last applied (the two toy charts go
// together) and those whose records cannot be used, whatever the id says.
struct ChartPlan {
    bool shop = false, castle = false, toys = false;
    bool needs(ChartKind k) const;
};
ChartPlan planImports(const Vaultmere::ChartSd& applied, const ServerChartIds& server,
                      const RecordHealth& health);

// The "rows" of a chart reply as column texts (cells read as their text whatever their type tag).
Vaultmere::ChartTable chartTableOf(const nlohmann::json& rows, std::string name);

// Imports a chart into its records and saves them; nothing is written when the chart is faulty.
// The toy import also refreshes the units of every deck slot that holds a charted toy (by its one toy
// id, whichever spelling the slot uses) and saves "gameData" once when one changed.
// Each returns an empty text on success, else why nothing was imported.
std::string importShop(Vaultmere::Saver& saver, const nlohmann::json& rows, const std::string& chartId);
std::string importCastle(Vaultmere::Saver& saver, const nlohmann::json& rows, const std::string& chartId);
std::string importToys(Vaultmere::Saver& saver, const nlohmann::json& dynamicRows,
                       const nlohmann::json& staticRows, const std::string& dynamicId,
                       const std::string& staticId);

// The grade word of each toy named in `slots`, as the static toy chart grades it (column "grade" of the
// toy's row): the deck tags a new account gets, on the server's profile row and in the local record
// alike. Empty text on success, else why the chart cannot say (then `tags` is left as it was).
std::string chartGrades(const nlohmann::json& staticRows, const std::array<std::string, 8>& slots,
                        std::array<std::string, 8>& tags);

} // namespace startup
