/*
 * Decides whether a payload can be appended to a program and finds the digest slot and the
 * separator in its raw bytes. CheckStubImage takes the image's end from the section table, then
 * tests separator, alignment and length in turn, returning the text of the first test that fails.
 * The functions share no state and work on the whole file in memory.
 */
#include "StubImage.h"

#include "payload/CPayloadDigestSlot.h"
#include "payload/CPeHeaders.h"
#include "payload/PeResource.h"
#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstdint>

namespace {

// End of the image in the file: the largest end of a section's raw data, or of the headers.
// Returns false when the headers do not describe a Windows program.
bool FindImageEnd(const std::vector<unsigned char>& stub, std::uint64_t& end) {
    CPeHeaders headers;
    std::uint32_t sizeOfHeaders = 0;
    CPeHeaders::Section section;
    if (!headers.Read(stub.data(), stub.size()) || !headers.GetSizeOfHeaders(sizeOfHeaders) ||
        !headers.HoldsSectionTable())
        return false;
    end = sizeOfHeaders;
    // Sections need not be stored in table order, so the largest end counts, not the last one.
    // With headers of 1024 bytes and raw data at 4096+8192 and 12288+4096, the end is 16384.
    for (std::uint16_t i = 0; headers.GetSection(i, section); ++i) {
        // A section without raw data takes no room in the file, so its pointer must not move the
        // end. The sum is made in 64 bits because two 32-bit fields can pass 4 GiB.
        if (section.rawSize != 0)
            end = std::max<std::uint64_t>(end, std::uint64_t{section.rawPointer} + section.rawSize);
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

std::uint64_t FindDigestSlot(const std::vector<unsigned char>& stub) {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    CPayloadDigestSlot slot;
    if (!FindPeResource(stub.data(), stub.size(), CPayloadDigestSlot::kResourceType,
                        CPayloadDigestSlot::kResourceId, offset, length) ||
        !slot.Read(stub.data() + offset, length))
        return 0;
    // Zero can stand for "no slot" because a PE file begins with its MZ header, so no resource
    // lies there.
    return offset;
}

std::size_t FindSeparator(const std::vector<unsigned char>& data) {
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    auto found = std::search(data.begin(), data.end(), separator, separator + kSeparatorSize);
    return static_cast<std::size_t>(found - data.begin());
}
