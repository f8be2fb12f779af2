// A fresh folder under the system's temporary folder for one test; removed with everything in
// it when the test ends.
#pragma once

// WriteWholeFile, and ReadWholeFile with a size limit.
#include "fileops/PlatformPaths.h"

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing backslash.
    const std::string& Path() const { return path_; }
    // Path() + "\" + name.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Small file helpers for tests.
// The file's bytes, whatever its size below 4 GiB.
bool ReadWholeFile(const std::string& path, std::string& bytes);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Removes a folder tree, clearing read-only attributes on the way.
void RemoveTree(const std::string& path);
