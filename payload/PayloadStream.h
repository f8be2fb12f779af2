// The code bytes of the payload container's blocks, shared by its encoder and decoder.
#pragma once

#include <cstddef>

namespace payload_stream {

// Code bytes: the high nibble selects a table entry (0..13) or a literal kind.
constexpr unsigned kByteLiteral = 0xE;
constexpr unsigned kPairLiteral = 0xF;
constexpr std::size_t kMaxRepeat = 16;           // L + 1
constexpr std::size_t kMaxPairCount = 16;        // what the pair count byte may say
constexpr std::size_t kMaxEncodedTableSize = 14; // what a pair run can name
constexpr std::size_t kMaxCodeOutput = 2 * kMaxRepeat;

} // namespace payload_stream
