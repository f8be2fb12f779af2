// The platform the Windows tests run on: Wine with the Japanese ANSI code page, so that the
// multibyte code paths are exercised with real Shift-JIS.
#include "fileops/TextHelpers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(Platform, AnsiCodePageIsShiftJis) {
    EXPECT_EQ(::GetACP(), 932u);
    EXPECT_TRUE(IsLeadByte(0x83));
    EXPECT_FALSE(IsLeadByte('A'));
}

TEST(Platform, JapaneseFileNamesWork) {
    // Needs the host's ja_JP.UTF-8 locale: without it Wine cannot map the name.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "新規ソフト表.txt";
    ASSERT_TRUE(WriteWholeFile(path, "x"));
    EXPECT_TRUE(FileExists(path));
}
