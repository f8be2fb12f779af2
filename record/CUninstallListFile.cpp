#include "record/CUninstallList.h"

#include "fileops/CRunJournal.h"
#include "fileops/PlatformPaths.h"

#include <windows.h>

// The list's file, its paths compared as Windows compares them, and the list of a run; the text
// is in CUninstallList.cpp.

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

CUninstallList CUninstallList::FromRun(const std::vector<std::string>& items,
                                       const CRunJournal& journal, const std::string& listPath,
                                       const CUninstallList& earlier) {
    // A path inside what the record names, or a folder made on the way to the installation
    // folder (C:\A for C:\A\Q); the uninstaller accepts nothing else either.
    const auto inPlace = [&items](Kind kind, const std::string& path) {
        if (items.empty())
            return false;
        if (kind == kFolder && IsSameOrBelow(items.front(), path))
            return true;
        for (const std::string& item : items) {
            if (IsSameOrBelow(path, item))
                return true;
        }
        return false;
    };
    CUninstallList list;
    for (const Entry& entry : earlier.Entries()) {
        if (inPlace(entry.kind, entry.path) && !IsGone(entry.path))
            list.Add(entry.kind, entry.path);
    }
    // Removed backwards, the shortcuts go before the group, the group before the application's
    // files, and every folder after what is in it.
    for (const std::string& item : items) {
        // The destination's place also takes the folders made above it, which the journal has
        // in the order of their making, before the destination itself.
        const bool destination = &item == &items.front();
        for (const std::string& folder : journal.CreatedFolders()) {
            if (IsSameOrBelow(folder, item) || (destination && IsSameOrBelow(item, folder)))
                list.AddFolder(folder);
        }
        for (const std::string& file : journal.WrittenFiles()) {
            if (IsSameOrBelow(file, item))
                list.AddFile(file);
        }
        // The files the run replaced wait under their aside names until the run has succeeded;
        // one that cannot be deleted then (a program still running) goes at the next start of
        // Windows, or with the installation.
        for (const CRunJournal::ReplacedFile& replaced : journal.ReplacedFiles()) {
            if (IsSameOrBelow(replaced.aside, item))
                list.AddFile(replaced.aside);
        }
        if (destination)
            list.AddFile(listPath);
    }
    return list;
}

bool CUninstallList::Write(const std::string& path) const {
    return WriteWholeFile(path, Text());
}

bool CUninstallList::Read(const std::string& path) {
    entries_.clear();
    registryRoot_.clear();
    registryName_.clear();
    madeUninstallKey_ = false;
    std::string text;
    return ReadWholeFile(path, kMaxFileSize, text) && Parse(text);
}
