// The running installer's own executable file, held open from start-up to the end of the
// process. Windows lets any process of the user rename a running program and put another file
// at its path; held open without write or delete sharing, the file can be neither renamed,
// replaced nor written while the wizard is open, so the payload installed is the one that was
// started. The path taken from the command line (CModulePath) may name another file, one that
// the starter chose: IsSameFile tells, and the install then reads this file instead.
#pragma once

#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <string>

class CRunningImage {
public:
    // Opens the file that GetModuleFileNameW names, for reading, sharing reads only.
    bool Open();
    bool IsOpen() const { return static_cast<bool>(file_); }

    // True when path (Shift-JIS) names the open file: the same volume serial number and file index.
    bool IsSameFile(const char* path) const;

    // The open file's path in Shift-JIS (its short form when the long one cannot be written
    // in it), or "" when it has none or the file is not open.
    const std::string& GetPath() const { return path_; }

private:
    UniqueFile file_;
    std::string path_;
};
