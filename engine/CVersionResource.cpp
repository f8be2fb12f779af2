#include "engine/CVersionResource.h"

#include "text/WideText.h"

#include <windows.h>
#include "winlib/UniqueHandle.h"

bool CVersionResource::Read(const std::string& path) {
    strings_.clear();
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
    return ReadVersionStrings(data, size, strings_);
}

std::string CVersionResource::Get(const std::string& key) const {
    // In Shift-JIS, like every text of the installer. A character without a Shift-JIS form
    // leaves the text empty: the entry then falls back as for a missing value.
    std::string text;
    for (const VersionString& string : strings_) {
        if (string.key == key) {
            ShiftJisFromWide(string.value, text);
            break;
        }
    }
    return text;
}
