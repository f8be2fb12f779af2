// The texts of an executable's version resource (ProductName, ProductVersion, CompanyName, ...),
// read from the file as data: the file is never run, and no DLL beyond kernel32 is needed (the
// version API lives in version.dll, which an installer started from a download folder would
// load from beside itself).
#pragma once

#include "payload/VersionStrings.h"

#include <string>
#include <vector>

class CVersionResource {
public:
    // Reads the first string table of the file's version resource; false when the file cannot
    // be loaded as data or has no well-formed version resource.
    bool Read(const std::string& path);
    // Parses the bytes of a version resource (VS_VERSIONINFO, payload/VersionStrings); false,
    // with no texts, when they are not one.
    bool Parse(const unsigned char* data, std::size_t size);

    // The text of a key in Shift-JIS, or "" when the table has no such key or the text has no
    // Shift-JIS form.
    std::string Get(const std::string& key) const;

private:
    std::vector<VersionString> strings_;
};
