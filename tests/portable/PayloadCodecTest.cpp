// The compressed payload: finding the separator chunk by chunk, decoding the blocks, rejecting
// streams that break the rules, and the encoder that the installer builder uses.
#include "payload/PayloadCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// "4D 43 46" -> {0x4D, 0x43, 0x46}.
Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    std::string item;
    while (in >> item)
        bytes.push_back(static_cast<unsigned char>(std::stoul(item, nullptr, 16)));
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Separator() {
    Bytes separator(kSeparatorSize);
    GetPayloadSeparator(separator.data());
    return separator;
}

Bytes Header(std::uint16_t blockSize) {
    Bytes header;
    WriteContainerHeader(header, blockSize);
    return header;
}

// prefixSize filler bytes, the separator, then the container.
Bytes PayloadFile(std::size_t prefixSize, const Bytes& container) {
    return Bytes(prefixSize, 'x') + Separator() + container;
}

// Hands out at most maxRead bytes per Read, as a pipe or a slow device might.
class MemorySource : public PayloadSource {
public:
    MemorySource(const Bytes& data, std::size_t maxRead) : data_(data), maxRead_(maxRead) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, maxRead_, data_.size() - offset_});
        std::copy_n(data_.begin() + offset_, count, buffer);
        offset_ += count;
        return count;
    }

private:
    const Bytes& data_;
    std::size_t maxRead_;
    std::size_t offset_ = 0;
};

class RecordingSink : public PayloadSink {
public:
    void Write(const unsigned char* data, std::size_t size) override {
        output.insert(output.end(), data, data + size);
        writeSizes.push_back(size);
    }
    Bytes output;
    std::vector<std::size_t> writeSizes;
};

struct Decoded {
    PayloadStatus status;
    Bytes output;
    std::vector<std::size_t> writeSizes;
};

Decoded DecodeFile(const Bytes& file, std::size_t maxRead = SIZE_MAX) {
    MemorySource source(file, maxRead);
    RecordingSink sink;
    const PayloadStatus status = DecodePayload(source, sink);
    return {status, sink.output, sink.writeSizes};
}

Bytes RandomBytes(std::size_t size, unsigned alphabet, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<unsigned> pick(0, alphabet - 1);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(pick(generator));
    return bytes;
}

// Walks an encoded container and checks the encoder's own promises for every block against
// the data it encoded: tables of at most 14 distinct pairs, each named by some run; no code
// crossing the block's end; never larger than the block as plain literals. Returns an empty
// text when all hold, otherwise what broke.
std::string CheckEncoderRules(const Bytes& container, const Bytes& data, std::size_t blockSize) {
    std::size_t at = kContainerHeaderSize;
    for (std::size_t start = 0; start < data.size(); start += blockSize) {
        const std::size_t size = std::min(blockSize, data.size() - start);
        const std::string where = "block at " + std::to_string(start) + ": ";
        if (at >= container.size())
            return where + "missing";
        const std::size_t blockStart = at;
        const std::size_t pairCount = container[at++];
        if (pairCount > 14)
            return where + "more than 14 pairs";
        std::vector<std::uint16_t> table;
        for (std::size_t i = 0; i < pairCount; ++i)
            table.push_back(
                static_cast<std::uint16_t>(container[at + 2 * i] << 8 | container[at + 2 * i + 1]));
        if (std::set<std::uint16_t>(table.begin(), table.end()).size() != table.size())
            return where + "a pair listed twice";
        at += 2 * pairCount;

        std::vector<bool> named(pairCount, false);
        std::size_t produced = 0;
        while (produced < size) {
            if (at >= container.size())
                return where + "ends early";
            const unsigned code = container[at++];
            const std::size_t repeat = (code & 15) + 1;
            if (code >> 4 == 14) {
                at += repeat;
                produced += repeat;
            } else if (code >> 4 == 15) {
                at += 2 * repeat;
                produced += 2 * repeat;
            } else {
                if ((code >> 4) >= pairCount)
                    return where + "a pair run beyond the table";
                named[code >> 4] = true;
                produced += 2 * repeat;
            }
        }
        if (produced != size)
            return where + "codes cross the block's end";
        if (std::find(named.begin(), named.end(), false) != named.end())
            return where + "a table entry that no run names";
        const std::size_t literalOnlySize = 1 + size + (size / 2 + 15) / 16 + (size % 2);
        if (at - blockStart > literalOnlySize)
            return where + "larger than the same block as plain literals";
    }
    if (at != container.size())
        return "bytes after the last block";
    return "";
}

