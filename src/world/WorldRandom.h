// The world's random draws reseed the engine's generator with the millisecond part (0 … 999) of the
// wall-clock time right before each draw.
#pragma once

#include "platform/Device.h"
#include "platform/Random.h"

namespace WorldRandom {

inline void Reseed() { engine::Random::InitState(engine::Device::Now().millisecond); }

// Reseeded integer draw in [lo, hi).
inline int Range(int lo, int hi) {
    Reseed();
    return engine::Random::Range(lo, hi);
}

}  // namespace WorldRandom
