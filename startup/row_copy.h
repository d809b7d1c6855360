// The copy of the player's server rows into the local records: a small exact core, no World.
//
// The five rows of the start-up's transaction read ("userInfo", "userTicket", "toy", "toyCastle" and
// the shared "chartNum") are parsed and checked whole into fresh copies of the records first; only a
// copy with every column present and every number a whole 32-bit number is returned, so the caller
// saves "gameData" once and a bad column never leaves the record half written.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "records/records.h"

namespace startup {

// The balance chart ids the server publishes now (row "chartNum").
struct ServerChartIds {
    std::string shop, castle, toyDynamic, toyStatic;
};

struct RowCopy {
    bool ok = false;
    std::string error;        // which row and column was wrong, when not ok
    Vaultmere::GameSd game;   // the player record with the server's values
    Vaultmere::ChartSd chart; // the draw ids copied; the chart ids stay as last applied
    ServerChartIds serverCharts;
};

// `responses`: the list "Responses" of the read, in the order above. `game` and `chart`: the records as
// loaded. Time chips won from tickets and not yet credited (`userNewTimeChip`) are cleared with the
// copy of the server's time chips, which already hold them, so they are never counted twice. A race
// outside the four words becomes "HUMAN" with the castle level of the server's "Human" column.
RowCopy copyServerRows(const nlohmann::json& responses, const Vaultmere::GameSd& game,
                       const Vaultmere::ChartSd& chart);

bool isRaceWord(std::string_view race);

} // namespace startup
