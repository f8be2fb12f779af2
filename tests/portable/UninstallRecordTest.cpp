// The uninstall record's text: what the installer sets in it (CProfileText, over whatever file
// was there) and what Purgo reads from it (CParamReader) must be the same list of items.
#include "params/CParamReader.h"
#include "params/CProfileText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Items = std::vector<std::string>;

// The items as CParamFile writes a string list: the count, then one quoted element per key.
std::string WriteItems(const std::string& before, const Items& items) {
    CProfileText text(before);
    text.Set("Installed", "FileOrFolderCount", std::to_string(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        char index[8];
        std::snprintf(index, sizeof index, "%03u", static_cast<unsigned>(i));
        text.Set("Installed", std::string("FileOrFolder") + index, '"' + items[i] + '"');
    }
    return text.Bytes();
}

bool ReadItems(const std::string& bytes, Items& items) {
    CParamReader reader;
    reader.SetText(bytes);
    return reader.GetStringArray("Installed", "FileOrFolder", items);
}

struct EarlierFile {
    const char* name;
    std::string bytes;
};

class RecordOverEarlierFile : public testing::TestWithParam<EarlierFile> {};

TEST_P(RecordOverEarlierFile, PurgoReadsWhatTheInstallerSet) {
    // Installed over an earlier record (or a file someone edited), the installer's items are
    // what Purgo finds: the two read the lines of one file the same way.
    const Items own = {"C:\\Program Files\\\x83\x5C\x83t\x83g",
                       "C:\\Users\\\x95\x5C\\Start Menu\\Programs\\Quendo"};
    const std::string written = WriteItems(GetParam().bytes, own);
    Items read;
    ASSERT_TRUE(ReadItems(written, read)) << written;
    EXPECT_EQ(read, own) << written;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordOverEarlierFile,
    testing::Values(
        EarlierFile{"NoFile", ""},
        EarlierFile{"EarlierItems",
                    "[Installed]\r\nFileOrFolderCount=3\r\nFileOrFolder000=\"C:\\Old\"\r\n"},
        // The reader took the mark for part of the first line, which then held no section.
        EarlierFile{"ByteOrderMark", "\xEF\xBB\xBF[Installed]\r\nFileOrFolderCount=1\r\n"},
        // Behind blank bytes the mark was a key, written back at the file's start as its mark.
        EarlierFile{"ByteOrderMarkBehindBlanks",
                    "\0\0\r\n\xEF\xBB\xBF[Installed]\r\nFileOrFolderCount=1\r\n"s},
        // A lone CR ends a line for the writer; the reader saw one line.
        EarlierFile{"LoneCarriageReturn", "[Installed]\r[Other\r\nFileOrFolderCount=1\r\n"},
        // "[" without "]" is a key for the writer; the reader left the section there.
        EarlierFile{"OpenBracketWithoutClose",
                    "[Installed]\r\n[not a section\r\nFileOrFolderCount=1\r\n"},
        // The writer trims Ctrl-Z, vertical tab and form feed as blanks; the reader did not.
        EarlierFile{"OtherBlanks", "\x1A[Installed]\v\r\n\fFileOrFolderCount=1\r\n"},
        // The trailing NUL of this section's name follows a lead byte: trimmed off, the lead
        // byte took the closing ']' as its trail byte when written, and the name became
        // "Installed".
        EarlierFile{"SectionNameEndsInLeadByte",
                    "[Installed]x[Install\x9C\0]\r\nFileOrFolderCount=1\r\n"s},
        // Two sections alike: the first counts, for both.
        EarlierFile{"TwoSectionsAlike",
                    "[installed]\r\nOther=1\r\n[Installed]\r\nFileOrFolderCount=1\r\n"
                    "FileOrFolder000=\"C:\\Old\"\r\n"},
        // Full-width letters are not folded: "ＩＮＳＴＡＬＬＥＤ" is another section.
        EarlierFile{"FullWidthSectionName",
                    "[\x82\x68\x82\x6D\x82\x72\x82\x73\x82\x60\x82\x6B\x82\x6B\x82\x64\x82\x63]\r\n"
                    "FileOrFolderCount=1\r\nFileOrFolder000=\"C:\\Windows\"\r\n"}),
    [](const testing::TestParamInfo<EarlierFile>& info) { return info.param.name; });

struct ReadCase {
    const char* name;
    std::string bytes;
    Items items; // empty: refused
};

class RecordReading : public testing::TestWithParam<ReadCase> {};

TEST_P(RecordReading, ReadsExactlyTheListOrNothing) {
    Items read = {"left over"};
    EXPECT_EQ(ReadItems(GetParam().bytes, read), !GetParam().items.empty());
    EXPECT_EQ(read, GetParam().items);
}

const std::string kHeader = "[Installed]\r\n";
const std::string kTwo = "FileOrFolder000=\"C:\\Q\"\r\nFileOrFolder001=\" a b \"\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordReading,
    testing::Values(
        ReadCase{"Sound", kHeader + "FileOrFolderCount=2\r\n" + kTwo, {"C:\\Q", " a b "}},
        ReadCase{"LineFeedsOnly", "[Installed]\nFileOrFolderCount=1\nFileOrFolder000=\"\"\n", {""}},
        ReadCase{"KeysInAnyCase", kHeader + "fileorfoldercount=2\r\n" + kTwo, {"C:\\Q", " a b "}},
        ReadCase{"CountZero", kHeader + "FileOrFolderCount=0\r\n" + kTwo, {}},
        ReadCase{"CountNotDecimal", kHeader + "FileOrFolderCount=0x2\r\n" + kTwo, {}},
        ReadCase{"CountSigned", kHeader + "FileOrFolderCount=+2\r\n" + kTwo, {}},
        ReadCase{"CountOver1000", kHeader + "FileOrFolderCount=1001\r\n" + kTwo, {}},
        ReadCase{"CountEmpty", kHeader + "FileOrFolderCount=\r\n" + kTwo, {}},
        ReadCase{"CountWithoutEquals", kHeader + "FileOrFolderCount\r\n" + kTwo, {}},
        ReadCase{"ElementMissing", kHeader + "FileOrFolderCount=3\r\n" + kTwo, {}},
        ReadCase{"ElementUnquoted",
                 kHeader + "FileOrFolderCount=1\r\nFileOrFolder000=C:\\Q\r\n", {}},
        ReadCase{"ElementOneQuote", kHeader + "FileOrFolderCount=1\r\nFileOrFolder000=\"\r\n", {}},
        ReadCase{"KeysBeforeAnySection", "FileOrFolderCount=2\r\n" + kTwo, {}},
        ReadCase{"OtherSection", "[Install]\r\nFileOrFolderCount=2\r\n" + kTwo, {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

} // namespace
