#include "params/CProfileText.h"

#include "text/TextHelpers.h"

namespace {

const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Blanks as the profile reader trims them; a Ctrl-Z (an old end-of-file mark) and a NUL count
// too. None of them is the trail byte of a valid double-byte character (those are 0x40 and up).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a' || c == '\0';
}

// The blanks at the end are found character by character: a lead byte takes the byte behind it
// whatever that is, as MbsFindLastChar reads it, so that a NUL behind a lead byte stays with it.
// Cut off, it would leave the lead byte to take the next byte written (the ']' closing a
// section name), and the text would read differently once written.
std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = first;
    for (std::size_t i = first; i < text.size();) {
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            i += 2;
            last = i;
        } else {
            if (!IsBlank(text[i]))
                last = i + 1;
            ++i;
        }
    }
    return text.substr(first, last - first);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring the case of ASCII letters only, as the profile functions compare names: a
// double-byte character must match byte for byte (its trail byte may be a letter's code), and a
// full-width letter is not folded.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

CProfileText::CProfileText(const std::string& bytes) {
    std::size_t start = 0;
    if (bytes.compare(0, 3, kUtf8ByteOrderMark) == 0) {
        byteOrderMark_ = kUtf8ByteOrderMark;
        start = 3;
    }
    sections_.emplace_back();
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = Trimmed(bytes.substr(start, end - start));
        start = end + 1;
        // Blank lines and blanks are dropped, so a mark behind them would stand at the start of
        // the text this class writes, and count as the file's mark when that is read again: it
        // counts as one here already.
        if (byteOrderMark_.empty() && sections_.size() == 1 && sections_[0].keys.empty() &&
            line.compare(0, 3, kUtf8ByteOrderMark) == 0) {
            byteOrderMark_ = kUtf8ByteOrderMark;
            line = Trimmed(line.substr(3));
        }
        if (line.empty())
            continue;
        if (line[0] == '[') {
            // The last real ']' closes the name; text after it is dropped. A line without one
            // is a key like any other.
            const std::size_t close = MbsFindLastChar(line, ']');
            if (close != std::string::npos) {
                Section section;
                section.name = Trimmed(line.substr(1, close - 1));
                section.headed = true;
                sections_.push_back(section);
                continue;
            }
        }
        // '=' is never a trail byte: the first one ends the key.
        Key key;
        const std::size_t equals = line.find('=');
        key.name = Trimmed(line.substr(0, equals));
        if (equals != std::string::npos) {
            key.hasValue = true;
            key.value = Trimmed(line.substr(equals + 1));
        }
        sections_.back().keys.push_back(key);
    }
}

bool CProfileText::Set(const std::string& sectionName, const std::string& keyName,
                       const std::string& value) {
    const std::string wantedSection = Trimmed(sectionName);
    const std::string wantedKey = Trimmed(keyName);
    const std::string text = Trimmed(value);
    Section* section = nullptr;
    for (Section& candidate : sections_) {
        if (SameName(candidate.name, wantedSection)) {
            section = &candidate;
            break;
        }
    }
    if (section == nullptr) {
        sections_.emplace_back();
        section = &sections_.back();
        section->name = wantedSection;
        section->headed = true;
    }
    for (Key& key : section->keys) {
        if (!SameName(key.name, wantedKey))
            continue;
        if (key.hasValue && key.value == text)
            return false;
        key.hasValue = true;
        key.value = text;
        return true;
    }
    Key key;
    key.name = wantedKey;
    key.hasValue = true;
    key.value = text;
    section->keys.push_back(key);
    return true;
}

bool CProfileText::Get(const std::string& sectionName, const std::string& keyName,
                       std::string& value) const {
    const std::string wantedSection = Trimmed(sectionName);
    const std::string wantedKey = Trimmed(keyName);
    for (const Section& section : sections_) {
        if (!section.headed || !SameName(section.name, wantedSection))
            continue;
        for (const Key& key : section.keys) {
            if (!SameName(key.name, wantedKey))
                continue;
            if (!key.hasValue)
                return false;
            value = key.value;
            return true;
        }
        return false;
    }
    return false;
}

std::string CProfileText::Bytes() const {
    std::string bytes = byteOrderMark_;
    for (const Section& section : sections_) {
        if (section.headed)
            bytes += '[' + section.name + "]\r\n";
        for (const Key& key : section.keys) {
            bytes += key.name;
            if (key.hasValue)
                bytes += '=' + key.value;
            bytes += "\r\n";
        }
    }
    return bytes;
}
