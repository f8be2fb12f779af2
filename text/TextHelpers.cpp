/*
 * Walks, searches, edits and compares Shift-JIS byte strings one character at a time. CharLength
 * decides how far each step goes, and the searches walk from offset 0 even when asked to begin
 * later, since the role of a byte is known only from the characters before it. The path functions
 * rest on the same walk: AddBackslash and RemoveBackslash ask EndsInBackslash, and JoinPath goes
 * through AddBackslash. Nothing is kept between calls.
 */
#include "TextHelpers.h"

#include <cstring>

bool IsLeadByte(unsigned char c) {
    // The gap from 0xA0 to 0xDF is left out because those values are single bytes in code page
    // 932, half-width katakana from 0xA1 on.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

namespace {

// Length in bytes of the character that starts at text[at]. A lead byte right before the end of
// the text counts as a single byte, as the run-time's multibyte functions treat it.
std::size_t CharLength(const std::string& text, std::size_t at) {
    if (IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size())
        return 2;
    return 1;
}

bool IsFullWidthUpper(unsigned char lead, unsigned char trail) {
    return lead == 0x82 && trail >= 0x60 && trail <= 0x79;
}

} // namespace

bool IsValidPath(const char* text, std::size_t limit) {
    if (text == nullptr)
        return false;
    // With a limit of 260, a text of 259 bytes passes, since its zero is the 260th byte; one of
    // 260 bytes fails.
    return std::memchr(text, '\0', limit) != nullptr;
}

std::size_t MbsFindChar(const std::string& text, char c, std::size_t from) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = CharLength(text, at);
        // In 83 5C 5C a search for a backslash steps over 83 5C as one character of length 2 and
        // matches at offset 2.
        if (at >= from && length == 1 && text[at] == c)
            return at;
        at += length;
    }
    return std::string::npos;
}

std::size_t MbsFindLastChar(const std::string& text, char c) {
    std::size_t found = std::string::npos;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at)) {
        if (CharLength(text, at) == 1 && text[at] == c)
            found = at;
    }
    return found;
}

std::size_t MbsFindText(const std::string& text, const std::string& sought, std::size_t from) {
    // An empty sought text matches at from itself, even at the very end of the text, without a
    // walk.
    if (sought.empty())
        return from <= text.size() ? from : std::string::npos;
    std::size_t at = 0;
    while (at < text.size()) {
        // compare stops at the end of text, so a remainder shorter than sought is unequal and
        // needs no length check.
        if (at >= from && text.compare(at, sought.size(), sought) == 0)
            return at;
        at += CharLength(text, at);
    }
    return std::string::npos;
}

void ReplaceAll(std::string& text, const char* search, const char* replacement) {
    if (search == nullptr || *search == '\0' || replacement == nullptr)
        return;
    const std::string sought(search);
    const std::size_t replacementLength = std::strlen(replacement);
    std::size_t from = 0;
    for (;;) {
        std::size_t at = MbsFindText(text, sought, from);
        if (at == std::string::npos)
            return;
        text.replace(at, sought.size(), replacement);
        // Without this step, replacing "a" by "aa" would not end. With it "aba" becomes "aaba",
        // the search resumes at 2, and the result is "aabaa".
        from = at + replacementLength;
    }
}

std::string MbsLower(const std::string& text) {
    std::string lower(text);
    for (std::size_t at = 0; at < lower.size();) {
        // A trail byte can have the value of a capital: 83 41 is one character, and its 41 must
        // not become 61.
        std::size_t length = CharLength(lower, at);
        if (length == 1 && lower[at] >= 'A' && lower[at] <= 'Z')
            lower[at] = static_cast<char>(lower[at] - 'A' + 'a');
        at += length;
    }
    return lower;
}

int MbsCompareNoCase(const std::string& a, const std::string& b) {
    // Fold each character to one comparable value: single bytes as 0..255, double-byte
    // characters as 0x10000 + lead * 256 + trail, full-width capitals mapped onto their
    // small forms (82 60..82 79 onto 82 81..82 9A).
    auto fold = [](const std::string& text, std::size_t at, std::size_t length) -> unsigned {
        unsigned char first = static_cast<unsigned char>(text[at]);
        if (length == 1)
            return (first >= 'A' && first <= 'Z') ? first - 'A' + 'a' : first;
        unsigned char second = static_cast<unsigned char>(text[at + 1]);
        if (IsFullWidthUpper(first, second))
            second = static_cast<unsigned char>(second + 0x21);
        // The 0x10000 puts double-byte characters after the single bytes: 82 81 folds to 0x18281,
        // above any value up to 255.
        return 0x10000u + first * 256u + second;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t li = CharLength(a, i);
        std::size_t lj = CharLength(b, j);
        unsigned ca = fold(a, i, li);
        unsigned cb = fold(b, j, lj);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        i += li;
        j += lj;
    }
    // All characters compared so far were equal, so the text with some left over is the greater
    // one.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

namespace {

// Offset of the last character of a non-empty text.
std::size_t LastCharAt(const std::string& text) {
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at))
        last = at;
    return last;
}

bool EndsInBackslash(const std::string& text) {
    if (text.empty())
        return false;
    std::size_t last = LastCharAt(text);
    // A text ending in 83 5C has its last character at the 83 with length 2, so it does not count
    // as ending in a backslash.
    return CharLength(text, last) == 1 && text[last] == '\\';
}

} // namespace

bool IsRoot(const std::string& text) {
    if (text == "\\")
        return true;
    if (text.size() == 3 && text[1] == ':' && text[2] == '\\')
        return true;
    // A UNC root: \\server or \\server\share, with at most one further backslash at the end.
    if (text.size() > 2 && text[0] == '\\' && text[1] == '\\') {
        std::size_t separators = 0;
        for (std::size_t at = 2; at < text.size(); at += CharLength(text, at)) {
            if (CharLength(text, at) == 1 && text[at] == '\\' && at + 1 < text.size())
                ++separators;
        }
        return separators <= 1;
    }
    return false;
}

void AddBackslash(std::string& text) {
    if (!text.empty() && !EndsInBackslash(text))
        text += '\\';
}

void RemoveBackslash(std::string& text) {
    if (EndsInBackslash(text) && !IsRoot(text))
        text.erase(text.size() - 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string path(folder);
    AddBackslash(path);
    return path + name;
}
