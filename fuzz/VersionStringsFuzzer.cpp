// Feeds arbitrary version resources to the reader of their texts, which the installer applies to
// the installed program's file from the payload. Input: the resource's bytes.
//
// Beyond the sanitizers' checks: a refused resource leaves no texts, no value holds a NUL or a
// unit beyond 16 bits, and the reader reads nothing behind the root block's length: the bytes
// up to that length give the same texts alone and followed by others, and a root longer than
// the bytes is refused.
#include "fuzz/FuzzSupport.h"

#include "payload/VersionStrings.h"

#include <cstdint>

namespace {

bool SameStrings(const std::vector<VersionString>& a, const std::vector<VersionString>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<VersionString> strings;
    const bool read = ReadVersionStrings(data, size, strings);
    Require(read || strings.empty());
    for (const VersionString& string : strings) {
        for (wchar_t c : string.value)
            Require(c != 0 && static_cast<std::uint32_t>(c) <= 0xFFFF);
    }

    const std::size_t rootLength = size >= 2 ? (data[0] | data[1] << 8) : size + 1;
    if (rootLength > size) {
        Require(!read);
        return 0;
    }
    std::vector<VersionString> alone;
    Require(ReadVersionStrings(data, rootLength, alone) == read && SameStrings(strings, alone));
    std::vector<unsigned char> longer(data, data + rootLength);
    longer.insert(longer.end(), 64, 0xA5);
    std::vector<VersionString> followed;
    Require(ReadVersionStrings(longer.data(), longer.size(), followed) == read &&
            SameStrings(strings, followed));
    return 0;
}
