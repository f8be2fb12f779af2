#include "params/CParamReader.h"

#include "params/CProfileText.h"

#include <cstdio>

// The record's text, with no file and no platform: the uninstaller (which runs elevated) reads
// the record it finds beside itself here, so this part is built for the host and fuzzed too.
// Load, which reads the file, is in CParamReaderFile.cpp.

namespace {

// The element keys have three digits (CParamFile writes at most 1000 elements).
constexpr unsigned long kMaxElements = 1000;

} // namespace

bool CParamReader::GetValue(const std::string& section, const std::string& key,
                            std::string& value) const {
    return CProfileText(text_).Get(section, key, value);
}

bool CParamReader::GetStringArray(const std::string& section, const std::string& key,
                                  std::vector<std::string>& values) const {
    values.clear();
    const CProfileText profile(text_);
    std::string countText;
    if (!profile.Get(section, key + "Count", countText) || countText.empty() ||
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
        if (!profile.Get(section, key + index, value) || value.size() < 2 || value.front() != '"' ||
            value.back() != '"')
            return false;
        read.push_back(value.substr(1, value.size() - 2));
    }
    values = std::move(read);
    return true;
}
