#include "EntryName.h"

#include <cstddef>

namespace {

// Names that Windows opens as devices, with or without an extension: "nul.txt" is NUL.
const char* const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$",
                                    "COM1", "COM2", "COM3", "COM4", "COM5",   "COM6",
                                    "COM7", "COM8", "COM9", "LPT1", "LPT2",   "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",   "LPT9"};

const char kForbiddenCharacters[] = "<>:\"/\\|?*";

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsDeviceName(const std::string& component) {
    // Windows looks at the part before the first dot, ignoring spaces at its end ("CON .txt").
    std::string base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    base = UpperAscii(base);
    for (const char* device : kDeviceNames) {
        if (base == device)
            return true;
    }
    return false;
}

std::string DescribeByte(unsigned char c) {
    if (c < 0x20) {
        const char digits[] = "0123456789ABCDEF";
        return std::string("the control character 0x") + digits[c >> 4] + digits[c & 15];
    }
    return std::string("the character '") + static_cast<char>(c) + "'";
}

} // namespace

std::string CheckNameComponent(const std::string& component, bool first) {
    if (component.empty())
        return first ? "it is an absolute name" : "it has an empty folder name";
    if (component == "." || component == "..")
        return "it has a '" + component + "' component";
    const bool driveLetter = (component[0] >= 'A' && component[0] <= 'Z') ||
                             (component[0] >= 'a' && component[0] <= 'z');
    if (first && component.size() >= 2 && driveLetter && component[1] == ':')
        return "it names a drive";
    for (std::size_t at = 0; at < component.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(component[at]);
        if (IsLeadByte(c) && at + 1 < component.size()) {
            // The trail byte may be 0x5C or 0x7C: part of the character, not a '\' or '|'.
            ++at;
            continue;
        }
        if (IsLeadByte(c))
            return "it ends inside a double-byte character";
        if (c < 0x20)
            return "it contains " + DescribeByte(c);
        for (const char* f = kForbiddenCharacters; *f != '\0'; ++f) {
            if (c == static_cast<unsigned char>(*f))
                return "it contains " + DescribeByte(c);
        }
    }
    // Windows drops trailing dots and spaces when it creates a file, so the installed name would
    // differ from the archived one. Neither byte can be a trail byte.
    const char last = component.back();
    if (last == '.' || last == ' ')
        return std::string("a component ends in a ") + (last == '.' ? "dot" : "space");
    if (IsDeviceName(component))
        return "it is a reserved device name";
    return std::string();
}

std::string FoldNameCase(const std::string& name) {
    std::string folded = name;
    for (std::size_t at = 0; at < folded.size(); ++at) {
        unsigned char c = static_cast<unsigned char>(folded[at]);
        if (!IsLeadByte(c) || at + 1 >= folded.size()) {
            if (c >= 'A' && c <= 'Z')
                folded[at] = static_cast<char>(c - 'A' + 'a');
            continue;
        }
        unsigned char trail = static_cast<unsigned char>(folded[at + 1]);
        if (c == 0x82 && trail >= 0x60 && trail <= 0x79) {
            trail = static_cast<unsigned char>(trail + 0x21); // Ａ-Ｚ to ａ-ｚ
        } else if (c == 0x83 && trail >= 0x9F && trail <= 0xB6) {
            trail = static_cast<unsigned char>(trail + 0x20); // Greek capitals
        } else if (c == 0x84 && trail >= 0x40 && trail <= 0x60) {
            // Cyrillic small letters start at 84 70 and skip 84 7F, which is no trail byte.
            unsigned lower = 0x70u + (trail - 0x40u);
            trail = static_cast<unsigned char>(lower >= 0x7F ? lower + 1 : lower);
        }
        folded[at + 1] = static_cast<char>(trail);
        ++at;
    }
    return folded;
}
