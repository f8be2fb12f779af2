// The payload container's encoder: used by the installer builder and the tests, never by the
// installer itself, which links only the decoder (PayloadCodec.cpp).
#include "payload/PayloadCodec.h"
#include "payload/ByteOrder.h"
#include "payload/PayloadStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace payload_stream;

namespace {

// A block size outside 1..4096 cannot be written as a valid stream; the nearest valid one is
// used instead, the same for the header and the blocks.
std::uint16_t ValidBlockSize(std::uint16_t blockSize) {
    return std::clamp<std::uint16_t>(blockSize, 1, kMaxBlockSize);
}

// ---- Encoder ----

// The cheapest start for a literal that ends at the current position, among the starts of the
// last `Span` positions pushed: a window kept in rising order of the part of the literal's cost
// that depends on its start. Each start is pushed and dropped once.
template <std::size_t Span>
class LiteralStarts {
public:
    // The key is compared as a difference, so it may wrap.
    void Push(std::size_t start, std::size_t key) {
        while (back_ > front_ && static_cast<std::int64_t>(Key(back_ - 1) - key) >= 0)
            --back_;
        starts_[back_ & kMask] = start;
        keys_[back_ & kMask] = key;
        ++back_;
    }
    // The key of the best start at or after `earliest`; false when there is none. Between two
    // calls `earliest` moves on by no more than the distance between two starts, so at most
    // one start falls out of the window.
    bool Best(std::size_t earliest, std::size_t& key) {
        if (back_ > front_ && starts_[front_ & kMask] < earliest)
            ++front_;
        if (back_ == front_)
            return false;
        key = keys_[front_ & kMask];
        return true;
    }
    std::size_t BestStart() const { return starts_[front_ & kMask]; }

private:
    // A power of two above Span, so that the ring's index is a mask.
    static constexpr std::size_t kSlots = 2 * Span;
    static constexpr std::size_t kMask = kSlots - 1;
    static_assert((Span & (Span - 1)) == 0, "the window's span is a power of two");
    std::size_t Key(std::size_t index) const { return keys_[index & kMask]; }
    std::size_t starts_[kSlots];
    std::size_t keys_[kSlots];
    std::size_t front_ = 0;
    std::size_t back_ = 0;
};

// Encodes one block at a time; the working arrays are kept from block to block, so one
// encoder (one per thread) encodes any number of blocks without allocating.
//
// Codes are planned byte by byte, not pair by pair: a byte literal costs what a pair literal of
// the same length costs (one code byte and the bytes), so a literal of odd length moves the
// following pair runs to odd offsets at no cost, and a run of zeros or spaces is coded wherever
// it starts. The table is chosen for what its entries save rather than for how often a pair
// occurs: each pair value is scored by its runs at both byte phases, the 14 best become the
// table, the shortest code sequence for that table is planned, and the entries that the plan
// never names are dropped again (each costs its 2 bytes in the table and nothing else).
class BlockEncoder {
public:
    BlockEncoder() : rankOf_(kPairValues, kNotInTable), score_(kPairValues, 0) {}

    void Encode(const unsigned char* block, std::size_t size, std::vector<unsigned char>& out) {
        block_ = block;
        size_ = size;
        ChooseCandidates();
        if (table_.empty()) {
            // Nothing repeats enough to pay for a table: plain literals are the plan.
            WriteLiteralBlock(out);
            return;
        }
        for (std::size_t i = 0; i < table_.size(); ++i)
            rankOf_[table_[i]] = static_cast<std::uint8_t>(i);
        PlanCodes();
        DropUnusedEntries();

        const std::size_t blockStart = out.size();
        out.push_back(static_cast<unsigned char>(table_.size()));
        for (std::uint16_t pair : table_) {
            out.push_back(static_cast<unsigned char>(pair >> 8));
            out.push_back(static_cast<unsigned char>(pair & 0xFF));
        }
        WriteCodes(out);
        for (std::uint16_t pair : table_)
            rankOf_[pair] = kNotInTable;
        // The plan does not count the table's bytes, and a code weighs a quarter of a byte in it, so on
        // data without repeats it can come out larger than plain literals; those are then used.
        if (out.size() - blockStart > LiteralBlockSize(size)) {
            out.resize(blockStart);
            WriteLiteralBlock(out);
        }
    }

