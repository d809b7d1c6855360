#pragma once
// The call log's header of a match, from its record (rules/call_log.h holds the log itself).

#include <cstdint>

#include "rules/call_log.h"

namespace tt {

class ToyMagazine;

// The header of a match's log from its record; the battle's seed is derived from the same.
CallLog logHeaderOf(const ToyMagazine& record);
// The battle's random seed of a match: the same on both clients, from what both know alike.
std::uint64_t battleSeedOf(const ToyMagazine& record);

} // namespace tt
