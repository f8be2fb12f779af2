#include "StubImage.h"

#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstdint>

namespace {

// Offsets in the PE file format.
const std::size_t kDosHeaderSize = 64;
const std::size_t kNewHeaderOffsetField = 0x3C;
const std::size_t kFileHeaderSize = 20;
const std::size_t kSectionCountField = 2;
const std::size_t kOptionalHeaderSizeField = 16;
const std::size_t kSizeOfHeadersField = 60; // in the optional header, PE32 and PE32+ alike
const std::size_t kSectionHeaderSize = 40;
const std::size_t kRawSizeField = 16;
const std::size_t kRawPointerField = 20;

std::uint32_t Read(const std::vector<unsigned char>& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | data[at + i];
    return value;
}

// End of the image in the file: the largest end of a section's raw data, or of the headers.
// Returns false when the headers do not describe a Windows program.
bool FindImageEnd(const std::vector<unsigned char>& stub, std::uint64_t& end) {
    if (stub.size() < kDosHeaderSize || stub[0] != 'M' || stub[1] != 'Z')
        return false;
    const std::uint64_t peHeader = Read(stub, kNewHeaderOffsetField, 4);
    if (peHeader + 4 + kFileHeaderSize > stub.size())
        return false;
    if (stub[peHeader] != 'P' || stub[peHeader + 1] != 'E' || stub[peHeader + 2] != 0 ||
        stub[peHeader + 3] != 0)
        return false;
    const std::size_t fileHeader = static_cast<std::size_t>(peHeader) + 4;
    const std::size_t sections = Read(stub, fileHeader + kSectionCountField, 2);
    const std::size_t optionalHeader = fileHeader + kFileHeaderSize;
    const std::size_t optionalSize = Read(stub, fileHeader + kOptionalHeaderSizeField, 2);
    const std::uint64_t sectionTable = optionalHeader + optionalSize;
    if (optionalSize < kSizeOfHeadersField + 4 ||
        sectionTable + sections * kSectionHeaderSize > stub.size())
        return false;
    end = Read(stub, optionalHeader + kSizeOfHeadersField, 4);
    for (std::size_t i = 0; i < sections; ++i) {
        const std::size_t header = static_cast<std::size_t>(sectionTable) + i * kSectionHeaderSize;
        const std::uint64_t rawSize = Read(stub, header + kRawSizeField, 4);
        const std::uint64_t rawPointer = Read(stub, header + kRawPointerField, 4);
        if (rawSize != 0)
            end = std::max(end, rawPointer + rawSize);
    }
    return true;
}

} // namespace

std::string CheckStubImage(const std::vector<unsigned char>& stub) {
    std::uint64_t end = 0;
    if (!FindImageEnd(stub, end))
        return "it is not a Windows program (no valid MZ/PE headers)";
    // First, because a finished installer given as the stub fails here, with the clearest
    // message.
    const std::size_t separator = FindSeparator(stub);
    if (separator != stub.size())
        return "it already holds the payload separator at offset " + std::to_string(separator) +
               ", where the installer would look for its payload";
    const std::string size = std::to_string(stub.size());
    if (stub.size() % kStubAlignment != 0)
        return "it is " + size +
               " bytes, not a multiple of 4096: link it with -Wl,--file-alignment,4096";
    if (end > stub.size())
        return "its sections end at " + std::to_string(end) + " but the file is only " + size +
               " bytes: the file is cut off";
    if (end < stub.size())
        return "its image ends at " + std::to_string(end) + " but the file is " + size +
               " bytes: something follows the last section (a symbol table, a signature or a "
               "payload); link it stripped (-s) and append nothing";
    return std::string();
}

std::size_t FindSeparator(const std::vector<unsigned char>& data) {
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    auto found = std::search(data.begin(), data.end(), separator, separator + kSeparatorSize);
    return static_cast<std::size_t>(found - data.begin());
}
