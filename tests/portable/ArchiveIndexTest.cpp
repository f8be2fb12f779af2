// The archive's index read item by item, as the split and the installer's name table read it:
// an index cut off anywhere ends in the item it cuts, a wrong magic is no archive, and a name
// ends at its first NUL while its whole record is consumed.
#include "payload/ArchiveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Hands out at most maxRead bytes per call, as a file read or a decoder's chunk may.
class PieceSource : public PayloadSource {
public:
    PieceSource(const std::string& bytes, std::size_t maxRead) : bytes_(bytes), maxRead_(maxRead) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, maxRead_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, count);
        at_ += count;
        return count;
    }

private:
    std::string bytes_;
    std::size_t maxRead_;
    std::size_t at_ = 0;
};

struct IndexRead {
    std::vector<std::string> names; // the names read whole
    ArchiveRead end;                // Complete when the whole index was read
};

IndexRead ReadIndex(const std::string& bytes, std::size_t maxRead) {
    PieceSource input(bytes, maxRead);
    IndexRead read{{}, ArchiveRead::Complete};
    std::size_t count = 0;
    read.end = ReadArchiveHeader(input, count);
    for (std::size_t i = 0; i < count && read.end == ArchiveRead::Complete; ++i) {
        std::string name;
        read.end = ReadArchiveName(input, name);
        if (read.end == ArchiveRead::Complete)
            read.names.push_back(name);
    }
    return read;
}

struct CutCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
    ArchiveRead end;
};

TEST(ArchiveIndex, CutOffIndexesEndInTheItemTheyCut) {
    // Each index reads the names before the cut and then ends; read whole or a byte at a time,
    // the result is the same.
    const CutCase cases[] = {
        {"nothing", "", {}, ArchiveRead::Ended},
        {"magic cut", "MC", {}, ArchiveRead::Ended},
        {"count missing", "MCA", {}, ArchiveRead::Ended},
        {"container magic", "MCF\x02", {}, ArchiveRead::NotArchive},
        {"lower-case magic", "mca\x01", {}, ArchiveRead::NotArchive},
        {"no entries", "MCA\0"s, {}, ArchiveRead::Complete},
        {"first record missing", "MCA\x02", {}, ArchiveRead::Ended},
        {"length field cut", "MCA\x02\x05", {}, ArchiveRead::Ended},
        {"name missing", "MCA\x02\x05\0"s, {}, ArchiveRead::Ended},
        {"name cut", "MCA\x02\x05\0abc"s, {}, ArchiveRead::Ended},
        {"second record missing", "MCA\x02\x05\0abcde"s, {"abcde"}, ArchiveRead::Ended},
        {"empty second name", "MCA\x02\x05\0abcde\0\0"s, {"abcde", ""}, ArchiveRead::Complete},
        {"long length, short name", "MCA\x01\xFF\xFFxyz"s, {}, ArchiveRead::Ended},
        {"name with a NUL", "MCA\x02\x05\0ab\0cd\x01\0e"s, {"ab", "e"}, ArchiveRead::Complete},
        {"name of NULs", "MCA\x01\x02\0\0\0"s, {""}, ArchiveRead::Complete},
        {"0x5C trail byte", "MCA\x01\x04\0\x83\x5C\\a"s, {"\x83\x5C\\a"}, ArchiveRead::Complete},
    };
    for (const CutCase& c : cases) {
        for (std::size_t maxRead : {std::size_t{1}, std::size_t{4096}}) {
            const IndexRead read = ReadIndex(c.bytes, maxRead);
            EXPECT_EQ(read.names, c.names) << c.what << ", pieces of " << maxRead;
            EXPECT_EQ(read.end, c.end) << c.what << ", pieces of " << maxRead;
        }
    }
}

TEST(ArchiveIndex, EveryCutOfAWrittenArchiveIsSeen) {
    // An archive cut at any byte reads every name that lies wholly before the cut, and ends in
    // the index or, past it, in the size field or content that the cut falls into.
    const std::vector<ArchiveEntry> entries = {
        {"Quendo.exe", {1, 2, 3}}, {"", {}}, {"sub\\a.txt", std::vector<unsigned char>(70, 9)}};
    std::vector<unsigned char> archive;
    ASSERT_TRUE(WriteArchive(entries, archive));
    const std::size_t indexEnd = 4 + (2 + 10) + 2 + (2 + 9);
    for (std::size_t cut = 0; cut <= archive.size(); ++cut) {
        const std::string bytes(archive.begin(), archive.begin() + cut);
        const IndexRead read = ReadIndex(bytes, 3);
        std::size_t wholeNames = 0;
        for (std::size_t end : {std::size_t{4 + 12}, std::size_t{4 + 14}, indexEnd})
            wholeNames += cut >= end ? 1 : 0;
        EXPECT_EQ(read.names.size(), cut < 4 ? 0 : wholeNames) << cut;
        EXPECT_EQ(read.end, cut < indexEnd ? ArchiveRead::Ended : ArchiveRead::Complete) << cut;
        std::vector<ArchiveEntry> whole;
        EXPECT_EQ(ReadArchive(archive.data(), cut, whole), cut == archive.size()) << cut;
    }
}

TEST(ArchiveIndex, SizeFieldsAndTheWritersMatchTheLayout) {
    // The writers put down the layout byte for byte, and the size field reads all 32 bits.
    std::vector<unsigned char> written;
    AppendArchiveHeader(written, 2);
    AppendArchiveName(written, "ab");
    AppendArchiveName(written, std::string(300, 'n'));
    AppendArchiveEntrySize(written, 0xFFFFFFFE);
    std::string expected = "MCA\x02\x02\0ab\x2C\x01"s + std::string(300, 'n') + "\xFE\xFF\xFF\xFF";
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);

    PieceSource input(expected, 1);
    std::size_t count = 0;
    std::string name;
    std::uint32_t size = 0;
    ASSERT_EQ(ReadArchiveHeader(input, count), ArchiveRead::Complete);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(ReadArchiveName(input, name), ArchiveRead::Complete);
    ASSERT_EQ(ReadArchiveName(input, name), ArchiveRead::Complete);
    EXPECT_EQ(name, std::string(300, 'n'));
    ASSERT_EQ(ReadArchiveEntrySize(input, size), ArchiveRead::Complete);
    EXPECT_EQ(size, 0xFFFFFFFEu);
    EXPECT_EQ(ReadArchiveEntrySize(input, size), ArchiveRead::Ended);

    PieceSource cutSize("\x10\x00\x00"s, 4096);
    EXPECT_EQ(ReadArchiveEntrySize(cutSize, size), ArchiveRead::Ended);
}

} // namespace
