// Shared text helpers: path limits, replacement, and multibyte-aware searches in Shift-JIS.
#include "text/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "ソ" and "表" are 83 5C and 95 5C in Shift-JIS: their trail byte is a backslash.
const std::string kSo = "ソ";
const std::string kHyo = "表";

TEST(TextHelpers, SourceLiteralsAreShiftJis) {
    // Everything below relies on the trail byte being 0x5C.
    ASSERT_EQ(kSo, std::string("\x83\x5C"));
    ASSERT_EQ(kHyo, std::string("\x95\x5C"));
}

TEST(IsValidPath, AcceptsAtMostLimitMinusOneBytes) {
    // A 259-byte path fits a 260-byte buffer with its terminator; 260 bytes do not.
    const std::string fits(259, 'a');
    const std::string tooLong(260, 'a');
    EXPECT_TRUE(IsValidPath(fits.c_str(), 260));
    EXPECT_FALSE(IsValidPath(tooLong.c_str(), 260));
    EXPECT_TRUE(IsValidPath("", 260));
    EXPECT_FALSE(IsValidPath(nullptr, 260));
    EXPECT_FALSE(IsValidPath("", 0));
    EXPECT_TRUE(IsValidPath("", 1));
    EXPECT_FALSE(IsValidPath("a", 1));
}

struct ReplaceCase {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, Replaces) {
    const ReplaceCase& c = GetParam();
    std::string text = c.text;
    ReplaceAll(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    testing::Values(
        // Pairs are taken left to right without overlap.
        ReplaceCase{"C:\\\\Setup\\\\\\x.exe", "\\\\", "\\", "C:\\Setup\\\\x.exe"},
        // Inserted text is never matched again, even when it contains the search text.
        ReplaceCase{"aXa", "a", "aa", "aaXaa"}, ReplaceCase{"aaa", "aa", "a", "aa"},
        // An empty or absent search text, or an absent replacement, changes nothing.
        ReplaceCase{"abc", "", "x", "abc"}, ReplaceCase{"abc", nullptr, "x", "abc"},
        ReplaceCase{"abc", "b", nullptr, "abc"},
        // Replacing by an empty text removes.
        ReplaceCase{"a-b-c", "-", "", "abc"},
        // A double-byte character whose trail byte is 0x5C is not half of a "\\\\" pair.
        ReplaceCase{"C:\\ソ\\x", "\\\\", "\\", "C:\\ソ\\x"},
        ReplaceCase{"\\表\\\\x", "\\\\", "\\", "\\表\\x"}));

TEST(MbsFindChar, SkipsTrailBytes) {
    const std::string path = "C:\\" + kSo + "フト\\" + kHyo + ".txt";
    // The real backslashes are at 2 and 9; the trail bytes at 4 and 11 are not backslashes.
    EXPECT_EQ(MbsFindChar(path, '\\'), 2u);
    EXPECT_EQ(MbsFindChar(path, '\\', 3), 9u);
    EXPECT_EQ(MbsFindChar(path, '\\', 10), std::string::npos);
    EXPECT_EQ(MbsFindLastChar(path, '\\'), 9u);
    EXPECT_EQ(MbsFindLastChar(kSo + kHyo, '\\'), std::string::npos);
    EXPECT_EQ(MbsFindChar("", '\\'), std::string::npos);
}

TEST(MbsFindText, MatchesOnlyAtCharacterBoundaries) {
    // "\x5C" followed by "x" inside "ソx" is the second half of ソ, not a "\\x".
    EXPECT_EQ(MbsFindText(kSo + "x\\x", "\\x"), 3u);
    EXPECT_EQ(MbsFindText(kSo + "x", "\\x"), std::string::npos);
    EXPECT_EQ(MbsFindText("quendo.lnk", ".lnk"), 6u);
    EXPECT_EQ(MbsFindText("abc", "abcd"), std::string::npos);
}

TEST(MbsLower, ChangesOnlySingleByteLetters) {
    // Ａ (82 60) is a full-width capital and stays as it is.
    EXPECT_EQ(MbsLower("Quendo.LNK"), "quendo.lnk");
    EXPECT_EQ(MbsLower("Ａ" + kSo + "Z"), "Ａ" + kSo + "z");
}

struct CompareCase {
    const char* a;
    const char* b;
    bool equal;
};

class CompareNoCaseTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCaseTest, Compares) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(MbsCompareNoCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCaseTest,
                         testing::Values(CompareCase{"Installed", "INSTALLED", true},
                                         CompareCase{"FileOrFolder", "fileorfolder", true},
                                         CompareCase{"Ａｂ", "ａＢ", true},
                                         CompareCase{"ソフト", "ソフト", true},
                                         CompareCase{"ソフト", "ソフトa", false},
                                         CompareCase{"a", "b", false}, CompareCase{"", "", true},
                                         // [ and { differ even though their codes are 0x20 apart
                                         CompareCase{"[", "{", false}));

struct BackslashCase {
    const char* text;
    const char* added;
    const char* removed;
};

class BackslashTest : public testing::TestWithParam<BackslashCase> {};

TEST_P(BackslashTest, AddsAndRemoves) {
    const BackslashCase& c = GetParam();
    std::string added = c.text;
    AddBackslash(added);
    EXPECT_EQ(added, c.added);
    std::string removed = c.text;
    RemoveBackslash(removed);
    EXPECT_EQ(removed, c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackslashTest,
    testing::Values(BackslashCase{"C:\\Apps", "C:\\Apps\\", "C:\\Apps"},
                    BackslashCase{"C:\\Apps\\", "C:\\Apps\\", "C:\\Apps"},
                    BackslashCase{"C:\\", "C:\\", "C:\\"}, BackslashCase{"C:", "C:\\", "C:"},
                    BackslashCase{"", "", ""},
                    // A path ending in ソ ends in a character, not in a backslash.
                    BackslashCase{"C:\\ソ", "C:\\ソ\\", "C:\\ソ"},
                    BackslashCase{"C:\\ソ\\", "C:\\ソ\\", "C:\\ソ"}));

} // namespace
