/*
 * Stretches one seed into two words of state that each draw advances, so the same calls in the
 * same order give the same results.
 */
#include "engine/random.h"

namespace eng {

static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void Random::setSeed(uint64_t seed) {
    s_[0] = splitmix(seed);
    s_[1] = splitmix(seed);
}

// xoroshiro128+, upper 32 bits
uint32_t Random::next() {
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t r = s0 + s1;
    s1 ^= s0;
    s_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    s_[1] = (s1 << 37) | (s1 >> 27);
    return static_cast<uint32_t>(r >> 32);
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    // Scales the draw to the span and keeps the whole part: with lo 2, hi 5 and a draw of
    // 0x80000000, (2^31 * 3) >> 32 is 1, giving 3.
    return static_cast<int>(lo + static_cast<int64_t>((static_cast<uint64_t>(next()) * span) >> 32));
}

float Random::value() {
    return static_cast<float>(static_cast<double>(next()) / 4294967295.0);
}

float Random::range(float lo, float hi) {
    float v = lo + (hi - lo) * value();
    if (v > hi && hi >= lo) v = hi;
    return v;
}

} // namespace eng
