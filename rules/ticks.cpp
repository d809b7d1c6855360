/*
 * Works out glide and clip times in whole ticks.
 */
#include "rules/ticks.h"

#include "rules/toy_table.h"

#include <cmath>

namespace tt::ticks {

// 3 by 4 cells is 5 units: 5/3 s, or 100 ticks.
long glideTicks(int dx, int dz) {
    const double units = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
    const long t = of(units * kGlidePerUnit);
    return t < 1 ? 1 : t;
}

ClipTicks clipTicksOf(std::string_view toy) {
    const ToyEntry* e = findToy(toy);
    if (!e) return {};
    return {of(e->clips.hitFrame), of(e->clips.deathLength)};
}

} // namespace tt::ticks
