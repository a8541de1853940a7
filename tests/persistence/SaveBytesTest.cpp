// The save file's value encoding: byte order, bools, vectors, dates and reads past the end.
#include "persistence/SaveBytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using engine::Device::LocalDateTime;

TEST(SaveBytesTest, EveryValueIsWrittenLittleEndianAndReadsBack) {
    Bytes out;
    // -2 is 0xFFFFFFFE in two's complement, so its lowest byte, 0xFE, comes first. Negative values
    // and digits that all differ make a swapped byte order or a lost sign visible.
    SaveBytes::Put<int32_t>(out, -2);
    SaveBytes::Put<uint32_t>(out, 0x01020304u);
    SaveBytes::Put<float>(out, 1.0f);
    SaveBytes::Put<int64_t>(out, -0x0102030405060708);
    SaveBytes::Put<uint64_t>(out, 0x0102030405060708u);
    SaveBytes::PutBool(out, true);
    SaveBytes::PutBool(out, false);
    SaveBytes::PutVector(out, {0.5f, -2.0f, 0.0f});
    const Bytes expected = {
        0xFE, 0xFF, 0xFF, 0xFF,                          // int32 -2
        0x04, 0x03, 0x02, 0x01,                          // uint32
        0x00, 0x00, 0x80, 0x3F,                          // float 1
        0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE,  // int64
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // uint64
        0x01, 0x00,                                      // bools
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,  // vector
    };
    // Stops the test on a mismatch, since the reads below use these same bytes.
    ASSERT_EQ(out, expected);

    // Each Take moves this index past what it read, so values must be taken in the order they were
    // put: 4 + 4 + 4 + 8 + 8 + 1 + 1 + 12 = 42 bytes in all.
    int at = 0;
    EXPECT_EQ(SaveBytes::Take<int32_t>(out, at), -2);
    EXPECT_EQ(SaveBytes::Take<uint32_t>(out, at), 0x01020304u);
    EXPECT_EQ(SaveBytes::Take<float>(out, at), 1.0f);
    EXPECT_EQ(SaveBytes::Take<int64_t>(out, at), -0x0102030405060708);
    EXPECT_EQ(SaveBytes::Take<uint64_t>(out, at), 0x0102030405060708u);
    EXPECT_TRUE(SaveBytes::TakeBool(out, at));
    EXPECT_FALSE(SaveBytes::TakeBool(out, at));
    EXPECT_EQ(SaveBytes::TakeVector(out, at), glm::vec3(0.5f, -2.0f, 0.0f));
    EXPECT_EQ(at, static_cast<int>(out.size()));

    const Bytes flags = {0x02, 0xFF, 0x80};
    at = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SaveBytes::TakeBool(flags, at)) << "any non-zero byte is true";
}

TEST(SaveBytesTest, AReadThatDoesNotFitThrowsAndNamesWhatWhereAndTheSize) {
    struct Case {
        const char* what;
        size_t size;
        int index;
        const char* expected;
    };
    // Each case breaks the bounds in its own way. A float at 3 would end at 7 of 6 bytes. An int32
    // at -4 would end at 0, so checking the end alone would let it through. A vector at 8 has room
    // for two of its three floats, 8 to 16, but not the last.
    const Case cases[] = {
        {"float", 6, 3, "float needs 4 bytes from offset 3; the data holds 6 bytes"},
        {"uint64", 8, 1, "uint64 needs 8 bytes from offset 1; the data holds 8 bytes"},
        {"bool", 2, 2, "bool needs 1 byte from offset 2; the data holds 2 bytes"},
        {"int32", 8, -4, "int32 needs 4 bytes from offset -4; the data holds 8 bytes"},
        {"int32", 8, 2'000'000'000, "from offset 2000000000; the data holds 8 bytes"},
        {"vector", 16, 8, "vector needs 12 bytes from offset 8; the data holds 16 bytes"},
        {"date", 12, 5, "date needs 8 bytes from offset 5; the data holds 12 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(" at ") + std::to_string(c.index));
        const Bytes data(c.size, 0);
        // The readers advance this index by reference, so it is a copy that can be compared with
        // the case's start after the throw.
        int at = c.index;
        const std::string what = c.what;
        try {
            if (what == "float") SaveBytes::Take<float>(data, at);
            else if (what == "uint64") SaveBytes::Take<uint64_t>(data, at);
            else if (what == "bool") SaveBytes::TakeBool(data, at);
            else if (what == "int32") SaveBytes::Take<int32_t>(data, at);
            else if (what == "date") SaveBytes::TakeDate(data, at);
            else SaveBytes::TakeVector(data, at);
            // Reached only when the read did not throw; an exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(at, c.index) << "the index stays where the read began, even for a vector half there";
    }
}

TEST(SaveBytesTest, DatesAreStoredAsUniversalTimeAndReadInTheDevicesZone) {
    // Dates count in ticks of 100 nanoseconds, so a minute is 60 * 10,000,000 of them.
    constexpr int64_t kMinute = 600'000'000;
    // The last field is the zone's offset from UTC in minutes. Fixing the clock at -180 sets the
    // device's zone, so the result does not depend on the machine running the test.
    engine::Device::OverrideNow(LocalDateTime{2026, 6, 1, 12, 0, 0, 0, -180});
    const LocalDateTime lisbonSummer{2026, 2, 1, 13, 14, 15, 250, 60};

    Bytes out;
    SaveBytes::PutDate(out, lisbonSummer);
    int at = 0;
    const uint64_t stored = SaveBytes::Take<uint64_t>(out, at);
    EXPECT_EQ(stored >> 62, 1u) << "kind: universal";
    // The top two bits hold the kind and the lower 62 the ticks. 13:14 at an offset of +60 is
    // stored as 12:14 universal time.
    EXPECT_EQ(static_cast<int64_t>(stored & ((uint64_t{1} << 62) - 1)),
              engine::Device::Ticks(lisbonSummer) - 60 * kMinute);

    at = 0;
    // 12:14 universal less 180 minutes is 9:14 on the device. The original offset of +60 is not
    // stored and cannot be recovered.
    EXPECT_EQ(SaveBytes::TakeDate(out, at), (LocalDateTime{2026, 2, 1, 9, 14, 15, 250, -180}))
        << "the same instant, three hours behind UTC";
    EXPECT_EQ(at, 8);

    // A date of another kind (here local, 2) is taken as it is, in the device's zone.
    Bytes local;
    SaveBytes::Put<uint64_t>(local, static_cast<uint64_t>(engine::Device::Ticks(lisbonSummer)) | (uint64_t{2} << 62));
    at = 0;
    // The clock still reads 13:14 but now carries the offset -180, so unlike the universal case
    // this is no longer the same instant.
    EXPECT_EQ(SaveBytes::TakeDate(local, at), (LocalDateTime{2026, 2, 1, 13, 14, 15, 250, -180}));
    // The override outlives the test body, so it is cleared here to give later tests the real
    // clock again.
    engine::Device::OverrideNow(std::nullopt);
}

}  // namespace
