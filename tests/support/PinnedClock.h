// Fixes the device clock for the scope of a test (the forecast of a day and other rolls are seeded by it),
// and hands the clock back to the machine at the end.
#pragma once

#include <optional>

#include "platform/Device.h"

class PinnedClock {
public:
    explicit PinnedClock(const engine::Device::LocalDateTime& at) { engine::Device::OverrideNow(at); }
    ~PinnedClock() { engine::Device::OverrideNow(std::nullopt); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;
};
