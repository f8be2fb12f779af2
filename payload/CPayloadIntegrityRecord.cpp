/*
 * Builds the record behind a container and reads it back from the content's end. Make works out
 * the padding and stores its count in the record, since Read starts at the end and needs that
 * count to find where the container stops. The mark in the headers is written and tested
 * separately from the record.
 */
#include "CPayloadIntegrityRecord.h"

#include "payload/ByteOrder.h"

#include <cstring>

namespace {

constexpr unsigned char kMagic[8] = {'Q', 'n', 'd', 'I', 'n', 't', 'g', '2'};
constexpr unsigned char kMark[8] = {'Q', 'n', 'd', 'R', 'e', 'c', 'r', 'd'};
constexpr std::size_t kLengthAt = 8;
constexpr std::size_t kChecksumAt = 16;
constexpr std::size_t kPaddingAt = 24;

} // namespace

void CPayloadIntegrityRecord::Append(std::vector<unsigned char>& installer,
                                     std::uint64_t containerLength, std::uint64_t checksum) {
    const std::vector<unsigned char> tail = Make(installer.size(), containerLength, checksum);
    installer.insert(installer.end(), tail.begin(), tail.end());
}

std::vector<unsigned char> CPayloadIntegrityRecord::Make(std::uint64_t contentSize,
                                                         std::uint64_t containerLength,
                                                         std::uint64_t checksum) {
    // For 1001 bytes of content, 1001 + 32 leaves 1 over a multiple of 8, so 7 zero bytes follow
    // and the file ends at 1040. The outer modulo turns 8 into 0 when the size already fits, as
    // with 1000.
    const std::size_t padding =
        static_cast<std::size_t>((kAlignment - (contentSize + kSize) % kAlignment) % kAlignment);
    std::vector<unsigned char> tail(padding, 0);
    unsigned char record[kSize] = {};
    std::memcpy(record, kMagic, sizeof kMagic);
    WriteLittleEndian(record + kLengthAt, containerLength, 8);
    WriteLittleEndian(record + kChecksumAt, checksum, 8);
    record[kPaddingAt] = static_cast<unsigned char>(padding);
    tail.insert(tail.end(), record, record + kSize);
    return tail;
}

// An installer shorter than 48 bytes has no room for the mark and is left unchanged.
void CPayloadIntegrityRecord::MarkRequired(std::vector<unsigned char>& installer) {
    if (installer.size() >= kMarkOffset + kMarkSize)
        std::memcpy(installer.data() + kMarkOffset, kMark, kMarkSize);
}

bool CPayloadIntegrityRecord::IsRequired(const unsigned char* headers, std::size_t size) {
    return size >= kMarkOffset + kMarkSize &&
           std::memcmp(headers + kMarkOffset, kMark, kMarkSize) == 0;
}

bool CPayloadIntegrityRecord::Read(const unsigned char* tail, std::uint64_t contentEnd) {
    consistent_ = false;
    if (contentEnd < kSize || std::memcmp(tail, kMagic, sizeof kMagic) != 0)
        return false;
    containerLength_ = ReadLittleEndian64(tail + kLengthAt);
    checksum_ = ReadLittleEndian64(tail + kChecksumAt);
    const std::uint64_t padding = tail[kPaddingAt];
    const std::uint64_t recordStart = contentEnd - kSize;
    // The order matters: padding is compared with recordStart before it is subtracted, as the
    // unsigned difference would otherwise wrap to a huge value and let almost any length pass.
    consistent_ = padding < kAlignment && padding <= recordStart &&
                  containerLength_ <= recordStart - padding;
    // With the content ending at 1040 and 7 bytes of padding, the container ends at 1001; a length
    // of 900 puts its start at 101.
    containerEnd_ = consistent_ ? recordStart - padding : 0;
    if (!consistent_)
        containerLength_ = 0;
    return true;
}
