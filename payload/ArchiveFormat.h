// The multi-file archive ("MCA") that the payload decodes to.
//
// Layout, integers little-endian, no padding:
//   "MCA", entry count N (1 byte, 0..255),
//   N name records:  name length L (2 bytes), L bytes of name (ANSI, no terminator),
//   N data records:  size S (4 bytes), S bytes of content.
// Names are relative paths below the destination folder, folders separated by backslashes.
//
// Platform-free: the installer builder writes archives with it, the tests build fixtures with it,
// and the builder reads its own output back with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveEntry {
    std::string name;
    std::vector<unsigned char> data;
};

constexpr std::size_t kArchiveHeaderSize = 4;
constexpr std::size_t kArchiveMaxEntries = 255;
constexpr std::size_t kArchiveMaxNameLength = 0xFFFF;
constexpr std::uint64_t kArchiveMaxEntrySize = 0xFFFFFFFFull;

// Appends the archive of entries to out. Returns false, and leaves out unchanged, when the
// entries do not fit the format: more than 255 entries, a name over 65535 bytes or a content
// over 4 GiB - 1 bytes.
bool WriteArchive(const std::vector<ArchiveEntry>& entries, std::vector<unsigned char>& out);

// Reads a whole archive. Returns false for anything that is not exactly one well-formed archive:
// a wrong magic, a name table or data section that ends early, or bytes after the last record.
bool ReadArchive(const unsigned char* data, std::size_t size, std::vector<ArchiveEntry>& entries);
