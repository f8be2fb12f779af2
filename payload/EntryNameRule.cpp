/*
 * Checks archive entry names against what Windows can create unchanged, and makes and recognises
 * the names of files set aside. A whole name is cut at its real backslashes and its components are
 * checked from left to right until one has a problem. Within a component the checks run in a fixed
 * order, so a name with several faults reports the first one tested. The functions keep no state
 * between calls.
 */
#include "payload/EntryNameRule.h"

#include "text/TextHelpers.h"

#include <cstddef>

namespace {

// Names that Windows opens as devices, with or without an extension: "nul.txt" is NUL.
const char* const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$",
                                    "COM1", "COM2", "COM3", "COM4", "COM5",   "COM6",
                                    "COM7", "COM8", "COM9", "LPT1", "LPT2",   "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",   "LPT9"};

const char kForbiddenCharacters[] = "<>:\"/\\|?*";
const char kHexDigits[] = "0123456789ABCDEF";

// Changes ASCII letters only, whatever the locale. It also changes trail bytes in the letter
// range, so the result serves for comparison with ASCII names, not as a name.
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

} // namespace

NameProblem FindNameProblem(const std::string& component, bool first,
                               unsigned char* offending) {
    if (component.empty())
        return first ? NameProblem::Absolute : NameProblem::EmptyFolder;
    if (component == "." || component == "..")
        return NameProblem::DotComponent;
    // Tested ahead of the byte loop, which would otherwise report the colon of "C:" as a
    // ForbiddenByte. In a later component, or after a non-letter as in "1:", the colon does end up
    // there.
    const bool driveLetter = (component[0] >= 'A' && component[0] <= 'Z') ||
                             (component[0] >= 'a' && component[0] <= 'z');
    if (first && component.size() >= 2 && driveLetter && component[1] == ':')
        return NameProblem::Drive;
    for (std::size_t at = 0; at < component.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(component[at]);
        if (IsLeadByte(c) && at + 1 < component.size()) {
            // The trail byte may be 0x5C or 0x7C: part of the character, not a '\' or '|'.
            ++at;
            continue;
        }
        // Only a lead byte in last place gets here, since one with a successor was skipped as a
        // pair above.
        if (IsLeadByte(c))
            return NameProblem::CutCharacter;
        bool forbidden = c < 0x20;
        for (const char* f = kForbiddenCharacters; *f != '\0'; ++f)
            forbidden |= c == static_cast<unsigned char>(*f);
        if (forbidden) {
            // Written for this problem alone; with any other result the caller's byte keeps its
            // old value.
            if (offending != nullptr)
                *offending = c;
            return NameProblem::ForbiddenByte;
        }
    }
    // Windows drops trailing dots and spaces when it creates a file, so the installed name would
    // differ from the archived one. Neither byte can be a trail byte.
    if (component.back() == '.')
        return NameProblem::TrailingDot;
    if (component.back() == ' ')
        return NameProblem::TrailingSpace;
    if (IsDeviceName(component))
        return NameProblem::DeviceName;
    if (IsSetAsideName(component))
        return NameProblem::SetAsideName;
    return NameProblem::None;
}

NameProblem FindEntryNameProblem(const std::string& name) {
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = MbsFindChar(name, '\\', start);
        const NameProblem problem = FindNameProblem(
            name.substr(start, end == std::string::npos ? std::string::npos : end - start), first);
        if (problem != NameProblem::None || end == std::string::npos)
            return problem;
        // After a final backslash start equals the name's size; substr then gives an empty
        // component, so "a\" is an EmptyFolder.
        start = end + 1;
    }
}

std::string SetAsideName(unsigned number) {
    std::string digits;
    // The body runs at least once, so 0 gives "~QS0.tmp"; 26 gives "A", then "1A", hence
    // "~QS1A.tmp".
    do {
        digits.insert(digits.begin(), kHexDigits[number & 15]);
        number >>= 4;
    } while (number != 0);
    return "~QS" + digits + ".tmp";
}

bool IsSetAsideName(const std::string& component) {
    const std::string upper = UpperAscii(component);
    // The shortest form has 3 + 1 + 4 = 8 characters, the longest 3 + 8 + 4 = 15. The size test
    // comes first because the unsigned upper.size() - 4 would wrap on shorter names.
    if (upper.size() < 8 || upper.size() > 15 || upper.compare(0, 3, "~QS") != 0 ||
        upper.compare(upper.size() - 4, 4, ".TMP") != 0)
        return false;
    for (std::size_t at = 3; at + 4 < upper.size(); ++at) {
        const char c = upper[at];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}
