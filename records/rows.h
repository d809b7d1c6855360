// Helpers for the reward lines of a ticket opening.
#pragma once

#include <span>
#include <vector>

#include "records/records.h"

namespace Vaultmere {

// Adds one drawn row to the lines: a row whose name is already listed adds its count, time chips and hours
// to that line (name and grade stay those of the first row); a new name appends a line. Lines keep the order
// in which their names first appeared.
void addRewardRow(std::vector<RandomList>& lines, const RandomList& row);
std::vector<RandomList> mergeRewardRows(std::span<const RandomList> rows);

} // namespace Vaultmere
