// Checks of the installer program (the stub) before a payload is appended to it.
//
// The installer finds its payload by the first separator in its own file, read in chunks of
// 4096 bytes, and only finds a separator that lies wholly inside one chunk. So the stub must end
// exactly where its image ends (the end of its last section), on a 4096-byte boundary, and must
// not hold the separator bytes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kStubAlignment = 4096;

// Returns "" when a payload can follow the stub, otherwise what is wrong with it.
std::string CheckStubImage(const std::vector<unsigned char>& stub);

// Where the stub's payload digest slot (CPayloadDigestSlot) lies in the file; 0 when it has
// none, as a stub of an earlier build or one made by hand: its payload is then not bound.
std::uint64_t FindDigestSlot(const std::vector<unsigned char>& stub);

// Offset of the first separator in data, or data.size() when there is none.
std::size_t FindSeparator(const std::vector<unsigned char>& data);