    // An empty table and literals of 32 bytes, one byte literal for an odd end.
    static std::size_t LiteralBlockSize(std::size_t size) {
        return 1 + size + (size / 2 + kMaxRepeat - 1) / kMaxRepeat + size % 2;
    }
    void WriteLiteralBlock(std::vector<unsigned char>& out) const {
        out.push_back(0);
        for (std::size_t at = 0; at + 1 < size_; at += kMaxCodeOutput) {
            const std::size_t length = std::min(kMaxCodeOutput, size_ / 2 * 2 - at);
            out.push_back(static_cast<unsigned char>(kPairLiteral << 4 | (length / 2 - 1)));
            out.insert(out.end(), block_ + at, block_ + at + length);
        }
        if (size_ % 2 != 0) {
            out.push_back(static_cast<unsigned char>(kByteLiteral << 4));
            out.push_back(block_[size_ - 1]);
        }
    }

private:
    static constexpr std::size_t kPairValues = 1 << 16;
    static constexpr std::uint8_t kNotInTable = 0xFF;
    // A plan's cost counts a code as a quarter of a byte: every code is a step and a likely
    // branch miss for the decoder, so among plans of about the same size the one with fewer
    // codes wins. Half a byte cut the codes by a further 6 % but made the demo payload 1.4 %
    // larger (figures in docs/benchmarks.md).
    static constexpr std::size_t kBytesWeight = 4;
    static constexpr std::size_t kCodeWeight = 1;

    std::uint16_t PairAt(std::size_t offset) const {
        return static_cast<std::uint16_t>(block_[offset] << 8 | block_[offset + 1]);
    }

    // A pair value scores what its runs of equal pairs would save over literals: 2 bytes a
    // pair, less one code per 16 pairs. Runs at odd offsets count as well, as the plan may
    // reach them through an odd literal; single pairs there do not: in programs and libraries
    // data lies at even offsets, and the odd phase's single pairs are noise that crowds the
    // table (counting them made the output 4 % larger on import libraries). The best 14 are
    // kept, the higher score first, equal scores by ascending pair value, so the output is
    // the same on every run and every platform.
    void ChooseCandidates() {
        touched_.clear();
        for (std::size_t phase = 0; phase < 2; ++phase) {
            for (std::size_t i = phase; i + 1 < size_;) {
                const std::uint16_t pair = PairAt(i);
                std::size_t end = i + 2;
                while (end + 1 < size_ && PairAt(end) == pair)
                    end += 2;
                const std::size_t run = (end - i) / 2;
                if (phase == 1 && run == 1) {
                    i = end;
                    continue;
                }
                if (score_[pair] == 0)
                    touched_.push_back(pair);
                score_[pair] += static_cast<std::uint32_t>(2 * run - (run + 15) / 16);
                i = end;
            }
        }
        candidates_.clear();
        for (std::uint16_t pair : touched_) {
            candidates_.push_back({score_[pair], pair});
            score_[pair] = 0;
        }
        const std::size_t kept = std::min(candidates_.size(), kMaxEncodedTableSize);
        std::partial_sort(candidates_.begin(), candidates_.begin() + kept, candidates_.end(),
                          [](const Candidate& a, const Candidate& b) {
                              return a.score != b.score ? a.score > b.score : a.pair < b.pair;
                          });
        table_.clear();
        for (std::size_t i = 0; i < kept; ++i) {
            // A pair seen once or twice cannot pay for its 2 bytes in the table.
            if (candidates_[i].score > kMinScore)
                table_.push_back(candidates_[i].pair);
        }
    }

    // Shortest code sequence for the block's bytes with the current table: a shortest path over
    // the byte positions, where a pair run covers 1..16 equal table pairs for 1 byte, a byte
    // literal 1..16 bytes and a pair literal 2..32 bytes (an even number) for 1 byte more than
    // they hold, each code weighing a quarter of a byte more (kCodeWeight). Leaves the steps, last
    // first, in order_.
    //
    // The cost of a prefix does not fall as the prefix grows by a pair, so the best run ending
    // at a position is taken to be the longest one allowed; only a literal's start is searched,
    // among the last 16 starts for any literal and the last 32 of the same phase for a pair
    // literal.
    void PlanCodes() {
        cost_.resize(size_ + 1);
        step_.resize(size_ + 1);
        equalRun_.resize(size_ + 1);
        std::size_t* const cost = cost_.data();
        int* const step = step_.data();
        std::uint8_t* const equalRun = equalRun_.data();
        const std::uint8_t* const rankOf = rankOf_.data();
        cost[0] = 0;
        equalRun[0] = 0;
        // Locals, not members: the compiler then keeps the windows' ends in registers across
        // the stores into cost and step.
        LiteralStarts<kMaxRepeat> anyStart;
        LiteralStarts<kMaxCodeOutput> evenStarts[2];
        anyStart.Push(0, 0);
        evenStarts[0].Push(0, 0);
        // The pairs that end at the previous two positions.
        unsigned pairBehind[2] = {0x10000, 0x10000};
        std::size_t lastStart = 0;
        for (std::size_t j = 1; j <= size_; ++j) {
            // A literal: each window gives its cheapest start; the key makes the cost.
            std::size_t best = SIZE_MAX;
            int bestStep = 0;
            std::size_t key = 0;
            if (anyStart.Best(j >= kMaxRepeat ? j - kMaxRepeat : 0, key)) {
                best = key + (j + 1) * kBytesWeight + kCodeWeight;
                bestStep = -static_cast<int>(j - anyStart.BestStart());
            }
            if (evenStarts[j & 1].Best(j >= kMaxCodeOutput ? j - kMaxCodeOutput : 0, key) &&
                key + (j + 1) * kBytesWeight + kCodeWeight < best) {
                best = key + (j + 1) * kBytesWeight + kCodeWeight;
                bestStep = -static_cast<int>(j - evenStarts[j & 1].BestStart());
            }

            std::uint8_t run = 0;
            if (j >= 2) {
                const unsigned pair = static_cast<unsigned>(block_[j - 2] << 8 | block_[j - 1]);
                run = pair == pairBehind[j & 1] ? static_cast<std::uint8_t>(equalRun[j - 2] + 1) : 1;
                if (run > kMaxRepeat)
                    run = kMaxRepeat;
                pairBehind[j & 1] = pair;
                if (rankOf[pair] != kNotInTable) {
                    const std::size_t runCost = cost[j - 2 * run] + kBytesWeight + kCodeWeight;
                    if (runCost < best) {
                        best = runCost;
                        bestStep = run;
                    }
                }
            }
            equalRun[j] = run;
            cost[j] = best;
            step[j] = bestStep;
            // A literal may start here when the plan so far ends with a run, or with a full
            // literal (16 or 32 bytes); a shorter literal would rather be extended than
            // followed by another. Literal data then offers a start about every 16 bytes
            // instead of at every byte, which costs a rare byte of output. So that a literal
            // can always end at the next positions, a start is offered at least every 16.
            const int literal = -bestStep;
            if (bestStep > 0 || literal == static_cast<int>(kMaxRepeat) ||
                literal == static_cast<int>(kMaxCodeOutput) || j - lastStart >= kMaxRepeat) {
                const std::size_t startKey = best - j * kBytesWeight; // wraps, see Push
                anyStart.Push(j, startKey);
                evenStarts[j & 1].Push(j, startKey);
                lastStart = j;
            }
        }
        order_.clear();
        for (std::size_t j = size_; j > 0;) {
            const int planned = step[j];
            order_.push_back(planned);
            j -= planned > 0 ? 2 * static_cast<std::size_t>(planned)
                             : static_cast<std::size_t>(-planned);
        }
    }

