/*
 * Puts the installer's verdict on a name into words and folds names so that those differing only
 * in letter case compare equal. Both functions work on code page 932 bytes, where a character
 * takes one or two bytes.
 */
#include "EntryName.h"

#include <cstddef>

namespace {

std::string DescribeByte(unsigned char c) {
    if (c < 0x20) {
        // Splits the byte into two hex digits: 0x0A gives digits[0] and digits[10], so "0x0A".
        const char digits[] = "0123456789ABCDEF";
        return std::string("the control character 0x") + digits[c >> 4] + digits[c & 15];
    }
    return std::string("the character '") + static_cast<char>(c) + "'";
}

} // namespace

std::string CheckNameComponent(const std::string& component, bool first) {
    // Used only in the ForbiddenByte message.
    unsigned char offending = 0;
    switch (FindNameProblem(component, first, &offending)) {
    case NameProblem::None:
        return std::string();
    case NameProblem::Absolute:
        return "it is an absolute name";
    case NameProblem::EmptyFolder:
        return "it has an empty folder name";
    case NameProblem::DotComponent:
        return "it has a '" + component + "' component";
    case NameProblem::Drive:
        return "it names a drive";
    case NameProblem::CutCharacter:
        return "it ends inside a double-byte character";
    case NameProblem::ForbiddenByte:
        return "it contains " + DescribeByte(offending);
    case NameProblem::TrailingDot:
        return "a component ends in a dot";
    case NameProblem::TrailingSpace:
        return "a component ends in a space";
    case NameProblem::DeviceName:
        return "it is a reserved device name";
    case NameProblem::SetAsideName:
        return "it is a name the installer keeps for the files it replaces (~QS<n>.tmp)";
    }
    // Reached only by a value that no case lists, so a problem added to the rule later still
    // refuses the name.
    return "it cannot be installed";
}

std::string FoldNameCase(const std::string& name) {
    std::string folded = name;
    for (std::size_t at = 0; at < folded.size(); ++at) {
        unsigned char c = static_cast<unsigned char>(folded[at]);
        // A lead byte at the very end has no trail byte to read, so it is kept as it is.
        if (!IsLeadByte(c) || at + 1 >= folded.size()) {
            if (c >= 'A' && c <= 'Z')
                folded[at] = static_cast<char>(c - 'A' + 'a');
            continue;
        }
        // Pairs are handled whole because a trail byte can look like an ASCII letter: in 83 41 the
        // 41 is not 'A', and folding it would make another character.
        unsigned char trail = static_cast<unsigned char>(folded[at + 1]);
        if (c == 0x82 && trail >= 0x60 && trail <= 0x79) {
            trail = static_cast<unsigned char>(trail + 0x21); // Ａ-Ｚ to ａ-ｚ
        } else if (c == 0x83 && trail >= 0x9F && trail <= 0xB6) {
            trail = static_cast<unsigned char>(trail + 0x20); // Greek capitals
        } else if (c == 0x84 && trail >= 0x40 && trail <= 0x60) {
            // Cyrillic small letters start at 84 70 and skip 84 7F, which is no trail byte.
            unsigned lower = 0x70u + (trail - 0x40u);
            // For example, 84 4E becomes 84 7E, but 84 4F would land on 7F and so becomes 84 80.
            trail = static_cast<unsigned char>(lower >= 0x7F ? lower + 1 : lower);
        }
        folded[at + 1] = static_cast<char>(trail);
        // Together with the loop's own step, this moves past both bytes of the pair.
        ++at;
    }
    return folded;
}
