// The one mapping from the balance charts to the records they fill: the toy charts (per level and per
// toy) into the 38 toy stat records, the castle chart into CastleSd, the shop chart into ShopSd. Both
// the start-up's chart import (downloaded charts) and the seed loader (chart files) use it.
//
// A chart is given as rows of column texts in chart order. Each apply function reads and checks every
// cell it needs first and writes its output only when the whole chart is good, so a faulty chart
// never leaves a record half changed. Fields no chart fills (a toy's `size` and level 13, the castle
// levels 11 to 13, the shop's offers and flags) keep the values of the records passed in.
//
// Rows are taken by position as the charts are laid out; where a chart also carries its human-readable
// columns ("toy", "level", "race") they are checked against the position, so a chart in the wrong
// order is refused instead of filling the wrong toy.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "records/records.h"

namespace Vaultmere {

struct ChartTable {
    using Row = std::map<std::string, std::string, std::less<>>;
    std::string name;                   // for messages: "toy_dynamic.csv", "chart toy-dynamic-v1"
    std::vector<Row> rows;              // column name -> cell text, in chart order
    std::vector<std::string> rowLabels; // per row, for messages ("line 12"); missing: "row <r>"
};

inline constexpr int kChartToyCount = 38;
inline constexpr int kChartToyLevels = 12;
inline constexpr int kShopChartRows = 12;
inline constexpr int kCastleChartRows = 43;

using ToyStatRecords = std::array<ToyStatSd, kChartToyCount>; // chart toy order (Adam ... Zaza)

// Each returns an empty text on success, else what was wrong with which row (and writes nothing).
std::string applyToyCharts(const ChartTable& dynamic, const ChartTable& statics, ToyStatRecords& records);
std::string applyCastleChart(const ChartTable& chart, CastleSd& record);
std::string applyShopChart(const ChartTable& chart, ShopSd& record);

// The grade words a toy can carry.
bool isGradeWord(std::string_view word);

} // namespace Vaultmere
