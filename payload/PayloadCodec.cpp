#include "PayloadCodec.h"
#include "payload/ByteOrder.h"
#include "payload/PayloadStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void GetPayloadSeparator(unsigned char out[kSeparatorSize]) {
    // Volatile stores keep the compiler from folding the characters into one 16-byte constant
    // in the image, where the decoder would find it before the real separator.
    volatile unsigned char* target = out;
    for (std::size_t i = 0; i < 4; ++i) {
        target[i] = '=';
        target[12 + i] = '=';
    }
    const char middle[] = {'S', 'e', 'p', 'a', 'r', 'a', 't', 'e'};
    for (std::size_t i = 0; i < sizeof middle; ++i)
        target[4 + i] = static_cast<unsigned char>(middle[i]);
}

using namespace payload_stream;

namespace {

// ---- Decoder ----

// The chunked reader and block decoder behind DecodePayload and DecodeContainer.
class Decoder {
public:
    Decoder(PayloadSource& source, PayloadSink& sink) : source_(source), sink_(sink) {}

    PayloadStatus Run(bool searchSeparator) {
        if (searchSeparator && !FindSeparator())
            return PayloadStatus::NotFound;
        // A payload that ends right after its separator holds nothing: an empty installation,
        // not a damaged one. An empty container read from memory is the same nothing.
        if (position_ == length_ && !NextChunk())
            return PayloadStatus::Decoded;
        unsigned char header[kContainerHeaderSize];
        if (!Take(header, sizeof header))
            return PayloadStatus::Damaged;
        const bool isContainer = header[0] == 'M' && header[1] == 'C' && header[2] == 'F' &&
                                 ReadLittleEndian16(header + 4) == kContainerVersion;
        if (!isContainer)
            return PayloadStatus::NotFound;
        blockSize_ = ReadLittleEndian16(header + 6);
        if (blockSize_ == 0 || blockSize_ > kMaxBlockSize)
            return PayloadStatus::Damaged;
        const PayloadStatus status = DecodeBlocks();
        if (fill_ > 0)
            sink_.Write(output_, fill_);
        return status;
    }

private:
    // Fills the chunk as far as the source allows; a source that hands out fewer bytes than
    // asked must not move the chunk boundaries, which decide where a separator is found.
    std::size_t ReadFully(unsigned char* buffer, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const std::size_t got = source_.Read(buffer + done, size - done);
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    bool NextChunk() {
        length_ = ReadFully(chunk_, kPayloadChunkSize);
        position_ = 0;
        return length_ > 0;
    }

    // Separators are looked for inside each chunk on its own, as the installer always has;
    // one that straddles a chunk boundary is not found.
    bool FindSeparator() {
        unsigned char separator[kSeparatorSize];
        GetPayloadSeparator(separator);
        while (NextChunk()) {
            if (length_ < kSeparatorSize)
                continue;
            const unsigned char* last = chunk_ + length_ - kSeparatorSize;
            for (const unsigned char* p = chunk_; p <= last; ++p) {
                p = static_cast<const unsigned char*>(std::memchr(p, separator[0], last - p + 1));
                if (p == nullptr)
                    break;
                if (std::memcmp(p, separator, kSeparatorSize) == 0) {
                    position_ = static_cast<std::size_t>(p - chunk_) + kSeparatorSize;
                    return true;
                }
            }
        }
        return false;
    }

    // One item of several bytes: what the chunk still holds, the rest straight from the
    // source, after which the chunk counts as used up. False when the input ends first.
    bool Take(unsigned char* target, std::size_t size) {
        const std::size_t inChunk = std::min(size, length_ - position_);
        std::memcpy(target, chunk_ + position_, inChunk);
        position_ += inChunk;
        if (inChunk == size)
            return true;
        return ReadFully(target + inChunk, size - inChunk) == size - inChunk;
    }

    // A single byte always comes from the chunk; false at the end of the input.
    bool TakeByte(unsigned& value) {
        if (position_ == length_ && !NextChunk())
            return false;
        value = chunk_[position_++];
        return true;
    }

    PayloadStatus DecodeBlocks() {
        for (;;) {
            if (kOutputSize - fill_ < blockSize_) {
                sink_.Write(output_, fill_);
                fill_ = 0;
            }
            unsigned pairCount = 0;
            if (!TakeByte(pairCount))
                return PayloadStatus::Decoded; // the file ends between blocks
            if (pairCount > kMaxPairCount)
                return PayloadStatus::Damaged;
            unsigned char table[2 * kMaxPairCount];
            if (!Take(table, 2 * pairCount))
                return PayloadStatus::Damaged;
            for (unsigned i = 0; i < pairCount; ++i) {
                std::uint64_t pattern = 0;
                std::memcpy(&pattern, table + 2 * i, 2);
                pattern *= 0x0001000100010001ull;
                for (std::size_t at = 0; at < kMaxCodeOutput; at += 8)
                    std::memcpy(patterns_[i] + at, &pattern, 8);
            }
            const PayloadStatus status = DecodeCodes(pairCount);
            if (status != PayloadStatus::Decoded || ended_)
                return status;
        }
    }

    // Codes until the block is complete. Every code stores a full 32 bytes (into the slack
    // behind the output buffer, or over bytes that later codes rewrite); fill_ only counts what
    // the codes produced. ended_ is set when the input ends at a code boundary, which is a
    // normal end inside a short last block.
    PayloadStatus DecodeCodes(unsigned pairCount) {
        std::size_t remaining = blockSize_;
        while (remaining > 0) {
            remaining = DecodeCodesInChunk(pairCount, remaining);
            if (remaining == 0)
                break;
            // Near the end of the chunk, or a code that breaks a rule: one code the long way.
            if (position_ == length_ && !NextChunk()) {
                ended_ = true;
                break;
            }
            const unsigned code = chunk_[position_++];
            const unsigned kind = code >> 4;
            const std::size_t size = CodeOutputSize(code);
            if ((kind < kByteLiteral && kind >= pairCount) || size > remaining)
                return PayloadStatus::Damaged;
            unsigned char* target = output_ + fill_;
            if (kind < kByteLiteral)
                std::memcpy(target, patterns_[kind], kMaxCodeOutput);
            else if (!Take(target, size))
                return PayloadStatus::Damaged;
            fill_ += size;
            remaining -= size;
        }
        return PayloadStatus::Decoded;
    }

    // The hot loop: while the chunk holds a code with the widest literal and the block has
    // room for the widest output, no code can cross either end, and a code is one 32-byte
    // copy, from the pair's pattern for a run or from the chunk for a pair literal. The
    // branch on the kind is kept: it lets the processor run ahead to the next code byte
    // without waiting for this one (a branch-free version measured slower). Codes below
    // runLimit are runs naming a listed pair, codes from 0xE0 on literals of either kind; a
    // run beyond the table, which breaks a rule, is left to the careful path, as are the last
    // codes of the block (a second fast loop for those, checking each size, measured slower).
    std::size_t DecodeCodesInChunk(unsigned pairCount, std::size_t remaining) {
        if (remaining < kMaxCodeOutput)
            return remaining;
        const unsigned runLimit = std::min<unsigned>(pairCount, kByteLiteral) << 4;
        const unsigned char* code = chunk_ + position_;
        const unsigned char* const codeEnd =
            chunk_ + (length_ > kMaxCodeOutput ? length_ - kMaxCodeOutput : 0);
        unsigned char* target = output_ + fill_;
        unsigned char* const blockEnd = target + remaining;
        unsigned char* const targetEnd = blockEnd - kMaxCodeOutput;
        while (code < codeEnd && target <= targetEnd) {
            const unsigned value = *code;
            const std::size_t size = 2 * (value & 0x0F) + 2;
            if (value < runLimit) {
                std::memcpy(target, patterns_[value >> 4], kMaxCodeOutput);
                code += 1;
                target += size;
            } else if (value >= (kPairLiteral << 4)) {
                std::memcpy(target, code + 1, kMaxCodeOutput);
                code += 1 + size;
                target += size;
            } else {
                // Byte literals are rare (an odd stretch of literal bytes): a branch of their
                // own keeps the pair literal's path as short as a run's.
                if (value < (kByteLiteral << 4))
                    break;
                const std::size_t bytes = (value & 0x0F) + 1;
                std::memcpy(target, code + 1, kMaxCodeOutput);
                code += 1 + bytes;
                target += bytes;
            }
        }
        position_ = static_cast<std::size_t>(code - chunk_);
        fill_ = static_cast<std::size_t>(target - output_);
        return static_cast<std::size_t>(blockEnd - target);
    }

    static std::size_t CodeOutputSize(unsigned code) {
        const std::size_t repeat = (code & 0x0F) + 1;
        return (code >> 4) == kByteLiteral ? repeat : 2 * repeat;
    }

    static constexpr std::size_t kOutputSize = 4096;

    PayloadSource& source_;
    PayloadSink& sink_;
    // Both buffers have room for one code's full-width store past their end.
    unsigned char chunk_[kPayloadChunkSize + kMaxCodeOutput] = {};
    unsigned char output_[kOutputSize + kMaxCodeOutput] = {};
    // Each table pair written 16 times over: a pair run is a prefix of its pattern.
    alignas(16) unsigned char patterns_[kMaxPairCount][kMaxCodeOutput] = {};

    std::size_t length_ = 0;
    std::size_t position_ = 0;
    std::size_t fill_ = 0;
    std::size_t blockSize_ = 0;
    bool ended_ = false;
};

class VectorSink : public PayloadSink {
public:
    explicit VectorSink(std::vector<unsigned char>& out) : out_(out) {}
    void Write(const unsigned char* data, std::size_t size) override {
        out_.insert(out_.end(), data, data + size);
    }

private:
    std::vector<unsigned char>& out_;
};

} // namespace

std::size_t PayloadMemorySource::Read(unsigned char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, size_ - offset_);
    if (count > 0)
        std::memcpy(buffer, data_ + offset_, count);
    offset_ += count;
    return count;
}

PayloadStatus DecodePayload(PayloadSource& source, PayloadSink& sink) {
    return Decoder(source, sink).Run(true);
}

PayloadStatus DecodePayload(const unsigned char* data, std::size_t size,
                            std::vector<unsigned char>& out) {
    PayloadMemorySource source(data, size);
    VectorSink sink(out);
    return Decoder(source, sink).Run(true);
}

PayloadStatus DecodeContainer(PayloadSource& source, PayloadSink& sink) {
    return Decoder(source, sink).Run(false);
}

PayloadStatus DecodeContainer(const unsigned char* data, std::size_t size,
                              std::vector<unsigned char>& out) {
    PayloadMemorySource source(data, size);
    VectorSink sink(out);
    return Decoder(source, sink).Run(false);
}
