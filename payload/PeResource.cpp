#include "PeResource.h"

#include "payload/ByteOrder.h"
#include "payload/CPeHeaders.h"

namespace {

constexpr std::uint32_t kResourceDirectory = 2; // IMAGE_DIRECTORY_ENTRY_RESOURCE
// IMAGE_RESOURCE_DIRECTORY: 12 bytes, then the counts of named and of numbered entries, then
// the entries of 8 bytes each: a name or id, and the offset of a subdirectory (high bit set)
// or of a data entry, from the start of the resource directory.
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kNamedCountField = 12;
constexpr std::size_t kEntrySize = 8;
constexpr std::uint32_t kHighBit = 0x80000000u;
// IMAGE_RESOURCE_DATA_ENTRY: the data's RVA and size.
constexpr std::size_t kDataEntrySize = 16;

bool Holds(std::size_t size, std::uint64_t offset, std::uint64_t count) {
    return offset <= size && count <= size - offset;
}

// The file offset of an RVA that lies in a section's raw data.
bool FileOffsetOf(const CPeHeaders& headers, std::uint32_t rva, std::uint64_t& offset) {
    CPeHeaders::Section section;
    for (std::uint16_t i = 0; headers.GetSection(i, section); ++i) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize) {
            offset = std::uint64_t{section.rawPointer} + (rva - section.virtualAddress);
            return true;
        }
    }
    return false;
}

// The entry for a numeric id in the directory at offset (from the root); its target is
// a subdirectory when wantDirectory, a data entry otherwise. Any id when id is negative.
bool FindEntry(const unsigned char* file, std::size_t size, std::uint64_t root,
               std::uint64_t directory, long id, bool wantDirectory, std::uint64_t& target) {
    const std::uint64_t at = root + directory;
    if (!Holds(size, at, kDirectoryHeaderSize))
        return false;
    const std::uint64_t named = ReadLittleEndian16(file + at + kNamedCountField);
    const std::uint64_t numbered = ReadLittleEndian16(file + at + kNamedCountField + 2);
    const std::uint64_t entries = at + kDirectoryHeaderSize;
    if (!Holds(size, entries, (named + numbered) * kEntrySize))
        return false;
    for (std::uint64_t i = named; i < named + numbered; ++i) {
        const unsigned char* entry = file + entries + i * kEntrySize;
        const std::uint32_t name = ReadLittleEndian32(entry);
        const std::uint32_t offset = ReadLittleEndian32(entry + 4);
        if ((name & kHighBit) != 0 || (id >= 0 && name != static_cast<std::uint32_t>(id)))
            continue;
        if (((offset & kHighBit) != 0) != wantDirectory)
            return false;
        target = offset & ~kHighBit;
        return true;
    }
    return false;
}

} // namespace

bool FindPeResource(const unsigned char* file, std::size_t size, std::uint16_t type,
                    std::uint16_t id, std::uint64_t& offset, std::uint32_t& length) {
    CPeHeaders headers;
    CPeHeaders::Directory resources;
    std::uint64_t root = 0;
    if (!headers.Read(file, size) || !headers.GetDirectory(kResourceDirectory, resources) ||
        resources.size == 0 || !FileOffsetOf(headers, resources.address, root))
        return false;
    std::uint64_t ofType = 0;
    std::uint64_t ofId = 0;
    std::uint64_t dataEntry = 0;
    if (!FindEntry(file, size, root, 0, type, true, ofType) ||
        !FindEntry(file, size, root, ofType, id, true, ofId) ||
        !FindEntry(file, size, root, ofId, -1, false, dataEntry) ||
        !Holds(size, root + dataEntry, kDataEntrySize))
        return false;
    const unsigned char* entry = file + root + dataEntry;
    length = ReadLittleEndian32(entry + 4);
    return FileOffsetOf(headers, ReadLittleEndian32(entry), offset) && Holds(size, offset, length);
}
