#include "engine/CVersionResource.h"

#include "payload/ByteOrder.h"
#include "text/WideText.h"

#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>

namespace {

// One block of a version resource: WORD length, WORD value length, WORD type, a UTF-16 key with
// its terminator, padding to 4 bytes, the value, padding to 4 bytes, then the child blocks up to
// the block's length.
struct Block {
    std::wstring key;
    const unsigned char* value = nullptr;
    std::size_t valueBytes = 0;
    const unsigned char* children = nullptr;
    const unsigned char* end = nullptr;
};

std::size_t Align4(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

WORD ReadWord(const unsigned char* at) {
    return ReadLittleEndian16(at);
}

// Reads the block at data (size bytes available); false when it does not fit.
bool ReadBlock(const unsigned char* data, std::size_t size, Block& block) {
    if (size < 6)
        return false;
    const std::size_t length = ReadWord(data);
    const std::size_t valueLength = ReadWord(data + 2);
    const bool text = ReadWord(data + 4) == 1;
    if (length < 6 || length > size)
        return false;
    std::size_t at = 6;
    block.key.clear();
    for (;;) {
        if (at + 2 > length)
            return false;
        const wchar_t c = static_cast<wchar_t>(ReadWord(data + at));
        at += 2;
        if (c == 0)
            break;
        block.key += c;
    }
    at = Align4(at);
    // A text value's length counts UTF-16 units, a binary one's bytes.
    const std::size_t valueBytes = text ? valueLength * 2 : valueLength;
    if (at + valueBytes > length && valueBytes > 0)
        return false;
    block.value = data + at;
    block.valueBytes = valueBytes;
    block.children = data + std::min(Align4(at + valueBytes), length);
    block.end = data + length;
    return true;
}

// The value in Shift-JIS, like every text of the installer. A character without a Shift-JIS form
// leaves the value empty: the entry then falls back as for a missing value.
std::string ToShiftJis(const unsigned char* data, std::size_t bytes) {
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const wchar_t c = static_cast<wchar_t>(ReadWord(data + i));
        if (c == 0)
            break;
        wide += c;
    }
    std::string text;
    ShiftJisFromWide(wide, text);
    return text;
}

} // namespace

bool CVersionResource::Read(const std::string& path) {
    items_.clear();
    UniqueModule module(
        ::LoadLibraryExW(WideFromShiftJis(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module)
        return false;
    HRSRC found = ::FindResourceW(module.Get(), MAKEINTRESOURCEW(VS_VERSION_INFO),
                                  MAKEINTRESOURCEW(16)); // RT_VERSION
    if (found == nullptr)
        return false;
    HGLOBAL loaded = ::LoadResource(module.Get(), found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr)
        return false;
    return Parse(static_cast<const unsigned char*>(data), ::SizeofResource(module.Get(), found));
}

bool CVersionResource::Parse(const unsigned char* data, std::size_t size) {
    items_.clear();
    Block root;
    if (!ReadBlock(data, size, root) || root.key != L"VS_VERSION_INFO")
        return false;
    for (const unsigned char* at = root.children; at < root.end;) {
        Block info;
        if (!ReadBlock(at, root.end - at, info))
            return false;
        at = info.end + (Align4(info.end - data) - (info.end - data));
        if (info.key != L"StringFileInfo")
            continue;
        // The first string table (one language and code page) is the one read.
        Block table;
        if (info.children >= info.end || !ReadBlock(info.children, info.end - info.children, table))
            return false;
        for (const unsigned char* entry = table.children; entry < table.end;) {
            Block text;
            if (!ReadBlock(entry, table.end - entry, text))
                return false;
            // Every key of a version table is plain ASCII.
            std::string key;
            for (wchar_t c : text.key)
                key += static_cast<char>(c);
            items_.push_back({key, ToShiftJis(text.value, text.valueBytes)});
            entry = text.end + (Align4(text.end - data) - (text.end - data));
        }
        return true;
    }
    return false;
}

std::string CVersionResource::Get(const std::string& key) const {
    for (const Item& item : items_) {
        if (item.key == key)
            return item.value;
    }
    return std::string();
}
