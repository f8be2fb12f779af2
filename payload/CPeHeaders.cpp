/*
 * Read checks the DOS header, the signature and the file header once and keeps the positions found
 * there; the getters work out their offsets from these on each call. The bytes are not copied,
 * only pointed to. Getters test a field against the size the file header declares, where that
 * applies, and against the bytes at hand before they read it, because Read32 and Read16 check
 * nothing themselves.
 */
#include "CPeHeaders.h"

#include "payload/ByteOrder.h"

#include <cstring>

namespace {

// Offsets and sizes of the PE file format.
constexpr std::size_t kDosHeaderSize = 0x40;
constexpr std::size_t kNewHeaderOffsetField = 0x3C; // e_lfanew
constexpr std::size_t kSignatureSize = 4;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionCountField = 2; // within the file header
constexpr std::size_t kOptionalHeaderSizeField = 16;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kSizeOfHeadersField = 60; // within the optional header, either kind
// Within the optional header: the directory count stands right before the directories, whose
// place differs because PE32+ widens the image base and the four stack and heap sizes.
constexpr std::size_t kPe32DirectoryCount = 92;
// 16 more than in PE32: the four stack and heap sizes grow by 4 bytes each, while the wider image
// base takes the place of PE32's BaseOfData.
constexpr std::size_t kPe32PlusDirectoryCount = 108;
constexpr std::size_t kDirectorySize = 8;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kSectionNameSize = 8;
constexpr std::size_t kVirtualSizeField = 8;
constexpr std::size_t kVirtualAddressField = 12;
constexpr std::size_t kRawSizeField = 16;
constexpr std::size_t kRawPointerField = 20;

} // namespace

bool CPeHeaders::Read(const unsigned char* data, std::size_t size) {
    data_ = data;
    size_ = size;
    // Cleared first, so that after a failed Read an optionalOffset_ of 0 tells the getters that
    // there are no headers.
    sectionCount_ = 0;
    optionalOffset_ = 0;
    optionalSize_ = 0;
    if (size < kDosHeaderSize || data[0] != 'M' || data[1] != 'Z')
        return false;
    const std::uint64_t signature = Read32(kNewHeaderOffsetField);
    const std::uint64_t fileHeader = signature + kSignatureSize;
    // One check covers the signature and the file header, 24 bytes together, so the reads below
    // need none of their own. The sums are 64 bits wide and cannot wrap, even for the largest
    // e_lfanew.
    if (!Holds(signature, kSignatureSize + kFileHeaderSize))
        return false;
    const unsigned char* pe = data + signature;
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
        return false;
    sectionCount_ = Read16(fileHeader + kSectionCountField);
    optionalSize_ = Read16(fileHeader + kOptionalHeaderSizeField);
    optionalOffset_ = fileHeader + kFileHeaderSize;
    return true;
}

CPeHeaders::Kind CPeHeaders::GetKind() const {
    if (optionalOffset_ == 0 || !Holds(optionalOffset_, 2))
        return Kind::Unknown;
    switch (Read16(optionalOffset_)) {
    case kPe32Magic:
        return Kind::Pe32;
    case kPe32PlusMagic:
        return Kind::Pe32Plus;
    default:
        return Kind::Unknown;
    }
}

bool CPeHeaders::GetSizeOfHeaders(std::uint32_t& value) const {
    if (optionalOffset_ == 0 || optionalSize_ < kSizeOfHeadersField + 4 ||
        !Holds(optionalOffset_ + kSizeOfHeadersField, 4))
        return false;
    value = Read32(optionalOffset_ + kSizeOfHeadersField);
    return true;
}

bool CPeHeaders::GetDirectory(std::uint32_t index, Directory& directory) const {
    std::size_t countField = 0;
    switch (GetKind()) {
    case Kind::Pe32:
        countField = kPe32DirectoryCount;
        break;
    case Kind::Pe32Plus:
        countField = kPe32PlusDirectoryCount;
        break;
    case Kind::Unknown:
        return false;
    }
    // For index 4 the entry starts at 92 + 4 + 32 = 128 in PE32 and at 144 in PE32+, so the
    // optional header must be declared at least 136 or 152 bytes long.
    const std::uint64_t entry = countField + 4 + std::uint64_t{index} * kDirectorySize;
    if (entry + kDirectorySize > optionalSize_ || !Holds(optionalOffset_ + entry, kDirectorySize))
        return false;
    // The count stands before the entries, so the check above has covered it too. It is a number,
    // not a last index: index 4 needs a count of at least 5.
    if (Read32(optionalOffset_ + countField) <= index)
        return false;
    directory.address = Read32(optionalOffset_ + entry);
    directory.size = Read32(optionalOffset_ + entry + 4);
    directory.entryEnd = optionalOffset_ + entry + kDirectorySize;
    return true;
}

bool CPeHeaders::HoldsSectionTable() const {
    // The table starts where the declared size ends the optional header, whatever its kind; three
    // sections need 120 bytes from there.
    return optionalOffset_ != 0 && Holds(optionalOffset_ + optionalSize_,
                                         std::uint64_t{sectionCount_} * kSectionHeaderSize);
}

bool CPeHeaders::GetSection(std::uint16_t index, Section& section) const {
    if (index >= sectionCount_ || !HoldsSectionTable())
        return false;
    const std::uint64_t table = optionalOffset_ + optionalSize_;
    const std::uint64_t header = table + std::uint64_t{index} * kSectionHeaderSize;
    std::memcpy(section.name, data_ + header, kSectionNameSize);
    // A name of a full 8 bytes carries no terminator in the file.
    section.name[kSectionNameSize] = '\0';
    section.virtualSize = Read32(header + kVirtualSizeField);
    section.virtualAddress = Read32(header + kVirtualAddressField);
    section.rawSize = Read32(header + kRawSizeField);
    section.rawPointer = Read32(header + kRawPointerField);
    return true;
}
