/*
 * Splits a batch into fixed-size pieces, encodes each on its own thread into its own buffer, and
 * joins the buffers in input order. No locks are needed because no two threads share a buffer.
 */
#include "CParallelEncoder.h"

#include "payload/PayloadCodec.h"

#include <algorithm>
#include <thread>

// The clamp turns a block size of 0 into 1, which keeps pieceSize_ above zero for the division in
// Encode.
CParallelEncoder::CParallelEncoder(std::uint16_t blockSize, unsigned threads)
    : blockSize_(std::clamp<std::uint16_t>(blockSize, 1, kMaxBlockSize)),
      threads_(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
      pieceSize_(std::size_t(blockSize_) * kBlocksPerPiece),
      pieces_(threads_) {}

void CParallelEncoder::Encode(const unsigned char* data, std::size_t size,
                              std::vector<unsigned char>& out) {
    // Rounds up: with a pieceSize_ of 256000, 600000 bytes make 3 pieces, the last of 88000. The
    // count must not exceed threads_, the number of buffers.
    const std::size_t pieceCount = (size + pieceSize_ - 1) / pieceSize_;
    auto encodePiece = [&](std::size_t piece) {
        const std::size_t start = piece * pieceSize_;
        pieces_[piece].clear();
        EncodeBlocks(data + start, std::min(pieceSize_, size - start), pieces_[piece], blockSize_);
    };
    // The first piece is this thread's own; the others get a thread each. Starting threads per
    // batch costs some tens of microseconds against milliseconds of encoding.
    std::vector<std::thread> helpers;
    for (std::size_t piece = 1; piece < pieceCount; ++piece)
        helpers.emplace_back(encodePiece, piece);
    if (pieceCount > 0)
        encodePiece(0);
    // All helpers must finish before their buffers are read below.
    for (std::thread& helper : helpers)
        helper.join();
    out.clear();
    for (std::size_t piece = 0; piece < pieceCount; ++piece)
        out.insert(out.end(), pieces_[piece].begin(), pieces_[piece].end());
}
