// Encodes a stream in pieces of whole blocks on several threads. Blocks are independent, so a
// piece's encoding does not depend on which thread made it or on what came before: the output
// is the same bytes for any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CParallelEncoder {
public:
    // A piece is kBlocksPerPiece blocks; each thread encodes one piece at a time.
    static constexpr std::size_t kBlocksPerPiece = 256;

    // threads 0 means one per processor.
    CParallelEncoder(std::uint16_t blockSize, unsigned threads);

    std::uint16_t BlockSize() const { return blockSize_; }
    unsigned Threads() const { return threads_; }
    // Bytes of input that Encode takes at once: one piece per thread.
    std::size_t BatchSize() const { return pieceSize_ * threads_; }

    // Encodes data (at most BatchSize bytes; a multiple of the block size except at the end of
    // the stream) and replaces out with its blocks, in order.
    void Encode(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out);

private:
    std::uint16_t blockSize_;
    unsigned threads_;
    std::size_t pieceSize_;
    std::vector<std::vector<unsigned char>> pieces_;
};
