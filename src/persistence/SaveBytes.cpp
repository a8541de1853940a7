/*
 * Writes and reads the vectors and dates of the save data, with a bounds check before each read
 * here. Dates are stored as UTC and turned back into local time with the device's offset, or with
 * the one a living DeviceOffsetHeld has fixed.
 */
#include "persistence/SaveBytes.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace SaveBytes {

namespace {

constexpr int64_t kTicksPerMinute = 600'000'000;
// The low 62 bits hold the ticks and the top two the kind of date.
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
constexpr uint64_t kKindUniversal = uint64_t{1} << 62;

std::optional<int> g_heldOffset;  // set while a DeviceOffsetHeld lives

}  // namespace

void detail::Need(std::span<const uint8_t> data, int index, size_t width, std::string_view what) {
    // Subtracting from the size avoids the overflow that index + width could have. With 30 bytes
    // and index 8, 22 remain, so a width of 24 throws.
    if (index >= 0 && static_cast<size_t>(index) <= data.size() && width <= data.size() - static_cast<size_t>(index))
        return;
    throw std::out_of_range(fmt::format("save data: {} needs {} byte{} from offset {}; the data holds {} bytes", what,
                                        width, width == 1 ? "" : "s", index, data.size()));
}

void PutVector(std::vector<uint8_t>& out, const glm::vec3& v) {
    if (out.capacity() - out.size() < 12) out.reserve(std::max(out.size() + 12, out.capacity() * 2));
    Put<float>(out, v.x);
    Put<float>(out, v.y);
    Put<float>(out, v.z);
}

glm::vec3 TakeVector(std::span<const uint8_t> data, int& index) {
    detail::Need(data, index, 12, "vector");
    glm::vec3 v;
    v.x = Take<float>(data, index);
    v.y = Take<float>(data, index);
    v.z = Take<float>(data, index);
    return v;
}

void PutDate(std::vector<uint8_t>& out, const engine::Device::LocalDateTime& local) {
    // Local 12:00 at offset -180 becomes 15:00 UTC; TakeDate adds the offset back.
    const int64_t utc = engine::Device::Ticks(local) - int64_t{local.utcOffsetMinutes} * kTicksPerMinute;
    Put<uint64_t>(out, (static_cast<uint64_t>(utc) & kTicksMask) | kKindUniversal);
}

engine::Device::LocalDateTime TakeDate(std::span<const uint8_t> data, int& index) {
    detail::Need(data, index, 8, "date");
    const uint64_t date = Take<uint64_t>(data, index);
    const int offset = g_heldOffset ? *g_heldOffset : engine::Device::Now().utcOffsetMinutes;
    int64_t ticks = static_cast<int64_t>(date & kTicksMask);
    // Other kinds keep their ticks unshifted.
    if ((date & ~kTicksMask) == kKindUniversal) ticks += int64_t{offset} * kTicksPerMinute;
    return engine::Device::FromTicks(ticks, offset);
}

// The previous value is kept and restored, so holds can be nested.
DeviceOffsetHeld::DeviceOffsetHeld() : outer_(g_heldOffset) { g_heldOffset = engine::Device::Now().utcOffsetMinutes; }
DeviceOffsetHeld::~DeviceOffsetHeld() { g_heldOffset = outer_; }

}  // namespace SaveBytes
