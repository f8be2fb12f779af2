#include "PayloadCodec.h"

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

namespace {

// Code bytes: the high nibble selects a table entry (0..13) or a literal kind.
constexpr unsigned kByteLiteral = 0xE;
constexpr unsigned kPairLiteral = 0xF;
constexpr std::size_t kMaxRepeat = 16;           // L + 1
constexpr std::size_t kMaxPairCount = 16;        // what the pair count byte may say
constexpr std::size_t kMaxEncodedTableSize = 14; // what a pair run can name
constexpr std::size_t kMaxCodeOutput = 2 * kMaxRepeat;

void PutUint16(std::vector<unsigned char>& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

std::uint16_t GetUint16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A block size outside 1..4096 cannot be written as a valid stream; the nearest valid one is
// used instead, the same for the header and the blocks.
std::uint16_t ValidBlockSize(std::uint16_t blockSize) {
    return std::clamp<std::uint16_t>(blockSize, 1, kMaxBlockSize);
}

// ---- Encoder ----

// Encodes one block at a time; the working arrays are kept from block to block.
class BlockEncoder {
public:
    void Encode(const unsigned char* block, std::size_t size, std::vector<unsigned char>& out) {
        const std::size_t pairCount = size / 2;
        pairs_.resize(pairCount);
        for (std::size_t i = 0; i < pairCount; ++i)
            pairs_[i] = static_cast<std::uint16_t>(block[2 * i] << 8 | block[2 * i + 1]);
        RankPairs();

        // The table is always a prefix of the ranking; how long a prefix pays off depends on
        // how the runs fall, so every useful length is tried and the smallest block wins
        // (the shorter table on a tie).
        std::size_t useful = 0;
        while (useful < ranked_.size() && useful < kMaxEncodedTableSize &&
               ranked_[useful].count >= 2)
            ++useful;
        const std::size_t fewest = pairCount > 0 ? 1 : 0;
        const std::size_t most = std::max(useful, fewest);
        std::size_t bestTable = fewest;
        std::size_t bestCost = SIZE_MAX;
        for (std::size_t tableSize = fewest; tableSize <= most; ++tableSize) {
            const std::size_t cost = 2 * tableSize * kBytesWeight + PlanCodes(tableSize);
            if (cost < bestCost) {
                bestCost = cost;
                bestTable = tableSize;
            }
        }
        if (bestTable != most)
            PlanCodes(bestTable);

        out.push_back(static_cast<unsigned char>(bestTable));
        for (std::size_t i = 0; i < bestTable; ++i) {
            out.push_back(static_cast<unsigned char>(ranked_[i].pair >> 8));
            out.push_back(static_cast<unsigned char>(ranked_[i].pair & 0xFF));
        }
        WriteCodes(block, out);
        if (size % 2 != 0) {
            // An odd last byte is the only place where a byte literal is needed.
            out.push_back(static_cast<unsigned char>(kByteLiteral << 4));
            out.push_back(block[size - 1]);
        }
    }

private:
    static constexpr std::uint8_t kNotInTable = 0xFF;
    // Plans weigh bytes first and codes second; a block never has this many codes.
    static constexpr std::size_t kBytesWeight = 1 << 16;

    struct RankedPair {
        std::size_t count;
        std::uint16_t pair;
    };

    // Most frequent first; equal counts in ascending pair value, so the output is the same on
    // every run and every platform. Then each position's rank among the first 14, the only
    // ones a table can hold.
    void RankPairs() {
        sorted_ = pairs_;
        std::sort(sorted_.begin(), sorted_.end());
        ranked_.clear();
        for (std::size_t i = 0; i < sorted_.size();) {
            std::size_t end = i + 1;
            while (end < sorted_.size() && sorted_[end] == sorted_[i])
                ++end;
            ranked_.push_back({end - i, sorted_[i]});
            i = end;
        }
        std::stable_sort(
            ranked_.begin(), ranked_.end(),
            [](const RankedPair& a, const RankedPair& b) { return a.count > b.count; });
        const std::size_t listed = std::min(ranked_.size(), kMaxEncodedTableSize);
        positionRank_.resize(pairs_.size());
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            positionRank_[i] = kNotInTable;
            for (std::size_t r = 0; r < listed; ++r) {
                if (ranked_[r].pair == pairs_[i]) {
                    positionRank_[i] = static_cast<std::uint8_t>(r);
                    break;
                }
            }
        }
    }

    // Shortest code sequence for the block's pairs when the first tableSize ranked pairs can
    // be repeated by a pair run: a shortest path over the pair positions, where a pair run
    // covers 1..16 equal table pairs for 1 byte and a pair literal 1..16 pairs for 1 + 2k
    // bytes. Among sequences of equal size the one with fewer codes wins, which the decoder
    // works through faster (a single pair run inside a literal saves exactly the byte its own
    // code costs). Leaves the chosen steps in step_ and returns the cost: bytes times
    // kBytesWeight plus codes.
    std::size_t PlanCodes(std::size_t tableSize) {
        const std::size_t count = pairs_.size();
        cost_.resize(count + 1);
        step_.resize(count + 1);
        cost_[0] = 0;
        // Starts i among the last 16 positions whose literal base cost_[i] - 2 i kBytesWeight
        // (the part of a literal's cost that depends on where it starts) rises from front to
        // back: the front is the cheapest start for a literal that ends here.
        std::size_t window[kMaxRepeat + 1];
        std::size_t front = 0;
        std::size_t back = 0;
        auto at = [&window](std::size_t index) -> std::size_t& {
            return window[index % (kMaxRepeat + 1)];
        };
        auto literalBase = [this](std::size_t start) {
            return static_cast<std::int64_t>(cost_[start]) -
                   static_cast<std::int64_t>(2 * start * kBytesWeight);
        };
        std::size_t equalRun = 0;
        for (std::size_t j = 1; j <= count; ++j) {
            while (back > front && literalBase(at(back - 1)) >= literalBase(j - 1))
                --back;
            at(back++) = j - 1;
            if (at(front) + kMaxRepeat < j)
                ++front;
            const std::size_t literalStart = at(front);
            std::size_t best =
                cost_[literalStart] + (1 + 2 * (j - literalStart)) * kBytesWeight + 1;
            int bestStep = -static_cast<int>(j - literalStart);

            equalRun = (j >= 2 && pairs_[j - 1] == pairs_[j - 2]) ? equalRun + 1 : 1;
            if (positionRank_[j - 1] < tableSize) {
                const std::size_t longest = std::min(equalRun, kMaxRepeat);
                for (std::size_t k = longest; k >= 1; --k) {
                    if (cost_[j - k] + kBytesWeight + 1 < best) {
                        best = cost_[j - k] + kBytesWeight + 1;
                        bestStep = static_cast<int>(k);
                    }
                }
            }
            cost_[j] = best;
            step_[j] = bestStep;
        }
        return cost_[count];
    }

    // Emits the steps chosen by PlanCodes, first to last.
    void WriteCodes(const unsigned char* block, std::vector<unsigned char>& out) {
        order_.clear();
        for (std::size_t j = pairs_.size(); j > 0;) {
            order_.push_back(step_[j]);
            j -= static_cast<std::size_t>(std::abs(step_[j]));
        }
        std::size_t position = 0;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            const std::size_t length = static_cast<std::size_t>(std::abs(*it));
            if (*it > 0) {
                const unsigned entry = positionRank_[position];
                out.push_back(static_cast<unsigned char>(entry << 4 | (length - 1)));
            } else {
                out.push_back(static_cast<unsigned char>(kPairLiteral << 4 | (length - 1)));
                out.insert(out.end(), block + 2 * position, block + 2 * (position + length));
            }
            position += length;
        }
    }