// ---- Decoding the format ----

TEST(PayloadDecode, WorkedExample) {
    // Three blocks of size 4 (a pair run, a pair literal, a byte literal) give nine bytes.
    const Bytes container = Hex("4D 43 46 00 02 00 04 00"
                                " 01 41 42 01  00 F1 77 78 79 7A  00 E0 71");
    const Bytes expected = Hex("41 42 41 42 77 78 79 7A 71");

    const Decoded decoded = DecodeFile(PayloadFile(0, container));
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_EQ(decoded.output, expected);

    Bytes inMemory;
    EXPECT_EQ(DecodeContainer(container.data(), container.size(), inMemory),
              PayloadStatus::Decoded);
    EXPECT_EQ(inMemory, expected);
}

struct CodeCase {
    const char* block; // pair count, table, code and its literal bytes
    std::size_t outputSize;
    Bytes expected;
};

class PayloadCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(PayloadCodeTest, ProducesItsBytes) {
    // Each kind of code byte produces its run or copies its literal, at both nibble extremes.
    const CodeCase& c = GetParam();
    const Decoded decoded = DecodeFile(PayloadFile(0, Header(4096) + Hex(c.block)));
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_EQ(decoded.output.size(), c.outputSize);
    EXPECT_EQ(decoded.output, c.expected);
}

Bytes Repeat(const char* hex, std::size_t times) {
    Bytes result;
    for (std::size_t i = 0; i < times; ++i)
        result = result + Hex(hex);
    return result;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PayloadCodeTest,
    testing::Values(CodeCase{"01 41 42 0F", 32, Repeat("41 42", 16)},
                    CodeCase{"01 41 42 00", 2, Hex("41 42")},
                    CodeCase{"00 EF 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10", 16,
                             Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10")},
                    CodeCase{"00 E0 99", 1, Hex("99")}, CodeCase{"00 F0 31 32", 2, Hex("31 32")},
                    CodeCase{"00 FF 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"
                             " 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F",
                             32,
                             Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"
                                 " 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F")},
                    // The last entry a pair run can name, and the first, from a full table.
                    CodeCase{"0E 00 01 10 11 20 21 30 31 40 41 50 51 60 61 70 71 80 81 90 91"
                             " A0 A1 B0 B1 C0 C1 D0 D1 D2 00",
                             8, Hex("D0 D1 D0 D1 D0 D1 00 01")},
                    // Entries 14 and 15 may be listed, though no code can name them.
                    CodeCase{"10 00 01 10 11 20 21 30 31 40 41 50 51 60 61 70 71 80 81 90 91"
                             " A0 A1 B0 B1 C0 C1 D0 D1 E0 E1 F0 F1 11",
                             4, Hex("10 11 10 11")},
                    // A table with no codes at all: an empty last block.
                    CodeCase{"01 41 42", 0, Bytes{}}));

TEST(PayloadDecode, BlocksOfLiteralsOnlyNeedNoPairs) {
    // A pair count of 0 is valid when the block uses only literals.
    const Decoded decoded =
        DecodeFile(PayloadFile(0, Header(6) + Hex("00 F0 61 62 E0 63 E2 64 65 66")));
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_EQ(decoded.output, Hex("61 62 63 64 65 66"));
}

TEST(PayloadDecode, LastBlockMayBeShortOrFull) {
    // The input ends after a short last block, or exactly after a full one.
    const Bytes full = Hex("01 41 42 01");
    const Bytes shortBlock = Hex("00 E0 71");

    Decoded decoded = DecodeFile(PayloadFile(0, Header(4) + full + full + shortBlock));
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_EQ(decoded.output, Repeat("41 42", 4) + Hex("71"));

    decoded = DecodeFile(PayloadFile(0, Header(4) + full + full));
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_EQ(decoded.output, Repeat("41 42", 4));

    decoded = DecodeFile(PayloadFile(0, Header(4)));
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_TRUE(decoded.output.empty());
}

