/*
 * Walks a version resource's nested blocks down to one string table and copies its texts out.
 * ReadBlock does the bounds checking and turns each header into offsets; callers step from a
 * block's children to its end, passing that end as the next limit. Texts collect in a local
 * vector, so a failure midway leaves the caller's list empty.
 */
#include "VersionStrings.h"

#include "payload/ByteOrder.h"

#include <algorithm>

namespace {

constexpr std::size_t kBlockHeaderSize = 6;
constexpr std::uint16_t kTextType = 1;

// One block, its parts given as offsets from the start of the resource.
struct Block {
    std::wstring key;
    std::size_t value = 0;
    std::size_t valueBytes = 0;
    std::size_t children = 0;
    std::size_t end = 0;
};

std::size_t Align4(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

// Reads the block at start, which must end by limit (start <= limit); false when it does not
// fit. The value's padding counts from the block's start.
bool ReadBlock(const unsigned char* data, std::size_t start, std::size_t limit, Block& block) {
    if (limit - start < kBlockHeaderSize)
        return false;
    const unsigned char* at = data + start;
    const std::size_t length = ReadLittleEndian16(at);
    const std::size_t valueLength = ReadLittleEndian16(at + 2);
    const bool text = ReadLittleEndian16(at + 4) == kTextType;
    // The minimum also guarantees that the callers' loops advance, even on a zero length field.
    if (length < kBlockHeaderSize || length > limit - start)
        return false;
    std::size_t offset = kBlockHeaderSize;
    block.key.clear();
    for (;;) {
        if (offset + 2 > length)
            return false;
        const wchar_t c = ReadLittleEndian16(at + offset);
        offset += 2;
        if (c == 0)
            break;
        block.key += c;
    }
    // The key VS_VERSION_INFO takes 32 bytes with its NUL, so offset is 38 here and becomes 40.
    offset = Align4(offset);
    const std::size_t valueBytes = text ? valueLength * 2 : valueLength;
    // Without a value, alignment may carry offset past length; that is accepted, as TextOf then
    // reads nothing.
    if (valueBytes > 0 && offset + valueBytes > length)
        return false;
    block.value = start + offset;
    block.valueBytes = valueBytes;
    // Padding after the value may lie outside length; the cap then makes children equal end,
    // meaning no children.
    block.children = start + std::min(Align4(offset + valueBytes), length);
    block.end = start + length;
    return true;
}

std::wstring TextOf(const unsigned char* data, const Block& block) {
    std::wstring text;
    // An odd last byte, possible in a binary value, is dropped.
    for (std::size_t i = 0; i + 1 < block.valueBytes; i += 2) {
        const wchar_t c = ReadLittleEndian16(data + block.value + i);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// The texts of a string table.
bool ReadTable(const unsigned char* data, const Block& table, std::vector<VersionString>& strings) {
    for (std::size_t entry = table.children; entry < table.end;) {
        Block text;
        if (!ReadBlock(data, entry, table.end, text))
            return false;
        std::string key;
        for (wchar_t c : text.key)
            key += static_cast<char>(c);
        strings.push_back({key, TextOf(data, text)});
        // Alignment may step past table.end; the loop condition stops there, before limit - start
        // in ReadBlock could wrap.
        entry = Align4(text.end);
    }
    return true;
}

} // namespace

bool ReadVersionStrings(const unsigned char* data, std::size_t size,
                        std::vector<VersionString>& strings) {
    strings.clear();
    Block root;
    if (!ReadBlock(data, 0, size, root) || root.key != L"VS_VERSION_INFO")
        return false;
    for (std::size_t at = root.children; at < root.end;) {
        Block info;
        if (!ReadBlock(data, at, root.end, info))
            return false;
        at = Align4(info.end);
        if (info.key != L"StringFileInfo")
            continue;
        // The first string table (one language and code page) is the one read.
        Block table;
        std::vector<VersionString> read;
        if (info.children >= info.end || !ReadBlock(data, info.children, info.end, table) ||
            !ReadTable(data, table, read))
            return false;
        strings = std::move(read);
        return true;
    }
    return false;
}