    // Entries that no run of the plan names are left out of the table; the others keep their
    // order and are renumbered.
    void DropUnusedEntries() {
        bool used[kMaxEncodedTableSize] = {};
        std::size_t position = size_;
        for (int step : order_) {
            if (step > 0) {
                position -= 2 * static_cast<std::size_t>(step);
                used[rankOf_[PairAt(position)]] = true;
            } else {
                position -= static_cast<std::size_t>(-step);
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (!used[i]) {
                rankOf_[table_[i]] = kNotInTable;
                continue;
            }
            rankOf_[table_[i]] = static_cast<std::uint8_t>(kept);
            table_[kept++] = table_[i];
        }
        table_.resize(kept);
    }

    // Emits the planned steps, first to last. A literal of even length is a pair literal, which
    // holds up to 32 bytes; one of odd length a byte literal.
    void WriteCodes(std::vector<unsigned char>& out) {
        std::size_t position = 0;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            if (*it > 0) {
                const std::size_t pairs = static_cast<std::size_t>(*it);
                const unsigned entry = rankOf_[PairAt(position)];
                out.push_back(static_cast<unsigned char>(entry << 4 | (pairs - 1)));
                position += 2 * pairs;
                continue;
            }
            const std::size_t length = static_cast<std::size_t>(-*it);
            if (length % 2 == 0)
                out.push_back(static_cast<unsigned char>(kPairLiteral << 4 | (length / 2 - 1)));
            else
                out.push_back(static_cast<unsigned char>(kByteLiteral << 4 | (length - 1)));
            out.insert(out.end(), block_ + position, block_ + position + length);
            position += length;
        }
    }

    struct Candidate {
        std::uint32_t score;
        std::uint16_t pair;
    };
    static constexpr std::uint32_t kMinScore = 2;

    const unsigned char* block_ = nullptr;
    std::size_t size_ = 0;
    std::vector<std::uint8_t> rankOf_;  // table entry of each pair value, or kNotInTable
    std::vector<std::uint32_t> score_;  // per pair value, while the candidates are scored
    std::vector<std::uint16_t> touched_; // the pair values whose score_ is set
    std::vector<Candidate> candidates_;
    std::vector<std::uint16_t> table_;
    std::vector<std::size_t> cost_;
    std::vector<int> step_; // > 0: pair run of that many pairs; < 0: literal of that many bytes
    std::vector<std::uint8_t> equalRun_; // equal pairs in a row (at most 16) ending at each byte
    std::vector<int> order_;              // the plan's steps, last first
};

} // namespace

void WriteContainerHeader(std::vector<unsigned char>& out, std::uint16_t blockSize) {
    out.push_back('M');
    out.push_back('C');
    out.push_back('F');
    out.push_back(0);
    AppendLittleEndian(out, kContainerVersion, 2);
    AppendLittleEndian(out, ValidBlockSize(blockSize), 2);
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
