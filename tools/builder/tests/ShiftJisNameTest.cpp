// Names from the disk become Shift-JIS, or are refused when they have no exact Shift-JIS form.
#include "ShiftJisName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct NameCase {
    const char* utf8;
    bool converts;
    const char* shiftJis;
};

// Japanese names convert byte for byte; characters without a Shift-JIS form, and characters
// that would read back as another one, are refused.
TEST(ShiftJisName, ConvertsExactlyOrRefuses) {
    const NameCase cases[] = {
        {u8"ソフト.txt", true, "\x83\x5C\x83\x74\x83\x67.txt"},
        {u8"表.txt", true, "\x95\x5C.txt"},
        {u8"ヘルプ.txt", true, "\x83\x77\x83\x8B\x83\x76.txt"},
        {u8"Readme.txt", true, "Readme.txt"},
        {u8"ｱｲ.txt", true, "\xB1\xB2.txt"}, // half-width katakana
        {u8"～.txt", true, "\x81\x60.txt"}, // FULLWIDTH TILDE, the form 932 reads back
        {u8"①.txt", true, "\x87\x40.txt"},  // an NEC extension of code page 932
        {u8"😀.txt", false, ""},             // outside the BMP, no Shift-JIS form
        {u8"é.txt", false, ""},             // Windows would best-fit it to "e"
        {u8"〜.txt", false, ""},            // WAVE DASH reads back as FULLWIDTH TILDE
        {u8"中文简体.txt", false, ""},      // 简 is not in code page 932
    };
    for (const NameCase& c : cases) {
        std::string converted = "unchanged";
        const bool converts = ToShiftJisName(std::filesystem::u8path(c.utf8), converted);
        EXPECT_EQ(converts, c.converts) << c.utf8;
        if (c.converts)
            EXPECT_EQ(converted, c.shiftJis) << c.utf8;
        else
            EXPECT_EQ(converted, "unchanged") << c.utf8;
    }
}

#if !defined(_WIN32)
// On Linux a name is only bytes: one that is not UTF-8 has no known characters and is refused.
TEST(ShiftJisName, RefusesNamesThatAreNotUtf8) {
    std::string converted;
    EXPECT_FALSE(ToShiftJisName(std::filesystem::path("\xFF\xFE.txt"), converted));
}
#endif

// Messages show names as UTF-8 on every platform.
TEST(ShiftJisName, DisplayNamesAreUtf8) {
    EXPECT_EQ(ToDisplayName(std::filesystem::u8path(u8"表.txt")), std::string(u8"表.txt"));
}

} // namespace
