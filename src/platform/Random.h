// Seedable pseudo-random numbers (xorshift128 seeded through splitmix64): the same seed gives the same
// draws on every platform and library version. Until InitState is called the seed comes from the OS.
// One shared state, for the main thread.
#pragma once

namespace engine::Random {

void InitState(int seed);

// An integer in [minInclusive, maxExclusive). Equal bounds give that value. With min > max the result
// lies in (maxExclusive, minInclusive]: Range(5, 2) gives 3, 4 or 5.
int Range(int minInclusive, int maxExclusive);
// A float in [minInclusive, maxInclusive], both bounds reachable (bounds in either order).
float Range(float minInclusive, float maxInclusive);
// A float in [0, 1], both bounds reachable.
float value();

}  // namespace engine::Random
