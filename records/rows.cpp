/*
 * Folds drawn reward rows into one line per name, passing each row through the same add step.
 */
#include "records/rows.h"

#include <algorithm>

namespace Vaultmere {

void addRewardRow(std::vector<RandomList>& lines, const RandomList& row) {
    auto it =
        std::find_if(lines.begin(), lines.end(), [&](const RandomList& l) { return l.name == row.name; });
    if (it == lines.end()) {
        lines.push_back(row);
        return;
    }
    // Rows of 2 and 3 copies under one name leave a single line of 5.
    it->count += row.count;
    it->timeChip += row.timeChip;
    it->time += row.time;
}

std::vector<RandomList> mergeRewardRows(std::span<const RandomList> rows) {
    std::vector<RandomList> lines;
    for (const RandomList& r : rows)
        addRewardRow(lines, r);
    return lines;
}

} // namespace Vaultmere
