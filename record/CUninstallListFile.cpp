#include "record/CUninstallList.h"

#include "fileops/PlatformPaths.h"

#include <windows.h>

// The list's file, and its paths compared as Windows compares them; the text is in
// CUninstallList.cpp.

namespace {

// A list of the installer's own making is a few kilobytes; anything far beyond is not one.
constexpr DWORD kMaxFileSize = 1 << 20;

} // namespace

void CUninstallList::Add(Kind kind, const std::string& path) {
    if (!Contains(path))
        entries_.push_back({kind, path});
}

bool CUninstallList::Contains(const std::string& path) const {
    for (const Entry& entry : entries_) {
        if (SamePathText(entry.path, path))
            return true;
    }
    return false;
}

bool CUninstallList::Write(const std::string& path) const {
    return WriteWholeFile(path, Text());
}

bool CUninstallList::Read(const std::string& path) {
    entries_.clear();
    registryRoot_.clear();
    registryName_.clear();
    std::string text;
    return ReadWholeFile(path, kMaxFileSize, text) && Parse(text);
}
