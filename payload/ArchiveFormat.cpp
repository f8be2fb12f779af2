#include "ArchiveFormat.h"

namespace {

void PutLittleEndian(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint32_t GetLittleEndian(const unsigned char* in, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

} // namespace

bool WriteArchive(const std::vector<ArchiveEntry>& entries, std::vector<unsigned char>& out) {
    if (entries.size() > kArchiveMaxEntries)
        return false;
    for (const ArchiveEntry& entry : entries) {
        if (entry.name.size() > kArchiveMaxNameLength || entry.data.size() > kArchiveMaxEntrySize)
            return false;
    }
    out.insert(out.end(), {'M', 'C', 'A', static_cast<unsigned char>(entries.size())});
    for (const ArchiveEntry& entry : entries) {
        PutLittleEndian(out, entry.name.size(), 2);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
    }
    for (const ArchiveEntry& entry : entries) {
        PutLittleEndian(out, entry.data.size(), 4);
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return true;
}

bool ReadArchive(const unsigned char* data, std::size_t size, std::vector<ArchiveEntry>& entries) {
    if (size < kArchiveHeaderSize || data[0] != 'M' || data[1] != 'C' || data[2] != 'A')
        return false;
    std::vector<ArchiveEntry> read(data[3]);
    std::size_t at = kArchiveHeaderSize;
    for (ArchiveEntry& entry : read) {
        if (size - at < 2)
            return false;
        std::size_t length = GetLittleEndian(data + at, 2);
        at += 2;
        if (size - at < length)
            return false;
        entry.name.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    for (ArchiveEntry& entry : read) {
        if (size - at < 4)
            return false;
        std::size_t length = GetLittleEndian(data + at, 4);
        at += 4;
        if (size - at < length)
            return false;
        entry.data.assign(data + at, data + at + length);
        at += length;
    }
    if (at != size)
        return false;
    entries = std::move(read);
    return true;
}
