// Little-endian field writing and reading for the buildings' save records.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace SaveBytes {

template <class T>
void Put(std::vector<uint8_t>& out, T v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);  // the targets are little-endian
}
inline void PutBool(std::vector<uint8_t>& out, bool v) { out.push_back(v ? 1 : 0); }

// Reads a T at index and moves index past it; throws std::out_of_range when the data ends first.
template <class T>
T Take(const std::vector<uint8_t>& data, int& index) {
    T v{};
    if (index < 0 || static_cast<size_t>(index) + sizeof v > data.size())
        throw std::out_of_range(fmt::format("building record: {} bytes needed at {}, {} in the file", sizeof v, index,
                                            data.size()));
    std::memcpy(&v, data.data() + index, sizeof v);
    index += static_cast<int>(sizeof v);
    return v;
}
inline bool TakeBool(const std::vector<uint8_t>& data, int& index) { return Take<uint8_t>(data, index) != 0; }

}  // namespace SaveBytes
