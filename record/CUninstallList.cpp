#include "record/CUninstallList.h"

#include "fileops/PlatformPaths.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdlib>

namespace {

const char kFirstLine[] = "Quendo uninstall list 1";
// A list of the installer's own making is a few kilobytes; anything far beyond is not one.
constexpr DWORD kMaxFileSize = 1 << 20;

// Splits text at CR LF; false when a line ends otherwise or the text does not end in CR LF.
bool SplitLines(const std::string& text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(start, end - start);
        // A lone CR or LF, or a NUL, has no place in a path or in the list's own lines.
        if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return false;
        lines.push_back(line);
        start = end + 2;
    }
    return true;
}

} // namespace

void CUninstallList::Add(Kind kind, const std::string& path) {
    if (!Contains(path))
        entries_.push_back({kind, path});
}

void CUninstallList::SetRegistryEntry(const std::string& root, const std::string& name,
                                      bool madeUninstallKey) {
    registryRoot_ = root;
    registryName_ = name;
    madeUninstallKey_ = madeUninstallKey;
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

bool CUninstallList::Contains(const std::string& path) const {
    for (const Entry& entry : entries_) {
        if (SamePathText(entry.path, path))
            return true;
    }
    return false;
}

std::string CUninstallList::Text() const {
    std::string text = std::string(kFirstLine) + "\r\n";
    unsigned count = 0;
    for (const Entry& entry : entries_) {
        text += static_cast<char>(entry.kind);
        text += ' ' + entry.path + "\r\n";
        ++count;
    }
    if (!registryRoot_.empty()) {
        text += "R " + registryRoot_ + ' ' + registryName_ + "\r\n";
        ++count;
        if (madeUninstallKey_) {
            text += "K " + registryRoot_ + "\r\n";
            ++count;
        }
    }
    char end[32];
    ::wnsprintfA(end, sizeof end, "End %u\r\n", count);
    return text + end;
}

bool CUninstallList::Parse(const std::string& text) {
    entries_.clear();
    registryRoot_.clear();
    registryName_.clear();
    madeUninstallKey_ = false;
    std::vector<std::string> lines;
    if (!SplitLines(text, lines) || lines.size() < 2 || lines.front() != kFirstLine)
        return false;
    bool valid = true;
    for (std::size_t i = 1; valid && i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() < 3 || line[1] != ' ') {
            valid = false;
        } else if (line[0] == kFolder || line[0] == kFile) {
            entries_.push_back({static_cast<Kind>(line[0]), line.substr(2)});
        } else if (line[0] == 'R' && registryRoot_.empty()) {
            const std::size_t space = line.find(' ', 2);
            registryRoot_ = line.substr(2, space == std::string::npos ? space : space - 2);
            registryName_ = space == std::string::npos ? std::string() : line.substr(space + 1);
            valid = (registryRoot_ == "HKLM" || registryRoot_ == "HKCU") && !registryName_.empty();
        } else if (line[0] == 'K' && !registryRoot_.empty() && !madeUninstallKey_) {
            // Only behind the entry, and of its root.
            madeUninstallKey_ = true;
            valid = line.substr(2) == registryRoot_;
        } else {
            valid = false;
        }
    }
    // The closing line: "End " and the count in plain decimal, as Text writes it.
    char expected[32];
    ::wnsprintfA(expected, sizeof expected, "End %u", static_cast<unsigned>(lines.size() - 2));
    if (!valid || lines.back() != expected) {
        entries_.clear();
        registryRoot_.clear();
        registryName_.clear();
        madeUninstallKey_ = false;
        return false;
    }
    return true;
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
