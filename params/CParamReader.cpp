#include "params/CParamReader.h"

#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"

#include <windows.h>

#include <cstdio>

namespace {

// The element keys have three digits (CParamFile writes at most 1000 elements).
constexpr unsigned long kMaxElements = 1000;
// An uninstall record is a few hundred bytes; a file far beyond that is not one.
constexpr DWORD kMaxFileSize = 1 << 20;

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return MbsCompareNoCase(a, b) == 0;
}

} // namespace

bool CParamReader::Load(const std::string& path) {
    return ReadWholeFile(path, kMaxFileSize, text_);
}

bool CParamReader::GetValue(const std::string& section, const std::string& key,
                            std::string& value) const {
    // Lines end in CR LF as the private-profile writer makes them; a lone LF is taken too. Neither
    // byte can be the trail byte of a double-byte character.
    bool inSection = false;
    std::size_t start = 0;
    while (start < text_.size()) {
        std::size_t end = text_.find('\n', start);
        if (end == std::string::npos)
            end = text_.size();
        std::string line = text_.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = Trimmed(line);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            inSection = close != std::string::npos && SameName(line.substr(1, close - 1), section);
            continue;
        }
        if (!inSection)
            continue;
        // '=' is never a trail byte either, so the first one ends the key.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || !SameName(Trimmed(line.substr(0, equals)), key))
            continue;
        value = Trimmed(line.substr(equals + 1));
        return true;
    }
    return false;
}

bool CParamReader::GetStringArray(const std::string& section, const std::string& key,
                                  std::vector<std::string>& values) const {
    values.clear();
    std::string countText;
    if (!GetValue(section, key + "Count", countText) || countText.empty() ||
        countText.size() > 4 || countText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long count = std::stoul(countText);
    if (count == 0 || count > kMaxElements)
        return false;
    std::vector<std::string> read;
    for (unsigned long i = 0; i < count; ++i) {
        char index[8];
        std::snprintf(index, sizeof index, "%03lu", i);
        std::string value;
        if (!GetValue(section, key + index, value) || value.size() < 2 || value.front() != '"' ||
            value.back() != '"')
            return false;
        read.push_back(value.substr(1, value.size() - 2));
    }
    values = std::move(read);
    return true;
}
