// The texts of a version resource (VS_VERSIONINFO) as its bytes hold them: the keys and UTF-16
// values of its first string table (ProductName, ProductVersion, CompanyName, ...). The installer
// reads them from the installed program's file (engine/CVersionResource), which comes from the
// payload. Platform-free, so that the reader can be fuzzed on the host.
//
// Every block of the resource: WORD length, WORD value length, WORD type (1: text, whose value
// length counts UTF-16 units; 0: binary, counted in bytes), a UTF-16 key with its terminator,
// padding to 4 bytes, the value, padding to 4 bytes, then the child blocks up to the block's
// length. The root "VS_VERSION_INFO" holds "StringFileInfo" (and "VarFileInfo"), which holds one
// string table per language and code page, which holds one block per text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct VersionString {
    std::string key;    // plain ASCII in every version table: the low byte of each unit
    std::wstring value; // its UTF-16 units up to the first NUL, one per wchar_t (16 bits on
                        // Windows, where the installer hands it to the platform as it is)
};

// Reads the first string table of the resource's size bytes at data into strings (in their
// order). False, with strings empty, when the bytes are no well-formed version resource or hold
// no string table; no block is read beyond the bytes, nor beyond the block that holds it.
bool ReadVersionStrings(const unsigned char* data, std::size_t size,
                        std::vector<VersionString>& strings);