    std::vector<std::uint16_t> pairs_;
    std::vector<std::uint16_t> sorted_;
    std::vector<RankedPair> ranked_;
    std::vector<std::uint8_t> positionRank_; // rank below 14, or kNotInTable
    std::vector<std::size_t> cost_;
    std::vector<int> step_; // > 0: pair run of that many pairs; < 0: pair literal
    std::vector<int> order_;
};

// ---- Decoder ----

// The chunked reader and block decoder behind DecodePayload and DecodeContainer.
class Decoder {
public:
    Decoder(PayloadSource& source, PayloadSink& sink) : source_(source), sink_(sink) {}

    PayloadStatus Run(bool searchSeparator) {
        if (searchSeparator && !FindSeparator())
            return PayloadStatus::NotFound;
        // A payload that ends right after its separator holds nothing: an empty installation,
        // not a damaged one.
        if (searchSeparator && position_ == length_ && !NextChunk())
            return PayloadStatus::Decoded;
        unsigned char header[kContainerHeaderSize];
        if (!Take(header, sizeof header))
            return PayloadStatus::Damaged;
        const bool isContainer = header[0] == 'M' && header[1] == 'C' && header[2] == 'F' &&
                                 GetUint16(header + 4) == kContainerVersion;
        if (!isContainer)
            return PayloadStatus::NotFound;
        blockSize_ = GetUint16(header + 6);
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
    // runLimit are runs naming a listed pair. Anything else below the pair literals (a run
    // beyond the table, which breaks a rule, or a byte literal, which only ends an odd block)
    // is left to the careful path, as are the last codes of the block (a second fast loop
    // for those, checking each size, measured slower).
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
            } else {
                if (value < (kPairLiteral << 4))
                    break;
                std::memcpy(target, code + 1, kMaxCodeOutput);
                code += 1 + size;
            }
            target += size;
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

class MemorySource : public PayloadSource {
public:
    MemorySource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, size_ - offset_);
        if (count > 0)
            std::memcpy(buffer, data_ + offset_, count);
        offset_ += count;
        return count;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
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

void WriteContainerHeader(std::vector<unsigned char>& out, std::uint16_t blockSize) {
    out.push_back('M');
    out.push_back('C');
    out.push_back('F');
    out.push_back(0);
    PutUint16(out, kContainerVersion);
    PutUint16(out, ValidBlockSize(blockSize));
}

void EncodeBlocks(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out,
                  std::uint16_t blockSize) {
    const std::size_t step = ValidBlockSize(blockSize);
    BlockEncoder encoder;
    for (std::size_t offset = 0; offset < size; offset += step)
        encoder.Encode(data + offset, std::min(step, size - offset), out);
}

std::vector<unsigned char> EncodeContainer(const unsigned char* data, std::size_t size,
                                           std::uint16_t blockSize) {
    std::vector<unsigned char> out;
    out.reserve(kContainerHeaderSize + size + size / 32 + 64);
    WriteContainerHeader(out, blockSize);
    EncodeBlocks(data, size, out, blockSize);
    return out;
}

PayloadStatus DecodePayload(PayloadSource& source, PayloadSink& sink) {
    return Decoder(source, sink).Run(true);
}

PayloadStatus DecodeContainer(const unsigned char* data, std::size_t size,
                              std::vector<unsigned char>& out) {
    MemorySource source(data, size);
    VectorSink sink(out);
    return Decoder(source, sink).Run(false);
}
