// Reads back the string lists that CParamFile writes: the count key, then one quoted element
// key per element ("key000", "key001", ...), as the uninstaller reads the uninstall record.
//
// The file is parsed here rather than through GetPrivateProfileStringA: that reader strips the
// quotes it finds and cannot tell a missing key from an empty value, while a damaged record must
// be told from a good one exactly (a count that is no number, an element missing, a value
// without its quotes). The lines are read by CProfileText, which lays the file out for the
// installer when it writes the record, so that the two can never read one file differently
// (line ends, blanks, section lines, a byte-order mark, which of two alike names counts).
#pragma once

#include <string>
#include <vector>

class CParamReader {
public:
    // Reads the file whole; false when it is missing or cannot be read.
    bool Load(const std::string& path);
    // For tests and callers that hold the text already.
    void SetText(const std::string& text) { text_ = text; }

    // The value of key in section (both ignoring the case of ASCII letters), as written: false
    // when the section or key is absent (see CProfileText::Get).
    bool GetValue(const std::string& section, const std::string& key, std::string& value) const;
    // The string list parameter key in section: a count of 1 to 1000 in plain decimal and as
    // many elements, each between double quotes. False, leaving values empty, otherwise.
    bool GetStringArray(const std::string& section, const std::string& key,
                        std::vector<std::string>& values) const;

private:
    std::string text_;
};
