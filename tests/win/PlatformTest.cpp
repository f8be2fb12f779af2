// The platform the Windows tests run on: Wine with the Japanese ANSI code page by default, so
// that the multibyte code paths are exercised with real Shift-JIS; or, when QUENDO_WINE_LOCALE
// names another locale, a second run under that locale's code page, where only the explicit
// conversion to UTF-16 keeps the Japanese.
#include "fileops/TextHelpers.h"
#include "fileops/WideText.h"
#include "support/TempFolder.h"
#include "winlib/UniqueHandle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The locale the run was asked for, or "" for the default (Japanese) one.
std::wstring RequestedLocale() {
    wchar_t value[128] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"QUENDO_WINE_LOCALE", value, 128);
    return length > 0 && length < 128 ? std::wstring(value, length) : std::wstring();
}

TEST(Platform, AnsiCodePageIsTheRequestedLocales) {
    // Code page 932 by default; under another locale any other, or the second run would not
    // test what it is for. Code page 932's lead bytes hold whatever the system's code page.
    const std::wstring locale = RequestedLocale();
    if (locale.empty() || locale == L"ja_JP.UTF-8")
        EXPECT_EQ(::GetACP(), 932u);
    else
        EXPECT_NE(::GetACP(), 932u);
    EXPECT_TRUE(IsLeadByte(0x83));
    EXPECT_FALSE(IsLeadByte('A'));
}

TEST(Platform, JapaneseFileNamesWork) {
    // Needs the host's locale to map the name to the Linux side (ja_JP.UTF-8 or C.UTF-8).
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::wstring path = WideFromShiftJis(folder / "新規ソフト表.txt");
    {
        UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
    }
    EXPECT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAW found = {};
    UniqueFind find(::FindFirstFileW(path.c_str(), &found));
    ASSERT_TRUE(find);
    EXPECT_STREQ(found.cFileName, L"\u65B0\u898F\u30BD\u30D5\u30C8\u8868.txt");
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

} // namespace
