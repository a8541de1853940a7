// Fuzz target of the save-file reader: any bytes either read completely into a description or fail with
// a SaveFileError; nothing else may happen (no crash, no other exception, no read outside the input, no
// leak, no allocation the input's size does not justify), and a file that reads holds no value that is
// not finite.
//
// Two modes (VOLTISLE_FUZZ_MODE): "bytes" (the default) lets libFuzzer change bytes as it likes;
// "structured" decodes a file that reads, changes one of its values to one a damaged file could hold (NaN,
// infinities, huge, negative, zero, the largest integers, bool bytes other than 0 and 1) and encodes it
// again, so that the value checks are reached behind a sound structure. Files that do not read are left
// to libFuzzer's own changes.
//
// The lengths the file does not store come from the schema named by VOLTISLE_FUZZ_SCHEMA (written by
// `voltisle-save --write-schema`), else from a built-in one shaped like the game's content.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <span>
#include <string_view>

#include "persistence/SaveFile.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

SaveSchema schema;
bool structured = false;

// Aborts when a description holds a number that is not finite.
void NoNonFinite(const nlohmann::json& j) {
    if (j.is_number_float() && !std::isfinite(j.get<double>())) std::abort();
    if (j.is_structured())
        for (const nlohmann::json& e : j) NoNonFinite(e);
}

template <class T>
void Poke(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);  // little-endian, as the machines the game runs on
}

// Gives one value of the file at `at` (a value of `type`) a value a damaged file could hold.
void MutateValue(uint8_t* at, char type, std::minstd_rand& rng) {
    const auto pick = [&](auto... v) {
        using T = std::common_type_t<decltype(v)...>;
        const T all[] = {static_cast<T>(v)...};
        return all[rng() % sizeof...(v)];
    };
    float f = 0;
    int32_t i = 0;
    switch (type) {
        case 'f':
            std::memcpy(&f, at, 4);
            Poke(at, pick(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(), 1e30f, -1e6f, 1e6f, -f, 0.0f, 999.0f, 101.0f,
                          f * 1000.0f, f + 1.0f, std::bit_cast<float>(static_cast<uint32_t>(rng()))));
            break;
        case 'i':
        case 'u':
            std::memcpy(&i, at, 4);
            Poke(at, pick(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), int32_t{-1},
                          int32_t{0}, int32_t{1}, int32_t{2}, int32_t{3}, int32_t{-2}, int32_t{1000}, int32_t{1 << 30},
                          static_cast<int32_t>(0xFFFFFFFE), i + 1, i - 1, static_cast<int32_t>(rng())));
            break;
        case 'b': *at = pick(uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{17}, uint8_t{192}, uint8_t{255}); break;
        case 'd':
            Poke(at, pick(uint64_t{0}, ~uint64_t{0}, uint64_t{3} << 62, (uint64_t{1} << 62) - 1,
                          static_cast<uint64_t>(rng()) << 32 | rng()));
            break;
    }
}

SaveSchema BuiltIn() {
    using K = SaveRecordKind;
    SaveSchema s;
    for (const K k : {K::Producer, K::Node, K::Research, K::Dam, K::Furnace, K::Nuclear, K::WaterWheel, K::Base, K::None})
        s.items.push_back({k, k == K::Node ? 2 : 0, k == K::Research || k == K::Base || k == K::None ? 0 : 2, 0});
    s.sceneBuildings = {{K::Central, 6, 0, 1}, {K::Central, 6, 0, 2}};
    s.harborAreas = {1, 2, 3};
    s.containerTextures = 4;
    s.landPlots1 = 3;
    s.landPlots2 = 2;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    schema = BuiltIn();
    if (const char* mode = std::getenv("VOLTISLE_FUZZ_MODE")) structured = std::string_view(mode) == "structured";
    if (const char* path = std::getenv("VOLTISLE_FUZZ_SCHEMA")) {
        std::ifstream in(path);
        schema = SaveSchema::FromJson(nlohmann::json::parse(in));
        // The buildings whose templates the game does not have yet, after the game's items (the seeds'
        // indices stay valid), so that their records are read too.
        using K = SaveRecordKind;
        for (const K k : {K::Base, K::Dam, K::Furnace, K::Nuclear, K::WaterWheel})
            schema.items.push_back({k, 0, k == K::Base ? 0 : 2, 0});
        if (schema.containerTextures == 0) schema.containerTextures = 4;
        // Container areas at the harbor's higher levels (the seeds' harbor is at level 1 and keeps its own).
        if (schema.harborAreas[1] == 0) schema.harborAreas[1] = 2;
        if (schema.harborAreas[2] == 0) schema.harborAreas[2] = 3;
    }
    return 0;
}

// Decode, change one value, encode: the values keep their widths, so the file is changed in place.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    if (!structured || rng() % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    try {
        const SaveFile file = ParseSaveFile(std::span<const uint8_t>(data, size), schema, true);
        if (file.values.empty()) return LLVMFuzzerMutate(data, size, maxSize);
        const SaveFile::Value& v = file.values[rng() % file.values.size()];
        MutateValue(data + 4 + v.offset, v.type, rng);
        return size;
    } catch (const SaveFileError&) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As the game reads (fields checked only); every 64th input (every one in the structured mode) also as
    // the inspector does, with its JSON.
    const bool describe = structured || size % 64 == 0;
    try {
        const SaveFile file = ParseSaveFile(std::span<const uint8_t>(data, size), schema, describe);
        // The description of a file that reads stays inside it, and holds finite numbers only.
        if (file.endOffset > file.payloadSize || file.tailOffset > file.endOffset) std::abort();
        if (describe) {
            const nlohmann::json j = file.ToJson();
            NoNonFinite(j);
            (void)j.dump();
        }
    } catch (const SaveFileError&) {
    }
    return 0;
}
