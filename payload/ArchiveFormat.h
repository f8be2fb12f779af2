// The multi-file archive ("MCA") that the payload decodes to.
//
// Layout, integers little-endian, no padding:
//   "MCA", entry count N (1 byte, 0..255),
//   N name records:  name length L (2 bytes), L bytes of name (ANSI, no terminator),
//   N data records:  size S (4 bytes), S bytes of content.
// The header and the name records are the archive's index. Names are relative paths below the
// destination folder, folders separated by backslashes; a name ends at its first NUL, though
// all L bytes belong to its record.
//
// Platform-free. Every reader of the archive (the split, the installer's name table, ReadArchive)
// reads its items with the Read functions below, and every writer (WriteArchive, the builder's
// streaming writer) writes them with the Append functions.
#pragma once

#include "payload/PayloadCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveEntry {
    std::string name;
    std::vector<unsigned char> data;
};

constexpr unsigned char kArchiveMagic[3] = {'M', 'C', 'A'};
constexpr std::size_t kArchiveHeaderSize = 4;
constexpr std::size_t kArchiveNameLengthSize = 2;
constexpr std::size_t kArchiveEntrySizeSize = 4;
constexpr std::size_t kArchiveMaxEntries = 255;
constexpr std::size_t kArchiveMaxNameLength = 0xFFFF;
constexpr std::uint64_t kArchiveMaxEntrySize = 0xFFFFFFFFull;

// ---- Reading item by item ----
// Each function reads one item from the input's current position, asking the input again when
// it hands out fewer bytes than asked, so a caller can act on each name before the next one is
// read and can read each entry's content from the same input itself.

enum class ArchiveRead {
    Complete,   // the item was read whole
    Ended,      // the input ended inside it: the archive is cut off there
    NotArchive, // the header's magic is not "MCA"
};

// The header: the magic and the entry count.
ArchiveRead ReadArchiveHeader(PayloadSource& input, std::size_t& entryCount);
// The next name record; the name is cut at its first NUL, every byte of the record consumed.
ArchiveRead ReadArchiveName(PayloadSource& input, std::string& name);
// The size field in front of the next entry's content.
ArchiveRead ReadArchiveEntrySize(PayloadSource& input, std::uint32_t& size);

// ---- Writing item by item ----
// The caller keeps to the limits above (WriteArchive checks them).

void AppendArchiveHeader(std::vector<unsigned char>& out, std::size_t entryCount);
void AppendArchiveName(std::vector<unsigned char>& out, const std::string& name);
void AppendArchiveEntrySize(std::vector<unsigned char>& out, std::uint64_t size);

// ---- Whole archives ----

// Appends the archive of entries to out. Returns false, and leaves out unchanged, when the
// entries do not fit the format: more than 255 entries, a name over 65535 bytes or a content
// over 4 GiB - 1 bytes.
bool WriteArchive(const std::vector<ArchiveEntry>& entries, std::vector<unsigned char>& out);

// Reads a whole archive. Returns false for anything that is not exactly one well-formed archive:
// a wrong magic, a name table or data section that ends early, or bytes after the last record.
// Names are cut at their first NUL, as the installer takes them.
bool ReadArchive(const unsigned char* data, std::size_t size, std::vector<ArchiveEntry>& entries);
