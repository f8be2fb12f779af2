#include "CPeCertificateTable.h"

namespace {

constexpr std::size_t kNewHeaderOffsetField = 0x3C; // e_lfanew in the DOS header
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kOptionalHeaderSizeField = 16; // within the file header
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// Within the optional header: the directory count stands right before the directories, whose
// place differs because PE32+ widens the image base and the four stack and heap sizes.
constexpr std::size_t kPe32DirectoryCount = 92;
constexpr std::size_t kPe32PlusDirectoryCount = 108;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::size_t kDirectorySize = 8;

std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

void CPeCertificateTable::Locate(const unsigned char* headers, std::size_t headerSize,
                                 std::uint64_t fileSize) {
    present_ = false;
    contentEnd_ = fileSize;
    if (headerSize > fileSize)
        headerSize = static_cast<std::size_t>(fileSize);
    if (headerSize < kNewHeaderOffsetField + 4 || headers[0] != 'M' || headers[1] != 'Z')
        return;
    const std::uint64_t peOffset = Get32(headers + kNewHeaderOffsetField);
    const std::uint64_t optionalOffset = peOffset + 4 + kFileHeaderSize;
    if (optionalOffset + 2 > headerSize)
        return;
    const unsigned char* pe = headers + peOffset;
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
        return;
    const std::uint16_t optionalSize = Get16(pe + 4 + kOptionalHeaderSizeField);
    const unsigned char* optional = headers + optionalOffset;
    std::size_t countField = 0;
    switch (Get16(optional)) {
    case kPe32Magic:
        countField = kPe32DirectoryCount;
        break;
    case kPe32PlusMagic:
        countField = kPe32PlusDirectoryCount;
        break;
    default:
        return;
    }
    const std::size_t entry = countField + 4 + kSecurityDirectory * kDirectorySize;
    if (entry + kDirectorySize > optionalSize || optionalOffset + entry + kDirectorySize > headerSize)
        return;
    if (Get32(optional + countField) <= kSecurityDirectory)
        return;
    const std::uint64_t offset = Get32(optional + entry);
    const std::uint64_t size = Get32(optional + entry + 4);
    // A table over the headers that name it cannot be one.
    if (size == 0 || offset < optionalOffset + entry + kDirectorySize || offset > fileSize ||
        size != fileSize - offset)
        return;
    present_ = true;
    contentEnd_ = offset;
}
