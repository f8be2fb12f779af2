// The profile text that the parameter store writes: for every case, an existing file (or none)
// and the writes made to it, the bytes that WritePrivateProfileStringA left under code page 932
// (Wine, ja_JP.UTF-8), recorded once from that writer. The store now makes those bytes itself,
// so they must come out the same under any ANSI code page.
#include "params/CProfileText.h"

#include "support/JapaneseRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One recorded case. All strings are plain C strings, so none can hold a zero byte. The Japanese
// in existing and writes has to be compiled as code page 932, because expected spells those bytes
// out one by one.
struct ProfileCase {
    // Becomes the last part of the test's name, so it must be unique in the list and use only
    // characters that GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* existing; // null: no file yet
    // One write a line: "section|key|value".
    const char* writes;
    // The whole file after the last write, line ends included; for a write that changes nothing,
    // the existing bytes as they were.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase. Without it a failure would print the raw bytes of the struct's pointers instead of
// the case's name.
void PrintTo(const ProfileCase& c, std::ostream* out) {
    *out << c.name;
}

// What the store does for one value: the file is rewritten only when the text changed.
std::string Apply(const std::string& existing, const std::string& writes) {
    // Plays the part of the file: each write reads what the one before it left.
    std::string bytes = existing;
    std::size_t start = 0;
    // Relies on every line of writes ending in \n, the last one too: start then lands exactly on
    // the size after the last line, which ends the loop. Empty writes give the existing bytes
    // back.
    while (start < writes.size()) {
        const std::size_t end = writes.find('\n', start);
        const std::string line = writes.substr(start, end - start);
        start = end + 1;
        // Only the first two bars separate, so a value may contain more of them, but a section or
        // key may not. For "S|;c|2" first is 1 and second is 4, which gives the section "S", the
        // key ";c" (two characters from position 2) and the value "2". Spaces are passed on as
        // they are, as trimming them is up to Set.
        const std::size_t first = line.find('|');
        const std::size_t second = line.find('|', first + 1);
        // Parsed afresh for each write, as if the file were read again. The new bytes are taken
        // only when Set reports a change, so UnchangedValueLeavesFileAlone keeps its blank line
        // and the spaces around its key, which a changing write drops.
        CProfileText text(bytes);
        if (text.Set(line.substr(0, first), line.substr(first + 1, second - first - 1),
                     line.substr(second + 1)))
            bytes = text.Bytes();
    }
    return bytes;
}

class ProfileTextCases : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTextCases, GiveTheBytesOfTheSystemWriter) {
    // Each case's writes give exactly the bytes recorded from the system's writer.
    const ProfileCase& c = GetParam();
    // A std::string cannot be built from a null pointer, so a missing file is passed as empty text
    // and gives the same result as an empty one.
    EXPECT_EQ(Apply(c.existing != nullptr ? c.existing : "", c.writes), c.expected);
}

