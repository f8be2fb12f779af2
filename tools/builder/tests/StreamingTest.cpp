// The builder's streaming parts: the archive read piece by piece from the disk, and the
// encoder that spreads pieces of whole blocks over threads.
#include "BuilderTestSupport.h"
#include "CArchiveStream.h"
#include "CParallelEncoder.h"
#include "payload/ArchiveFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using builder_test::ScratchFolder;
using builder_test::WriteBytes;
using Bytes = std::vector<unsigned char>;

Bytes Mixed(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = (i / 64) % 3 == 0 ? 0 : static_cast<unsigned char>(generator() % 7);
    return bytes;
}

// Reads the whole stream in pieces of `piece` bytes.
bool ReadAll(CArchiveStream& stream, std::size_t piece, Bytes& out) {
    Bytes buffer(piece);
    for (;;) {
        std::size_t got = 0;
        if (!stream.Read(buffer.data(), buffer.size(), got))
            return false;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        if (got < piece)
            return true;
    }
}

// The streamed archive is byte for byte the archive of the same entries, however the reads
// fall (inside the index, a size record or a file, across empty files).
TEST(ArchiveStream, GivesTheArchiveOfTheFiles) {
    ScratchFolder folder;
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {"a.bin", Mixed(70000, 1)}, {"empty", {}}, {"b.txt", Mixed(3, 2)}, {"c", Mixed(4096, 3)}};
    std::vector<CArchiveStream::File> files;
    std::vector<ArchiveEntry> entries;
    for (const auto& [name, data] : contents) {
        ASSERT_TRUE(WriteBytes(folder / name, data));
        files.push_back({folder / name, "dir\\" + name, data.size()});
        entries.push_back({"dir\\" + name, data});
    }
    Bytes expected;
    ASSERT_TRUE(WriteArchive(entries, expected));
    for (std::size_t piece : {1, 3, 7, 4096, 1 << 20}) {
        SCOPED_TRACE(piece);
        CArchiveStream stream(files);
        EXPECT_EQ(stream.Size(), expected.size());
        Bytes streamed;
        ASSERT_TRUE(ReadAll(stream, piece, streamed)) << stream.GetErrorText();
        EXPECT_EQ(streamed, expected);
        EXPECT_EQ(stream.Position(), expected.size());
    }
}

// A file that is missing, shorter or longer than when it was checked stops the stream with a
// message that names it: the archive's size records would no longer match.
TEST(ArchiveStream, FileThatChangedIsAnError) {
    ScratchFolder folder;
    ASSERT_TRUE(WriteBytes(folder / "file.bin", Mixed(5000, 4)));
    const struct {
        const char* name;
        std::uint64_t checkedSize;
        const char* message;
    } cases[] = {
        {"file.bin", 6000, "changed while it was read"},
        {"file.bin", 4000, "changed while it was read"},
        {"missing.bin", 10, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkedSize);
        CArchiveStream stream({{folder / c.name, "x", c.checkedSize}});
        Bytes streamed;
        EXPECT_FALSE(ReadAll(stream, 1024, streamed));
        EXPECT_NE(stream.GetErrorText().find(c.message), std::string::npos)
            << stream.GetErrorText();
        EXPECT_NE(stream.GetErrorText().find(c.name), std::string::npos);
    }
}

// Any number of threads gives the stream of one EncodeBlocks call, for batches that end in a
// short block and for block sizes that do not divide a piece evenly.
TEST(ParallelEncoder, SameBytesForAnyThreadCount) {
    for (std::uint16_t blockSize : {std::uint16_t{4096}, std::uint16_t{1000}}) {
        const std::size_t pieceSize = std::size_t(blockSize) * CParallelEncoder::kBlocksPerPiece;
        const Bytes data = Mixed(3 * pieceSize + 12345, blockSize);
        Bytes expected;
        EncodeBlocks(data.data(), data.size(), expected, blockSize);
        for (unsigned threads : {1u, 2u, 3u, 5u}) {
            SCOPED_TRACE(testing::Message() << blockSize << " bytes, " << threads << " threads");
            CParallelEncoder encoder(blockSize, threads);
            EXPECT_EQ(encoder.BatchSize(), pieceSize * threads);
            Bytes stream;
            Bytes blocks;
            for (std::size_t at = 0; at < data.size(); at += encoder.BatchSize()) {
                encoder.Encode(data.data() + at, std::min(encoder.BatchSize(), data.size() - at),
                               blocks);
                stream.insert(stream.end(), blocks.begin(), blocks.end());
            }
            EXPECT_EQ(stream, expected);
        }
    }
}

} // namespace
