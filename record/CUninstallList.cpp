#include "record/CUninstallList.h"

// The list's text, with no file and no platform: the uninstaller (which runs elevated) parses
// what it finds beside itself here, so this part is built for the host and fuzzed too.
// Reading and writing the file, comparing paths as Windows does, and the list of a run are in
// CUninstallListFile.cpp.

namespace {

const char kFirstLine[] = "Quendo uninstall list 1";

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

// "End " and the count in plain decimal. By hand: the C library's formatter would bring its
// floating-point half into the installer (about 25 KB on i686).
std::string ClosingLine(unsigned count) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + count % 10));
        count /= 10;
    } while (count != 0);
    return "End " + digits;
}

} // namespace

void CUninstallList::SetRegistryEntry(const std::string& root, const std::string& name,
                                      bool madeUninstallKey) {
    registryRoot_ = root;
    registryName_ = name;
    madeUninstallKey_ = madeUninstallKey;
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
    return text + ClosingLine(count) + "\r\n";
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
    // The closing line, as Text writes it.
    if (!valid || lines.back() != ClosingLine(static_cast<unsigned>(lines.size() - 2))) {
        entries_.clear();
        registryRoot_.clear();
        registryName_.clear();
        madeUninstallKey_ = false;
        return false;
    }
    return true;
}
