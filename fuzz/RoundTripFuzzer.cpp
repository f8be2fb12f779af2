// Encodes arbitrary data and decodes it again. Input: 2 bytes choosing the block size (1 to
// 4096), 4 read sizes for a splitting source, then the data. The decoded bytes must equal the
// data, and encoding in pieces of whole blocks must give the same stream as one call (which
// also shows that nothing of one block's encoding leaks into the next).
#include "fuzz/FuzzSupport.h"

#include <cstdint>

namespace {
constexpr std::size_t kReadSizeCount = 4;
constexpr std::size_t kPrefixSize = 2 + kReadSizeCount;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kPrefixSize)
        return 0;
    const std::uint16_t blockSize =
        static_cast<std::uint16_t>(1 + (data[0] | data[1] << 8) % kMaxBlockSize);
    const unsigned char* readSizes = data + 2;
    const unsigned char* content = data + kPrefixSize;
    const std::size_t contentSize = size - kPrefixSize;

    const std::vector<unsigned char> container = EncodeContainer(content, contentSize, blockSize);

    std::vector<unsigned char> decoded;
    if (DecodeContainer(container.data(), container.size(), decoded) != PayloadStatus::Decoded)
        std::abort();
    if (decoded != std::vector<unsigned char>(content, content + contentSize))
        std::abort();

    const std::vector<unsigned char> file = WithSeparator(container.data(), container.size());
    SplitSource source(file.data(), file.size(), readSizes, kReadSizeCount);
    CollectingSink sink;
    if (DecodePayload(source, sink) != PayloadStatus::Decoded || sink.bytes != decoded)
        std::abort();

    // Blocks are independent: a first call with a whole number of blocks and a second with
    // the rest give the same stream as one call.
    const std::size_t firstPart = (contentSize / 2) / blockSize * blockSize;
    std::vector<unsigned char> pieces;
    WriteContainerHeader(pieces, blockSize);
    EncodeBlocks(content, firstPart, pieces, blockSize);
    EncodeBlocks(content + firstPart, contentSize - firstPart, pieces, blockSize);
    if (pieces != container)
        std::abort();
    return 0;
}
