// The compressed payload container ("MCF"): block-wise pair coding. Platform-free: the
// installer decodes with it, the installer builder and the tests encode with it.
//
// Behind the installer's image stand the 16-byte separator, an 8-byte container header
// ("MCF", reserved byte, version 2, block size 1..4096, little-endian) and the blocks. Each
// block holds its pair count n (0..16), n two-byte pairs, then code bytes:
//   0x00-0xDF  pair run:     pair H written L + 1 times          (H = high nibble, L = low)
//   0xE0-0xEF  byte literal: the next L + 1 bytes unchanged
//   0xF0-0xFF  pair literal: the next 2 * (L + 1) bytes unchanged
// Every block decodes to exactly block-size bytes except the last, which may be shorter.
// There is no end marker and no stored length: the last block ends at the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kSeparatorSize = 16;
constexpr std::size_t kContainerHeaderSize = 8;
constexpr std::uint16_t kContainerVersion = 2;
constexpr std::uint16_t kDefaultBlockSize = 4096;
constexpr std::uint16_t kMaxBlockSize = 4096;
constexpr std::size_t kPayloadChunkSize = 4096;

// Fills out with the 16 separator bytes that stand between the installer's image and its
// payload. The text is put together at run time: no executable may hold it contiguously.
void GetPayloadSeparator(unsigned char out[kSeparatorSize]);

// ---- Encoding ----

// Encoding keeps to every rule of the stream. Each block's table holds at most 14 pairs, the
// ones whose runs save most, each named by some run (or none at all); codes are planned for the
// fewest bytes, a code weighing a quarter of a byte, with byte literals wherever an odd length
// lets runs start at odd offsets; no block is larger than its bytes as plain literals. Blocks are encoded
// independently. The output is the same for the same input on every platform. A block size
// outside 1..4096 is replaced by the nearest valid one; 4096 gives the smallest output.

// Appends the 8-byte container header.
void WriteContainerHeader(std::vector<unsigned char>& out,
                          std::uint16_t blockSize = kDefaultBlockSize);

// Encodes data as blocks of blockSize bytes (the last one may be shorter) and appends them.
// Successive calls continue one stream when every call but the last passes a multiple of
// blockSize bytes.
void EncodeBlocks(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out,
                  std::uint16_t blockSize = kDefaultBlockSize);

// Header and blocks of data: a whole container, as it follows the separator.
std::vector<unsigned char> EncodeContainer(const unsigned char* data, std::size_t size,
                                           std::uint16_t blockSize = kDefaultBlockSize);

// ---- Decoding ----

enum class PayloadStatus {
    Decoded,  // the container was found and decoded to its end (possibly to nothing)
    NotFound, // no separator, or a header with a wrong magic or version: nothing decoded
    Damaged,  // the stream breaks its rules; what was decoded before the fault was written
};

// A stream is Damaged when, behind a valid magic and version, it has a block size of 0 or above
// 4096, a pair count above 16, a pair run naming an entry at or above its block's pair count,
// a code whose output crosses the end of its block, or when the input ends inside the header,
// a pair table or a literal. The input may end between any two codes: the block decoded so far
// is then the short last one. No rule-breaking input makes the decoder read or write outside
// its buffers.

// Where the decoder reads from: Read fills up to size bytes and returns how many it gave,
// 0 at the end of the input (or on a read error).
class PayloadSource {
public:
    virtual ~PayloadSource() = default;
    virtual std::size_t Read(unsigned char* buffer, std::size_t size) = 0;
};

// Bytes held in memory as a source, handed out in the sizes asked for.
class PayloadMemorySource : public PayloadSource {
public:
    PayloadMemorySource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override;
    // The bytes not handed out yet.
    std::size_t Remaining() const { return size_ - offset_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

// Where the decoded bytes go, in runs of whole blocks and a last short run.
class PayloadSink {
public:
    virtual ~PayloadSink() = default;
    virtual void Write(const unsigned char* data, std::size_t size) = 0;
};

// Finds the first separator and decodes the container behind it. The input is read in chunks
// of 4096 bytes; a separator is only found when it lies wholly inside one chunk. Memory use is
// fixed: two 4096-byte buffers and a 16-entry pair table, whatever the payload's size.
PayloadStatus DecodePayload(PayloadSource& source, PayloadSink& sink);

// Finds the first separator in a file held in memory and decodes the container behind it, as
// DecodePayload does with a file read in chunks.
PayloadStatus DecodePayload(const unsigned char* data, std::size_t size,
                            std::vector<unsigned char>& out);

// Decodes a container (header and blocks, no separator) from the source's first byte to its
// end, in chunks of 4096 bytes with the same fixed memory.
PayloadStatus DecodeContainer(PayloadSource& source, PayloadSink& sink);

// Decodes a container (header and blocks, no separator) held in memory.
PayloadStatus DecodeContainer(const unsigned char* data, std::size_t size,
                              std::vector<unsigned char>& out);
