#pragma once
// A stat book with round numbers, for replays that need no seeded stat records.
#include "rules/stat_book.h"

namespace tt::testing {

inline StatBook fixedBook() {
    StatBook b;
    b.unit = [](std::string_view, int level) { return UnitStats{100 * level, 40, 2, 1, 1, 0}; };
    b.castle = [](std::string_view, int level) { return CastleStats{500 + 100 * level, 30, 8}; };
    return b;
}

} // namespace tt::testing
