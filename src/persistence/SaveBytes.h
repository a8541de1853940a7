// The save file's values, shared by every record writer and reader. Every multi-byte value is
// little-endian whatever the machine: int32, uint32, int64, uint64 and float (IEEE-754 single) as their
// bytes, bool as one byte (written 1 or 0, any non-zero byte reads as true), a vector as three floats, a
// date as 64 bits of 100-ns ticks since 0001-01-01 with the kind of time in the top two bits.
//
// A record is written by appending to a byte array (Put...) and read from the whole payload at a running
// index (Take...), which moves past each value read. A read that does not fit in the data throws
// std::out_of_range naming the value, the offset and the data's size, and leaves the index where it was.
#pragma once

#include <glm/vec3.hpp>

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Device.h"

namespace SaveBytes {

// The fixed-width numbers a record holds (bool has its own pair).
template <class T>
concept Number = std::same_as<T, uint8_t> || std::same_as<T, int32_t> || std::same_as<T, uint32_t> ||
                 std::same_as<T, int64_t> || std::same_as<T, uint64_t> || std::same_as<T, float>;

namespace detail {

template <size_t N>
struct BitsOf;
template <>
struct BitsOf<1> { using type = uint8_t; };
template <>
struct BitsOf<4> { using type = uint32_t; };
template <>
struct BitsOf<8> { using type = uint64_t; };

template <Number T>
constexpr std::string_view NameOf() {
    if constexpr (std::same_as<T, float>) return "float";
    else if constexpr (std::same_as<T, uint8_t>) return "byte";
    else if constexpr (std::same_as<T, int32_t>) return "int32";
    else if constexpr (std::same_as<T, uint32_t>) return "uint32";
    else if constexpr (std::same_as<T, int64_t>) return "int64";
    else return "uint64";
}

// Throws std::out_of_range unless `width` bytes start at index inside data.
void Need(std::span<const uint8_t> data, int index, size_t width, std::string_view what);

}  // namespace detail

template <Number T>
void Put(std::vector<uint8_t>& out, T v) {
    const auto bits = std::bit_cast<typename detail::BitsOf<sizeof(T)>::type>(v);
    const size_t at = out.size();
    out.resize(at + sizeof(T));  // one size check per value, not one per byte
    uint8_t* p = out.data() + at;
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <Number T>
T Take(std::span<const uint8_t> data, int& index) {
    using Bits = typename detail::BitsOf<sizeof(T)>::type;
    detail::Need(data, index, sizeof(T), detail::NameOf<T>());
    Bits bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(Bits{data[static_cast<size_t>(index) + i]} << (8 * i));
    index += static_cast<int>(sizeof(T));
    return std::bit_cast<T>(bits);
}

inline void PutBool(std::vector<uint8_t>& out, bool v) { out.push_back(v ? 1 : 0); }
inline bool TakeBool(std::span<const uint8_t> data, int& index) {
    detail::Need(data, index, 1, "bool");
    return Take<uint8_t>(data, index) != 0;
}

void PutVector(std::vector<uint8_t>& out, const glm::vec3& v);
glm::vec3 TakeVector(std::span<const uint8_t> data, int& index);

// A local date is stored as universal time (its ticks minus its UTC offset, kind 1). Reading gives the
// device's local time with the device's current offset; a date stored with another kind keeps its ticks.
void PutDate(std::vector<uint8_t>& out, const engine::Device::LocalDateTime& local);
engine::Device::LocalDateTime TakeDate(std::span<const uint8_t> data, int& index);

// While one lives, TakeDate converts with the device's offset as it was when it was made: a file's dates
// are read in one go, and asking the device for each of them costs a look at the time-zone file.
class DeviceOffsetHeld {
public:
    DeviceOffsetHeld();
    ~DeviceOffsetHeld();
    DeviceOffsetHeld(const DeviceOffsetHeld&) = delete;
    DeviceOffsetHeld& operator=(const DeviceOffsetHeld&) = delete;

private:
    std::optional<int> outer_;
};

}  // namespace SaveBytes
