// Little-endian integers in byte buffers: the order in which every format of the payload (the
// container header, the archive, the integrity record) and the PE headers store them, whatever
// the order of the processor that reads or writes them. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The count bytes at bytes, least significant first; count is at most 8.
inline std::uint64_t ReadLittleEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i > 0; --i)
        value = value << 8 | bytes[i - 1];
    return value;
}

// The fixed widths spelled out: the compiler makes each one load (at -Os it keeps the loop).
inline std::uint16_t ReadLittleEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint64_t ReadLittleEndian64(const unsigned char* bytes) {
    return ReadLittleEndian32(bytes) | std::uint64_t{ReadLittleEndian32(bytes + 4)} << 32;
}

// The low count bytes of value into bytes, least significant first; count is at most 8.
inline void WriteLittleEndian(unsigned char* bytes, std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The same, appended to out.
inline void AppendLittleEndian(std::vector<unsigned char>& out, std::uint64_t value,
                               std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
