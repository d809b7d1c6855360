// The World's seeded random source. Draws are the same on every platform for a given seed.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    // Integer in [lo, hi): the upper bound is excluded. Returns lo when hi <= lo.
    int range(int lo, int hi);
    // Float in [lo, hi]: both bounds included.
    float range(float lo, float hi);
    // Float in [0, 1], both included.
    float value();
    // Index into a list of n elements (0 when n <= 0).
    int index(int n) { return range(0, n); }
    template <class T> const T& pick(const std::vector<T>& v) { return v[index(static_cast<int>(v.size()))]; }
    template <class T> void shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i)
            std::swap(v[i], v[range(0, i + 1)]);
    }
    uint32_t next();

  private:
    uint64_t s_[2];
};

} // namespace eng
