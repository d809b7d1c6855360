// The island's production rules, shared by the server that collects on its own clock and the screens
// that show what is ready.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace backend {

inline constexpr std::array<const char*, 4> kResourceNames = {"mine", "grain", "house", "gas"};

// Balance of one resource: storage at level 1, units per period, period length in minutes and growth
// per level. Mine is the slow precious one, gas the fast cheap one.
struct ResourceTuning {
    int store, pop, periodMinutes, growth;
};
inline constexpr std::array<ResourceTuning, 4> kResourceTuning = {
    ResourceTuning{12, 1, 5, 1}, ResourceTuning{12, 1, 3, 2}, ResourceTuning{12, 1, 12, 1},
    ResourceTuning{12, 1, 1, 2}};

inline constexpr std::array<const char*, 4> kTribes = {"HUMAN", "ELF", "UNDEAD", "GOBLINE"};
inline constexpr std::size_t kMaxIslandName = 10; // characters

// Storage capacity at a level (level 1 holds `store`; each level adds a fifth of store × growth).
inline int resourceCapacity(const ResourceTuning& t, int level) {
    const float grown = static_cast<float>(t.store * t.growth) * 0.2f * static_cast<float>(level - 1);
    return t.store + static_cast<int>(std::trunc(grown));
}

// Units produced `minutes` after the production start (0 before the first full period or for a start
// in the future).
inline int resourceProduced(const ResourceTuning& t, int level, double minutes) {
    if (!(minutes > 0) || t.periodMinutes <= 0) return 0;
    const int n = t.pop * static_cast<int>(
                              std::trunc(static_cast<float>(minutes) / static_cast<float>(t.periodMinutes)));
    const float count =
        static_cast<float>(n * t.growth) * 0.2f * static_cast<float>(level) + static_cast<float>(n);
    return static_cast<int>(std::trunc(count));
}

} // namespace backend
