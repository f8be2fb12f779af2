// Feeds arbitrary containers to the decoder. Input: 4 read sizes for a splitting source, then
// the container (header and blocks). Beyond the sanitizers' checks, the decoder must give the
// same status and bytes through each of its four entry points (a container or a file with a
// separator, from memory or through reads of any size), and must hand nothing to the sink for
// a container it does not recognise.
#include "fuzz/FuzzSupport.h"

#include <cstdint>

namespace {
constexpr std::size_t kReadSizeCount = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kReadSizeCount)
        return 0;
    const unsigned char* readSizes = data;
    const unsigned char* container = data + kReadSizeCount;
    const std::size_t containerSize = size - kReadSizeCount;

    std::vector<unsigned char> inMemory;
    const PayloadStatus memoryStatus = DecodeContainer(container, containerSize, inMemory);
    if (memoryStatus == PayloadStatus::NotFound && !inMemory.empty())
        std::abort();

    // The same container streamed through reads of any size.
    SplitSource containerSource(container, containerSize, readSizes, kReadSizeCount);
    CollectingSink containerSink;
    if (DecodeContainer(containerSource, containerSink) != memoryStatus ||
        containerSink.bytes != inMemory)
        std::abort();

    // A separator at the start of the file lies wholly in the first chunk, so from there on
    // the file is one byte stream, however the reads fall.
    const std::vector<unsigned char> file = WithSeparator(container, containerSize);
    SplitSource source(file.data(), file.size(), readSizes, kReadSizeCount);
    CollectingSink sink;
    const PayloadStatus streamedStatus = DecodePayload(source, sink);
    if (streamedStatus != memoryStatus || sink.bytes != inMemory)
        std::abort();

    // The raw input searched for a separator of its own: chunk boundaries are file offsets,
    // so split reads must not change the outcome either.
    SplitSource whole(data, size, nullptr, 0);
    CollectingSink wholeSink;
    const PayloadStatus wholeStatus = DecodePayload(whole, wholeSink);
    SplitSource split(data, size, readSizes, kReadSizeCount);
    CollectingSink splitSink;
    if (DecodePayload(split, splitSink) != wholeStatus || splitSink.bytes != wholeSink.bytes)
        std::abort();
    std::vector<unsigned char> wholeInMemory;
    if (DecodePayload(data, size, wholeInMemory) != wholeStatus || wholeInMemory != wholeSink.bytes)
        std::abort();
    return 0;
}