TEST(PayloadDecode, WritesWholeBlocksBetweenBlocks) {
    // Output goes out in runs of whole blocks that fit 4096 bytes, plus one last short run:
    // with 1024-byte blocks every write but the last is exactly 4096 bytes.
    const Bytes data = RandomBytes(3 * 4096 + 1000, 8, 1);
    for (std::uint16_t blockSize : {1024, 1000, 3, 4096}) {
        SCOPED_TRACE(blockSize);
        const Decoded decoded =
            DecodeFile(PayloadFile(0, EncodeContainer(data.data(), data.size(), blockSize)));
        ASSERT_EQ(decoded.status, PayloadStatus::Decoded);
        EXPECT_EQ(decoded.output, data);
        const std::size_t perWrite = 4096 / blockSize * blockSize;
        ASSERT_FALSE(decoded.writeSizes.empty());
        for (std::size_t i = 0; i + 1 < decoded.writeSizes.size(); ++i)
            EXPECT_EQ(decoded.writeSizes[i], perWrite) << "write " << i;
        EXPECT_LE(decoded.writeSizes.back(), perWrite);
    }
}

// ---- Finding the separator ----

struct SeparatorCase {
    const char* name;
    std::size_t offset; // where the separator begins
    bool found;
};

class SeparatorPlacementTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorPlacementTest, FoundOnlyWhollyInsideAChunk) {
    // A separator inside one 4096-byte chunk is found; one across a chunk boundary is not,
    // which gives NotFound and no output. A source that hands out fewer bytes per read than
    // asked changes nothing.
    const SeparatorCase& c = GetParam();
    const Bytes file = PayloadFile(c.offset, Hex("4D 43 46 00 02 00 04 00 01 41 42 01"));
    for (std::size_t maxRead : {SIZE_MAX, std::size_t{1}, std::size_t{7}, std::size_t{4095}}) {
        SCOPED_TRACE(maxRead);
        const Decoded decoded = DecodeFile(file, maxRead);
        if (c.found) {
            EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
            EXPECT_EQ(decoded.output, Hex("41 42 41 42"));
        } else {
            EXPECT_EQ(decoded.status, PayloadStatus::NotFound);
            EXPECT_TRUE(decoded.output.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, SeparatorPlacementTest,
                         testing::Values(SeparatorCase{"AtStart", 0, true},
                                         SeparatorCase{"EndsOnBoundary", 4096 - 16, true},
                                         SeparatorCase{"AtFirstBoundary", 4096, true},
                                         SeparatorCase{"AtImageEnd", 0x50000, true},
                                         SeparatorCase{"MidChunk", 0x50000 + 1234, true},
                                         SeparatorCase{"OneByteAcross", 4096 - 15, false},
                                         SeparatorCase{"HalfAcross", 0x50000 - 8, false},
                                         SeparatorCase{"AllButOneAcross", 4096 - 1, false}),
                         [](const testing::TestParamInfo<SeparatorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PayloadSeparator, FirstWholeOccurrenceWins) {
    // A separator across a boundary is passed over and the next whole one is used; a
    // partial separator just before the real one does not hide it.
    const Bytes container = Hex("4D 43 46 00 02 00 02 00 00 E0 5A");
    Bytes file = PayloadFile(4096 - 8, Hex("4D 43 46 00 02 00 02 00 00 E0 41"));
    file.resize(8192, 'x');
    const Bytes separator = Separator();
    const Bytes partial(separator.begin(), separator.begin() + 10);
    file = file + partial + Separator() + container;
    const Decoded decoded = DecodeFile(file);
    EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
    EXPECT_EQ(decoded.output, Hex("5A"));
}

TEST(PayloadSeparator, MissingOrEmptyInputIsNotFound) {
    // Without any separator nothing is decoded.
    EXPECT_EQ(DecodeFile(Bytes{}).status, PayloadStatus::NotFound);
    const Decoded decoded = DecodeFile(Bytes(20000, '='));
    EXPECT_EQ(decoded.status, PayloadStatus::NotFound);
    EXPECT_TRUE(decoded.output.empty());
}

// ---- Items across chunk boundaries ----

TEST(PayloadDecode, ItemsSplitByAChunkBoundaryDecodeAsUnsplit) {
    // Moving the container so that the first chunk boundary falls at every offset of its first
    // 4080 bytes (inside the header, pair counts, pair tables, runs and literals of both
    // kinds) leaves the output unchanged. Later boundaries move with the re-reads that
    // complete a split item, so they land in further places as well.
    Bytes data = RandomBytes(9000, 6, 2);
    for (std::size_t i = 3001; i < 3999; i += 2)
        data[i] = 'z'; // long pair runs
    data.push_back('!');
    const Bytes container = EncodeContainer(data.data(), data.size(), 37);
    ASSERT_GT(container.size(), 4096u);
    for (std::size_t split = 0; split <= 4080; ++split) {
        const Decoded decoded = DecodeFile(PayloadFile(4096 - 16 - split, container));
        ASSERT_EQ(decoded.status, PayloadStatus::Decoded) << "split at " << split;
        ASSERT_EQ(decoded.output, data) << "split at " << split;
    }
}

TEST(PayloadDecode, HandWrittenItemsAcrossTheBoundary) {
    // The three kinds of item that the decoder completes by reading on: a header, a pair
    // table and a literal, each cut by the boundary after its first byte.
    const Bytes container = Hex("4D 43 46 00 02 00 0C 00" // header at 0
                                " 03 41 42 43 44 45 46"   // table at 9
                                " 22 00 F1 61 62 63 64"); // literal bytes at 18
    const Bytes expected = Hex("45 46 45 46 45 46 41 42 61 62 63 64");
    for (std::size_t itemStart : {0, 9, 18}) {
        SCOPED_TRACE(itemStart);
        const Decoded decoded = DecodeFile(PayloadFile(4096 - 16 - (itemStart + 1), container));
        EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
        EXPECT_EQ(decoded.output, expected);
    }
}

// ---- Headers that are not ours, and damaged streams ----

struct HeaderCase {
    const char* header;
    PayloadStatus status;
};

class PayloadHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(PayloadHeaderTest, ChecksMagicAndVersionOnly) {
    // Another magic or another version means there is no payload of ours: nothing is
    // decoded. The reserved byte is ignored.
    const HeaderCase& c = GetParam();
    const Bytes container = Hex(c.header) + Hex("01 41 42 01");
    const Decoded decoded = DecodeFile(PayloadFile(100, container));
    EXPECT_EQ(decoded.status, c.status);
    Bytes inMemory;
    EXPECT_EQ(DecodeContainer(container.data(), container.size(), inMemory), c.status);
    if (c.status == PayloadStatus::Decoded) {
        EXPECT_EQ(decoded.output, Hex("41 42 41 42"));
        EXPECT_EQ(inMemory, decoded.output);
    } else {
        EXPECT_TRUE(decoded.output.empty());
        EXPECT_TRUE(inMemory.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PayloadHeaderTest,
    testing::Values(HeaderCase{"4D 43 46 00 02 00 04 00", PayloadStatus::Decoded},
                    HeaderCase{"4D 43 46 01 02 00 04 00", PayloadStatus::Decoded},
                    HeaderCase{"4D 43 46 FF 02 00 04 00", PayloadStatus::Decoded},
                    HeaderCase{"4D 43 46 00 01 00 04 00", PayloadStatus::NotFound},
                    HeaderCase{"4D 43 46 00 03 00 04 00", PayloadStatus::NotFound},
                    HeaderCase{"4D 43 46 00 02 01 04 00", PayloadStatus::NotFound},
                    HeaderCase{"6D 63 66 00 02 00 04 00", PayloadStatus::NotFound},
                    HeaderCase{"4D 43 47 00 02 00 04 00", PayloadStatus::NotFound},
                    HeaderCase{"00 43 46 00 02 00 04 00", PayloadStatus::NotFound}));

struct DamageCase {
    const char* name;
    const char* container;
    const char* decodedBeforeFault;
};

class PayloadDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(PayloadDamageTest, StopsAtTheFault) {
    // A stream that breaks a rule is reported as Damaged; what was decoded before the fault
    // is written, nothing else.
    const DamageCase& c = GetParam();
    const Bytes container = Hex(c.container);
    for (std::size_t maxRead : {SIZE_MAX, std::size_t{1}}) {
        const Decoded decoded = DecodeFile(PayloadFile(0, container), maxRead);
        EXPECT_EQ(decoded.status, PayloadStatus::Damaged);
        EXPECT_EQ(decoded.output, Hex(c.decodedBeforeFault));
    }
    Bytes inMemory;
    EXPECT_EQ(DecodeContainer(container.data(), container.size(), inMemory),
              PayloadStatus::Damaged);
    EXPECT_EQ(inMemory, Hex(c.decodedBeforeFault));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PayloadDamageTest,
    testing::Values(
        DamageCase{"BlockSizeZero", "4D 43 46 00 02 00 00 00 00 E0 41", ""},
        DamageCase{"BlockSizeOverMaximum", "4D 43 46 00 02 00 01 10 00 E0 41", ""},
        DamageCase{"BlockSizeFFFF", "4D 43 46 00 02 00 FF FF 00 E0 41", ""},
        // A complete table of 17 pairs and a valid code behind it: only the count is wrong.
        DamageCase{"PairCountAbove16",
                   "4D 43 46 00 02 00 04 00 01 41 42 01 11 41 42 41 42 41 42 41 42 41 42 41 42"
                   " 41 42 41 42 41 42 41 42 41 42 41 42 41 42 41 42 41 42 41 42 41 42 41 42 01",
                   "41 42 41 42"},
        DamageCase{"PairCountFF", "4D 43 46 00 02 00 04 00 FF", ""},
        DamageCase{"RunBeyondTable", "4D 43 46 00 02 00 04 00 01 41 42 10", ""},
        DamageCase{"RunWithEmptyTable", "4D 43 46 00 02 00 04 00 00 00", ""},
        DamageCase{"RunAtEntry13OfTwelve",
                   "4D 43 46 00 02 00 04 00 0C 00 00 00 00 00 00 00 00 00 00 00 00"
                   " 00 00 00 00 00 00 00 00 00 00 00 00 D0",
                   ""},
        DamageCase{"RunCrossesBlockEnd", "4D 43 46 00 02 00 04 00 01 41 42 00 01", "41 42"},
        DamageCase{"ByteLiteralCrossesBlockEnd", "4D 43 46 00 02 00 04 00 00 E4 01 02 03 04 05",
                   ""},
        DamageCase{"PairLiteralCrossesBlockEnd", "4D 43 46 00 02 00 04 00 00 E0 01 F1 02 03 04 05",
                   "01"},
        DamageCase{"EndsInsideHeader", "4D 43 46 00", ""},
        DamageCase{"EndsInsideBlockSize", "4D 43 46 00 02 00 04", ""},
        DamageCase{"EndsInsidePairTable", "4D 43 46 00 02 00 04 00 02 41 42 43", ""},
        DamageCase{"EndsInsideByteLiteral", "4D 43 46 00 02 00 08 00 00 E3 01 02 03", ""},
        DamageCase{"EndsInsidePairLiteral", "4D 43 46 00 02 00 08 00 01 41 42 00 F1 01 02 03",
                   "41 42"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(PayloadDecode, NothingBehindTheSeparatorIsAnEmptyPayload) {
    // An input that ends right after the separator, wherever that ends in its chunk, decodes
    // to nothing, and so does an empty container given without a separator: the two ways of
    // decoding agree on every input.
    for (std::size_t prefix : {std::size_t{0}, std::size_t{100}, 4096 - kSeparatorSize}) {
        for (std::size_t maxRead : {SIZE_MAX, std::size_t{1}}) {
            const Decoded decoded = DecodeFile(PayloadFile(prefix, Bytes()), maxRead);
            EXPECT_EQ(decoded.status, PayloadStatus::Decoded) << prefix << " " << maxRead;
            EXPECT_TRUE(decoded.output.empty());
        }
    }
    Bytes inMemory;
    EXPECT_EQ(DecodeContainer(nullptr, 0, inMemory), PayloadStatus::Decoded);
    EXPECT_TRUE(inMemory.empty());
}

// ---- Encoder ----

TEST(PayloadEncode, RoundTripsAndKeepsTheRules) {
    // Whatever the data and the block size, decoding gives the data back, and every block
    // keeps the encoder's rules (tables of at most 14 pairs that runs name, never larger than
    // plain literals).
    const std::size_t sizes[] = {0,  1,    2,    3,    15,   16,   17,   31,    32,
                                 33, 1023, 1024, 1025, 4095, 4096, 4097, 12289, 70001};
    const std::uint16_t blockSizes[] = {1, 2, 3, 64, 1024, 2048, 4096};
    const unsigned alphabets[] = {2, 20, 256};
    std::uint32_t seed = 100;
    for (std::size_t size : sizes) {
        for (std::uint16_t blockSize : blockSizes) {
            for (unsigned alphabet : alphabets) {
                SCOPED_TRACE(testing::Message() << "size " << size << " block " << blockSize
                                                << " alphabet " << alphabet);
                const Bytes data = RandomBytes(size, alphabet, ++seed);
                const Bytes container = EncodeContainer(data.data(), data.size(), blockSize);
                EXPECT_EQ(CheckEncoderRules(container, data, blockSize), "");
                Bytes decoded;
                ASSERT_EQ(DecodeContainer(container.data(), container.size(), decoded),
                          PayloadStatus::Decoded);
                ASSERT_EQ(decoded, data);
            }
        }
    }
}

struct ExactCase {
    const char* name;
    Bytes data;
    std::uint16_t blockSize;
    std::string blocks; // the expected stream behind the header, in hexadecimal
};

std::string RepeatText(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

class PayloadEncodeExactTest : public testing::TestWithParam<ExactCase> {};

TEST_P(PayloadEncodeExactTest, ChoosesTheseCodes) {
    // What the encoder makes of small blocks: runs where they save bytes, also at odd offsets
    // behind a byte literal; pairs that save nothing stay out of the table.
    const ExactCase& c = GetParam();
    const Bytes container = EncodeContainer(c.data.data(), c.data.size(), c.blockSize);
    EXPECT_EQ(container, Header(c.blockSize) + Hex(c.blocks));
    Bytes decoded;
    EXPECT_EQ(DecodeContainer(container.data(), container.size(), decoded),
              PayloadStatus::Decoded);
    EXPECT_EQ(decoded, c.data);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all = all + part;
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PayloadEncodeExactTest,
    testing::Values(
        // The worked example's data: a run, a block of single pairs with an empty table, and
        // an odd last byte.
        ExactCase{"WorkedExample", Hex("41 42 41 42 77 78 79 7A 71"), 4,
                  "01 41 42 01  00 F1 77 78 79 7A  00 E0 71"},
        // A run of zeros that starts at an odd offset: a byte literal moves the runs there.
        ExactCase{"RunAtOddOffset", Concat({Hex("61"), Bytes(40, 0), Hex("62")}), 4096,
                  "01 00 00  E0 61 03 0F E0 62"},
        // One repeated pair: a one-entry table and runs of 16.
        ExactCase{"OnePair", Bytes(1024, 0), 1024, "01 00 00" + RepeatText(" 0F", 32)},
        // No pair repeats: plain literals of 32 bytes and no table.
        ExactCase{"NoRepeats", Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12"
                                   " 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21"),
                  64,
                  "00 FF 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12"
                  " 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F F0 20 21"}),
    [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

TEST(PayloadEncode, SuccessiveCallsContinueOneStream) {
    // Blocks encoded in pieces of whole blocks form the same stream as one call.
    const Bytes data = RandomBytes(5000, 10, 9);
    Bytes pieces = Header(1024);
    EncodeBlocks(data.data(), 2048, pieces, 1024);
    EncodeBlocks(data.data() + 2048, 1024, pieces, 1024);
    EncodeBlocks(data.data() + 3072, data.size() - 3072, pieces, 1024);
    EXPECT_EQ(pieces, EncodeContainer(data.data(), data.size(), 1024));
}

TEST(PayloadEncode, OutOfRangeBlockSizesBecomeValid) {
    // A block size of 0 is written as 1 and one above 4096 as 4096, so the stream stays valid.
    const Bytes data = RandomBytes(9000, 5, 11);
    for (const auto& [asked, used] :
         {std::pair<std::uint16_t, std::uint16_t>{0, 1}, {5000, 4096}, {0xFFFF, 4096}}) {
        const Bytes container = EncodeContainer(data.data(), data.size(), asked);
        EXPECT_EQ(container.at(6) | container.at(7) << 8, used);
        EXPECT_EQ(CheckEncoderRules(container, data, used), "");
        Bytes decoded;
        EXPECT_EQ(DecodeContainer(container.data(), container.size(), decoded),
                  PayloadStatus::Decoded);
        EXPECT_EQ(decoded, data);
    }
}

TEST(PayloadEncode, RealFilesRoundTrip) {
    // The project's own sources decode back to themselves through a payload file, with
    // 1024-byte blocks and with the extremes.
    const std::string root = QUENDO_SOURCE_DIR; // this file's checkout, with its slash
    const char* names[] = {"payload/PayloadCodec.cpp", "text/TextHelpers.cpp",
                           "tests/portable/PayloadCodecTest.cpp", "CMakeLists.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::ifstream in(root + name, std::ios::binary);
        ASSERT_TRUE(in) << "cannot read " << root + name;
        const Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(data.size(), 1000u);
        for (std::uint16_t blockSize : {1, 1024, 4096}) {
            const Bytes container = EncodeContainer(data.data(), data.size(), blockSize);
            EXPECT_EQ(CheckEncoderRules(container, data, blockSize), "");
            const Decoded decoded = DecodeFile(PayloadFile(0x50000, container), 1000);
            EXPECT_EQ(decoded.status, PayloadStatus::Decoded);
            EXPECT_EQ(decoded.output, data);
        }
    }
}

} // namespace
