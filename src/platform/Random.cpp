/*
 * Keeps one generator in State(), built on first use, and turns its 32-bit words into results. The
 * integer Range() and value() both draw through Below(), and the float Range() scales value().
 * InitState() replaces the whole state, so a sequence repeats only when the same calls follow in
 * the same order.
 */
#include "platform/Random.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace engine::Random {
namespace {

// value() draws one of kSteps + 1 evenly spaced floats from 0 to 1.
constexpr uint32_t kSteps = 1u << 24;

struct Xorshift128 {
    uint32_t x, y, z, w;

    // The seed is mixed into all four words, so neighbouring seeds such as 1 and 2 start from
    // unlike states.
    explicit Xorshift128(uint64_t seed) {
        uint64_t sm = seed;
        const uint64_t a = SplitMix64(sm);
        const uint64_t b = SplitMix64(sm);
        x = static_cast<uint32_t>(a);
        y = static_cast<uint32_t>(a >> 32);
        z = static_cast<uint32_t>(b);
        w = static_cast<uint32_t>(b >> 32);
        if ((x | y | z | w) == 0) w = 1;  // the all-zero state is a fixed point
    }

    static uint64_t SplitMix64(uint64_t& s) {
        uint64_t r = (s += 0x9E3779B97F4A7C15ull);
        r = (r ^ (r >> 30)) * 0xBF58476D1CE4E5B9ull;
        r = (r ^ (r >> 27)) * 0x94D049BB133111EBull;
        return r ^ (r >> 31);
    }

    uint32_t Next() {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // Uniform in [0, n) for n >= 1, without bias (Lemire's multiply and reject).
    uint32_t Below(uint64_t n) {
        if (n > UINT32_MAX) return Next();  // n == 2^32: every 32-bit value
        const auto bound = static_cast<uint32_t>(n);
        uint64_t m = uint64_t{Next()} * bound;
        if (static_cast<uint32_t>(m) < bound) {
            // The threshold is 2^32 mod bound. For bound 3 it is 1, so only a low word of 0 is
            // drawn again.
            const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
            while (static_cast<uint32_t>(m) < threshold) m = uint64_t{Next()} * bound;
        }
        return static_cast<uint32_t>(m >> 32);
    }
};

Xorshift128& State() {
    static Xorshift128 state{(uint64_t{std::random_device{}()} << 32) | std::random_device{}()};
    return state;
}

}  // namespace

void InitState(int seed) { State() = Xorshift128(static_cast<uint64_t>(static_cast<int64_t>(seed))); }

int Range(int minInclusive, int maxExclusive) {
    // Widened to 64 bits because the distance between two ints can reach 2^32 - 1, too much for an
    // int.
    const int64_t lo = minInclusive, hi = maxExclusive;
    if (lo < hi) return static_cast<int>(lo + State().Below(static_cast<uint64_t>(hi - lo)));
    if (lo > hi) return static_cast<int>(lo - State().Below(static_cast<uint64_t>(lo - hi)));
    return minInclusive;
}

float Range(float minInclusive, float maxInclusive) { return std::lerp(minInclusive, maxInclusive, value()); }

float value() { return static_cast<float>(State().Below(kSteps + 1)) / static_cast<float>(kSteps); }

}  // namespace engine::Random
