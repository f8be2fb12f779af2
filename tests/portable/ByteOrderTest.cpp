// Little-endian fields: the least significant byte first, every bit of the top byte kept (no
// sign extension on the way through int), and a writer that touches only its own bytes.
#include "payload/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Field {
    std::vector<unsigned char> bytes;
    std::uint64_t value;
};

TEST(ByteOrder, ReadsAndWritesEachWidth) {
    // Each field reads as its value and the value writes back as the same bytes, for 1, 2, 4
    // and 8 bytes, with the top bit set and clear.
    const Field fields[] = {
        {{0x7F}, 0x7F},
        {{0x80}, 0x80},
        {{0x34, 0x12}, 0x1234},
        {{0x00, 0x80}, 0x8000},
        {{0xFF, 0xFF}, 0xFFFF},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {{0x00, 0x00, 0x00, 0x80}, 0x80000000},
        {{0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFE},
        {{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 0x0102030405060708},
        {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, 0x8000000000000001},
    };
    for (const Field& field : fields) {
        const std::size_t count = field.bytes.size();
        EXPECT_EQ(ReadLittleEndian(field.bytes.data(), count), field.value) << count;
        // Four guard bytes on each side show a write beyond the field.
        std::vector<unsigned char> written(count + 8, 0xAA);
        WriteLittleEndian(written.data() + 4, field.value, count);
        std::vector<unsigned char> expected(4, 0xAA);
        expected.insert(expected.end(), field.bytes.begin(), field.bytes.end());
        expected.insert(expected.end(), 4, 0xAA);
        EXPECT_EQ(written, expected) << std::hex << field.value;
        std::vector<unsigned char> appended = {0x55};
        AppendLittleEndian(appended, field.value, count);
        expected.assign(1, 0x55);
        expected.insert(expected.end(), field.bytes.begin(), field.bytes.end());
        EXPECT_EQ(appended, expected) << std::hex << field.value;
    }
}

TEST(ByteOrder, FixedWidthsReadOnlyTheirBytes) {
    // The bytes behind a field are never part of its value.
    const unsigned char bytes[] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9};
    EXPECT_EQ(ReadLittleEndian16(bytes), 0xF2F1u);
    EXPECT_EQ(ReadLittleEndian32(bytes), 0xF4F3F2F1u);
    EXPECT_EQ(ReadLittleEndian64(bytes), 0xF8F7F6F5F4F3F2F1ull);
    // A value wider than the field keeps only its low bytes.
    unsigned char field[2] = {};
    WriteLittleEndian(field, 0x123456, 2);
    EXPECT_EQ(field[0], 0x56);
    EXPECT_EQ(field[1], 0x34);
}

} // namespace
