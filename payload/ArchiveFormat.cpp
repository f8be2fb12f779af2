/*
 * Takes the archive apart in stream order, holding no position of its own: the caller must ask for
 * the header, then the counted names, then each size, consuming that entry's content before the
 * next size. An output argument is assigned only when the result is Complete.
 */
#include "ArchiveFormat.h"

#include "payload/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// True when size bytes came; a source may hand them out in several pieces.
bool ReadFully(PayloadSource& input, unsigned char* buffer, std::size_t size) {
    // A size of 0 succeeds without touching the input, so a name record of length 0 yields an
    // empty name.
    while (size > 0) {
        const std::size_t got = input.Read(buffer, size);
        if (got == 0)
            return false;
        buffer += got;
        size -= got;
    }
    return true;
}

} // namespace

ArchiveRead ReadArchiveHeader(PayloadSource& input, std::size_t& entryCount) {
    unsigned char header[kArchiveHeaderSize];
    if (!ReadFully(input, header, sizeof header))
        return ArchiveRead::Ended;
    if (std::memcmp(header, kArchiveMagic, sizeof kArchiveMagic) != 0)
        return ArchiveRead::NotArchive;
    entryCount = header[3];
    return ArchiveRead::Complete;
}

ArchiveRead ReadArchiveName(PayloadSource& input, std::string& name) {
    unsigned char lengthField[kArchiveNameLengthSize];
    if (!ReadFully(input, lengthField, sizeof lengthField))
        return ArchiveRead::Ended;
    std::string record(ReadLittleEndian16(lengthField), '\0');
    if (!ReadFully(input, reinterpret_cast<unsigned char*>(&record[0]), record.size()))
        return ArchiveRead::Ended;
    // Without a NUL, find gives npos, for which erase would throw; capped at the size, it removes
    // nothing. The 5 bytes "ab\0cd" become "ab".
    record.erase(std::min(record.find('\0'), record.size()));
    name = std::move(record);
    return ArchiveRead::Complete;
}

ArchiveRead ReadArchiveEntrySize(PayloadSource& input, std::uint32_t& size) {
    unsigned char sizeField[kArchiveEntrySizeSize];
    if (!ReadFully(input, sizeField, sizeof sizeField))
        return ArchiveRead::Ended;
    size = ReadLittleEndian32(sizeField);
    return ArchiveRead::Complete;
}
