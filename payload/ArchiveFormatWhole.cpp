// The archive's writers and the whole-archive reader: used by the installer builder and the
// tests. The installer reads item by item and links only ArchiveFormat.cpp.
#include "payload/ArchiveFormat.h"

#include "payload/ByteOrder.h"

// The count takes a single byte, so 256 would be stored as 0. WriteArchive checks the number of
// entries before it calls; a caller that writes the pieces itself has to keep to the limit on its
// own.
void AppendArchiveHeader(std::vector<unsigned char>& out, std::size_t entryCount) {
    out.insert(out.end(), kArchiveMagic, kArchiveMagic + sizeof kArchiveMagic);
    out.push_back(static_cast<unsigned char>(entryCount));
}

void AppendArchiveName(std::vector<unsigned char>& out, const std::string& name) {
    AppendLittleEndian(out, name.size(), kArchiveNameLengthSize);
    out.insert(out.end(), name.begin(), name.end());
}

void AppendArchiveEntrySize(std::vector<unsigned char>& out, std::uint64_t size) {
    AppendLittleEndian(out, size, kArchiveEntrySizeSize);
}

bool WriteArchive(const std::vector<ArchiveEntry>& entries, std::vector<unsigned char>& out) {
    // Every limit is checked before the first byte is appended, so a refused archive leaves out as
    // it was.
    if (entries.size() > kArchiveMaxEntries)
        return false;
    for (const ArchiveEntry& entry : entries) {
        if (entry.name.size() > kArchiveMaxNameLength || entry.data.size() > kArchiveMaxEntrySize)
            return false;
    }
    AppendArchiveHeader(out, entries.size());
    // All names come first, then each entry's size directly before its data; ReadArchive walks the
    // same two passes in the same order.
    for (const ArchiveEntry& entry : entries)
        AppendArchiveName(out, entry.name);
    for (const ArchiveEntry& entry : entries) {
        AppendArchiveEntrySize(out, entry.data.size());
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return true;
}

bool ReadArchive(const unsigned char* data, std::size_t size, std::vector<ArchiveEntry>& entries) {
    PayloadMemorySource input(data, size);
    std::size_t count = 0;
    if (ReadArchiveHeader(input, count) != ArchiveRead::Complete)
        return false;
    // Filled aside and moved into entries only at the end, so a failed read leaves the caller's
    // entries untouched.
    std::vector<ArchiveEntry> read(count);
    for (ArchiveEntry& entry : read) {
        if (ReadArchiveName(input, entry.name) != ArchiveRead::Complete)
            return false;
    }
    for (ArchiveEntry& entry : read) {
        std::uint32_t length = 0;
        // The length is compared with what is left before the resize, so a damaged size cannot
        // demand more memory than the input has bytes.
        if (ReadArchiveEntrySize(input, length) != ArchiveRead::Complete ||
            input.Remaining() < length)
            return false;
        entry.data.resize(length);
        input.Read(entry.data.data(), length);
    }
    // Bytes left over behind the last entry make the whole archive invalid.
    if (input.Remaining() != 0)
        return false;
    entries = std::move(read);
    return true;
}