// ASCII names match in either case and the existing spelling stays, but full-width and Greek
// letters must match exactly, or a new section is appended. Only the first of duplicate sections
// or keys changes. The byte 5D is both "]" and the second byte of "ゾ" (83 5D), so "[ゾ" without a
// bracket counts as unclosed and gets a new section after it. Expected strings are split after
// many hex escapes because an escape takes in every hex digit that follows: "\x83" and "C" in one
// literal would be read as a single number.
INSTANTIATE_TEST_SUITE_P(
    RecordedUnderCodePage932, ProfileTextCases,
    testing::Values(
        ProfileCase{"NewFileJapanese", nullptr,
                    "Installed|FileOrFolderCount|2\nInstalled|FileOrFolder000|\"C:\\Program "
                    "Files\\ソフト表\"\nInstalled|FileOrFolder001|\"C:\\Users\\能力\\Start "
                    "Menu\\Programs\\予定\"\n",
                    japanese_record::kBytes},
        ProfileCase{"ReplaceInPlaceKeepsOtherLines",
                    "; kept\r\n[Other]\r\nx=1\r\n[installed]\r\nA=old\r\nB=2\r\n",
                    "Installed|a|9\n", "; kept\r\n[Other]\r\nx=1\r\n[installed]\r\nA=9\r\nB=2\r\n"},
        ProfileCase{"NewKeyAppendsToSection", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n", "S|C|3\n",
                    "[S]\r\nA=1\r\nC=3\r\n[T]\r\nB=2\r\n"},
        ProfileCase{"NewSectionAtEnd", "[S]\r\nA=1\r\n", "T|B|2\n", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
        ProfileCase{"NoFinalLineEnd", "[S]\r\nA=1", "S|B|2\n", "[S]\r\nA=1\r\nB=2\r\n"},
        ProfileCase{"NoFinalLineEndNewSection", "[S]\r\nA=1", "T|B|2\n",
                    "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
        ProfileCase{"LfLines", "[S]\nA=1\nB=2\n", "S|A|3\n", "[S]\r\nA=3\r\nB=2\r\n"},
        ProfileCase{"BlankLinesAndSpaces", "\r\n[S]\r\n\r\n  A  =  1  \r\n\r\n[T]\r\nB=2\r\n\r\n",
                    "S|A|3\nS|C|4\n", "[S]\r\nA=3\r\nC=4\r\n[T]\r\nB=2\r\n"},
        ProfileCase{"SpacesInSectionLine", "  [ S ]  \r\nA=1\r\n", "S|A|2\n", "[S]\r\nA=2\r\n"},
        ProfileCase{"DuplicateSections", "[S]\r\nA=1\r\n[T]\r\n[s]\r\nA=2\r\n", "S|A|3\n",
                    "[S]\r\nA=3\r\n[T]\r\n[s]\r\nA=2\r\n"},
        ProfileCase{"DuplicateKeys", "[S]\r\nA=1\r\na=2\r\n", "S|A|3\n", "[S]\r\nA=3\r\na=2\r\n"},
        ProfileCase{"KeyWithoutValue", "[S]\r\nA\r\nB=\r\n", "S|A|1\nS|B|2\n",
                    "[S]\r\nA=1\r\nB=2\r\n"},
        ProfileCase{"CommentsInSection", "[S]\r\n;c=1\r\n#x\r\nA=1\r\n", "S|;c|2\nS|D|3\n",
                    "[S]\r\n;c=2\r\n#x\r\nA=1\r\nD=3\r\n"},
        ProfileCase{"LinesBeforeFirstSection", "x=1\r\nfree text\r\n[S]\r\n", "S|A|1\n",
                    "x=1\r\nfree text\r\n[S]\r\nA=1\r\n"},
        ProfileCase{"JapaneseExistingLines", "[インストール]\r\n表=\"ソフト\"\r\n",
                    "インストール|表|\"能力\"\nインストール|予定|\"十\"\n",
                    "[\x83"
                    "C\x83"
                    "\x93"
                    "\x83"
                    "X\x83"
                    "g\x81"
                    "[\x83"
                    "\x8B"
                    "]\r\n\x95"
                    "\\=\"\x94"
                    "\\\x97"
                    "\xCD"
                    "\"\r\n\x97"
                    "\\\x92"
                    "\xE8"
                    "=\"\x8F"
                    "\\\"\r\n"},
        ProfileCase{"EmptyFile", "", "S|A|1\n", "[S]\r\nA=1\r\n"},
        ProfileCase{"QuotesAndSpacesInValue", nullptr, "S|A| spaced \nS|B|\"q\"\n",
                    "[S]\r\nA=spaced\r\nB=\"q\"\r\n"},
        ProfileCase{"TabsAroundKey", "[S]\r\n\tA\t=\t1\r\n", "S|A|2\n", "[S]\r\nA=2\r\n"},
        ProfileCase{"SectionLineWithTrailingText", "[S] junk\r\nA=1\r\n", "S|A|2\n",
                    "[S]\r\nA=2\r\n"},
        ProfileCase{"EqualsInValue", "[S]\r\nA=x=y\r\n", "S|B|1\n", "[S]\r\nA=x=y\r\nB=1\r\n"},
        ProfileCase{"CrOnlyLines", "[S]\rA=1\rB=2\r", "S|A|3\n", "[S]\r\nA=3\r\nB=2\r\n"},
        ProfileCase{"Utf8Bom", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S|A|2\n",
                    "\xEF"
                    "\xBB"
                    "\xBF"
                    "[S]\r\nA=2\r\n"},
        ProfileCase{"UnchangedValueLeavesFileAlone", "\r\n[S]\r\n  A = 1\r\n", "S|A|1\n",
                    "\r\n[S]\r\n  A = 1\r\n"},
        ProfileCase{"SectionWithoutBracket", "[S\r\nA=1\r\n", "S|A|2\n",
                    "[S\r\nA=1\r\n[S]\r\nA=2\r\n"},
        ProfileCase{"SectionTrailByte", "[ゾ]\r\nゾ=1\r\n", "ゾ|ゾ|2\n",
                    "[\x83"
                    "]]\r\n\x83"
                    "]=2\r\n"},
        ProfileCase{"UnclosedSectionTrailByte", "[ゾ\r\nA=1\r\n", "ゾ|A|2\n",
                    "[\x83"
                    "]\r\nA=1\r\n[\x83"
                    "]]\r\nA=2\r\n"},
        ProfileCase{"EmptyKeyName", "[S]\r\n=5\r\n", "S|A|1\n", "[S]\r\n=5\r\nA=1\r\n"},
        ProfileCase{"FullWidthCase", "[Ｓｅｃ]\r\nＫ=1\r\n", "ｓＥＣ|ｋ|2\n",
                    "[\x82"
                    "r\x82"
                    "\x85"
                    "\x82"
                    "\x83"
                    "]\r\n\x82"
                    "j=1\r\n[\x82"
                    "\x93"
                    "\x82"
                    "d\x82"
                    "b]\r\n\x82"
                    "\x8B"
                    "=2\r\n"},
        ProfileCase{"GreekCase", "[Σ]\r\nα=1\r\n", "σ|Α|2\n",
                    "[\x83"
                    "\xB0"
                    "]\r\n\x83"
                    "\xBF"
                    "=1\r\n[\x83"
                    "\xD0"
                    "]\r\n\x83"
                    "\x9F"
                    "=2\r\n"},
        ProfileCase{"SpacesInGivenNames", nullptr, " S | A |1\nS|A|2\n", "[S]\r\nA=2\r\n"},
        ProfileCase{"ControlZ", "[S]\r\nA=1\r\n\x1a", "S|B|2\n", "[S]\r\nA=1\r\nB=2\r\n"}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

} // namespace
