// Feeds arbitrary archives to the archive's readers: the item readers that the split (Divide)
// and the installer's name table use, and the whole-archive reader of the builder and the
// tests. Input: 4 read sizes, then the archive.
//
// Beyond the sanitizers' checks: the item readers give the same items however the input is cut
// into reads; a name never holds a NUL; the whole-archive reader accepts exactly the archives
// that the item readers read to their end with nothing left over, with the same names and
// contents; and an accepted archive whose names were not cut at a NUL is written back by the
// writers byte for byte.
#include "fuzz/FuzzSupport.h"

#include "payload/ArchiveFormat.h"

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kReadSizeCount = 4;

struct ItemRead {
    std::vector<std::string> names;
    std::vector<std::uint32_t> sizes;
    ArchiveRead end = ArchiveRead::Complete; // of the header, a name or a size field
    bool contentCutOff = false;              // an entry's content ended early
    bool trailing = false;                   // bytes stand behind the last entry
};

// Reads the archive as the split does: the header, every name, then each entry's size field and
// content from the same input.
ItemRead ReadItems(SplitSource& input) {
    ItemRead read;
    std::size_t count = 0;
    read.end = ReadArchiveHeader(input, count);
    if (read.end != ArchiveRead::Complete)
        return read;
    Require(count <= kArchiveMaxEntries);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        read.end = ReadArchiveName(input, name);
        if (read.end != ArchiveRead::Complete)
            return read;
        Require(name.find('\0') == std::string::npos && name.size() <= kArchiveMaxNameLength);
        read.names.push_back(name);
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        read.end = ReadArchiveEntrySize(input, size);
        if (read.end != ArchiveRead::Complete)
            return read;
        read.sizes.push_back(size);
        unsigned char buffer[4096];
        for (std::uint32_t left = size; left > 0;) {
            const std::size_t got = input.Read(buffer, std::min<std::size_t>(left, sizeof buffer));
            if (got == 0) {
                read.contentCutOff = true;
                return read;
            }
            left -= static_cast<std::uint32_t>(got);
        }
    }
    read.trailing = input.Remaining() > 0;
    return read;
}

bool SameItems(const ItemRead& a, const ItemRead& b) {
    return a.names == b.names && a.sizes == b.sizes && a.end == b.end &&
           a.contentCutOff == b.contentCutOff && a.trailing == b.trailing;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kReadSizeCount)
        return 0;
    const unsigned char* sizes = data;
    const unsigned char* archive = data + kReadSizeCount;
    const std::size_t archiveSize = size - kReadSizeCount;

    SplitSource whole(archive, archiveSize, nullptr, 0);
    const ItemRead read = ReadItems(whole);
    SplitSource pieces(archive, archiveSize, sizes, kReadSizeCount);
    Require(SameItems(read, ReadItems(pieces)));

    std::vector<ArchiveEntry> entries;
    const bool accepted = ReadArchive(archive, archiveSize, entries);
    const bool readToTheEnd =
        read.end == ArchiveRead::Complete && !read.contentCutOff && !read.trailing;
    Require(accepted == readToTheEnd);
    if (!accepted) {
        Require(entries.empty());
        return 0;
    }
    Require(entries.size() == read.names.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        Require(entries[i].name == read.names[i] && entries[i].data.size() == read.sizes[i]);

    std::vector<unsigned char> written;
    Require(WriteArchive(entries, written));
    // Names cut at a NUL come back shorter; otherwise the writers give the same bytes, the
    // contents included.
    Require(written.size() <= archiveSize);
    if (written.size() == archiveSize)
        Require(std::memcmp(written.data(), archive, archiveSize) == 0);
    return 0;
}
