// The names of the files an installer carries: the name table at the head of the archive in its
// payload. Only as much of the payload is decoded as the table needs, so reading it costs about
// the same for any payload size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CPayloadNameTable {
public:
    // Reads the table from the installer file at path. False, with no names, when the file
    // cannot be opened, carries no payload, or its payload is not an archive whose name table
    // is complete. A name ends at its first NUL, as the split takes it.
    bool Read(const char* installerPath);

    const std::vector<std::string>& GetNames() const { return names_; }
    // The length in bytes of the longest name; 0 without names.
    std::size_t GetLongestNameLength() const;

private:
    std::vector<std::string> names_;
};
