// Where a signed executable's own content ends: the security directory of PE32 and PE32+
// headers, and every way in which its values can fail to describe a table at the file's end.
#include "payload/CPeCertificateTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kPeOffset = 0x80;
constexpr std::uint64_t kFileSize = 0x60000;

void Put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

struct Headers {
    bool plus = false;              // PE32+ instead of PE32
    std::uint32_t directories = 16; // NumberOfRvaAndSizes
    std::uint32_t offset = 0x5F000; // security directory
    std::uint32_t size = 0x1000;
    std::uint16_t optionalSize = 0; // 0: the standard size for the kind
    bool mz = true;
    std::uint32_t peOffset = kPeOffset;
};

// The first 4096 bytes of an image as the linker writes them, as far as the lookup reads them.
std::vector<unsigned char> Make(const Headers& h) {
    std::vector<unsigned char> bytes(4096, 0);
    if (h.mz) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    Put32(bytes, 0x3C, h.peOffset);
    const std::size_t pe = kPeOffset;
    bytes[pe] = 'P';
    bytes[pe + 1] = 'E';
    Put16(bytes, pe + 4 + 16, h.optionalSize ? h.optionalSize : (h.plus ? 240 : 224));
    const std::size_t optional = pe + 24;
    Put16(bytes, optional, h.plus ? 0x20B : 0x10B);
    const std::size_t count = optional + (h.plus ? 108 : 92);
    Put32(bytes, count, h.directories);
    Put32(bytes, count + 4 + 4 * 8, h.offset);
    Put32(bytes, count + 4 + 4 * 8 + 4, h.size);
    return bytes;
}

struct Case {
    const char* name;
    Headers headers;
    bool present;
};

class PeCertificateTableTest : public testing::TestWithParam<Case> {};

TEST_P(PeCertificateTableTest, ContentEndsAtTableOnlyWhenItFillsTheFileEnd) {
    // A table that ends exactly at the file's end cuts the content at its offset; any other
    // values leave the whole file as content.
    const Case& c = GetParam();
    const std::vector<unsigned char> bytes = Make(c.headers);
    CPeCertificateTable table;
    table.Locate(bytes.data(), bytes.size(), kFileSize);
    EXPECT_EQ(table.IsPresent(), c.present);
    EXPECT_EQ(table.GetContentEnd(), c.present ? c.headers.offset : kFileSize);
}

Headers With(void (*change)(Headers&)) {
    Headers h;
    change(h);
    return h;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeCertificateTableTest,
    testing::Values(
        Case{"Pe32", Headers{}, true},
        Case{"Pe32Plus", With([](Headers& h) { h.plus = true; }), true},
        Case{"NoTable", With([](Headers& h) { h.offset = 0, h.size = 0; }), false},
        Case{"EmptyTableAtEnd", With([](Headers& h) { h.offset = kFileSize, h.size = 0; }), false},
        Case{"EndsBeforeFileEnd", With([](Headers& h) { h.size = 0xFFF; }), false},
        Case{"EndsBeyondFileEnd", With([](Headers& h) { h.size = 0x1001; }), false},
        Case{"OffsetBeyondFile", With([](Headers& h) { h.offset = 0x70000; }), false},
        Case{"SizeWrapsAround", With([](Headers& h) { h.size = 0xFFFFF000; }), false},
        Case{"TableOverHeaders", With([](Headers& h) { h.offset = 0, h.size = kFileSize; }), false},
        Case{"TooFewDirectories", With([](Headers& h) { h.directories = 4; }), false},
        Case{"OptionalHeaderTooShort", With([](Headers& h) { h.optionalSize = 96 + 4 * 8; }),
             false},
        Case{"NotMz", With([](Headers& h) { h.mz = false; }), false},
        Case{"PeHeaderElsewhere", With([](Headers& h) { h.peOffset = 0x100; }), false},
        Case{"PeHeaderOutsideHeaders", With([](Headers& h) { h.peOffset = 0xFFFFFFF0; }),
             false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PeCertificateTableShortInput, HeadersCutShortOrFileShorterThanHeaders) {
    // A file of a few bytes, or headers that stop inside the directories, describe no table.
    const std::vector<unsigned char> bytes = Make(Headers{});
    CPeCertificateTable table;
    table.Locate(bytes.data(), 0x80 + 24 + 100, kFileSize);
    EXPECT_FALSE(table.IsPresent());
    table.Locate(bytes.data(), bytes.size(), 2);
    EXPECT_FALSE(table.IsPresent());
    EXPECT_EQ(table.GetContentEnd(), 2u);
}

} // namespace
