// The platform the Windows tests run on: Wine with the Japanese ANSI code page by default, so
// that the multibyte code paths are exercised with real Shift-JIS; or, when QUENDO_WINE_LOCALE
// names another locale, a second run under that locale's code page, where only the explicit
// conversion to UTF-16 keeps the Japanese.
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
#include "support/TempFolder.h"
#include "winlib/UniqueHandle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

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

TEST(Platform, ReadWholeFileTakesAFileUpToItsLimit) {
    // A file up to the limit comes back byte for byte, an empty one as ""; a missing file or
    // folder keeps the system's error, which a caller may take as "not there yet"; a file one
    // byte over the limit is refused. A failure never leaves earlier text behind.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string record("line\r\n\0nul\x83\x5C", 12);
    struct Case {
        const char* name;
        const char* file;
        const std::string* content; // nullptr: not made
        DWORD maxSize;
        bool ok;
        DWORD error;
    };
    const std::string empty;
    const Case cases[] = {
        {"missing file", "missing.txt", nullptr, 100, false, ERROR_FILE_NOT_FOUND},
        {"missing folder", "missing\\file.txt", nullptr, 100, false, ERROR_PATH_NOT_FOUND},
        {"empty", "empty.txt", &empty, 0, true, 0},
        {"at the limit", "full.txt", &record, 12, true, 0},
        {"over the limit", "over.txt", &record, 11, false, ERROR_FILE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.file;
        if (c.content != nullptr) {
            ASSERT_TRUE(WriteWholeFile(path, *c.content));
        }
        std::string text = "earlier";
        ::SetLastError(0);
        EXPECT_EQ(ReadWholeFile(path, c.maxSize, text), c.ok);
        if (c.ok) {
            EXPECT_EQ(text, *c.content);
        } else {
            EXPECT_EQ(::GetLastError(), c.error);
            EXPECT_TRUE(text.empty());
        }
    }
}

TEST(Platform, WriteWholeFileReplacesAllOfAnEarlierFile) {
    // The new text is all that is left, an empty text included: nothing of a longer earlier file
    // stays behind it.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "表.ini";
    ASSERT_TRUE(WriteWholeFile(path, "a much longer earlier text\r\n"));
    for (const std::string& text : {std::string("new\r\n"), std::string()}) {
        ASSERT_TRUE(WriteWholeFile(path, text));
        std::string read;
        ASSERT_TRUE(ReadWholeFile(path, 1000, read));
        EXPECT_EQ(read, text);
    }
    EXPECT_FALSE(WriteWholeFile(folder / "missing\\file.txt", "x"));
}

TEST(Platform, ListFolderVisitsEachEntryOnceWithoutTheDots) {
    // Every entry comes once with its attributes, "." and ".." never; a name without a Shift-JIS
    // form keeps its wide name and has "" for the other. A trailing backslash names the same
    // folder, a folder whose own name has no Shift-JIS form is listed through its wide name, a
    // visit that answers false stops the listing, and a missing folder is not listed at all.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::wstring base = WideFromShiftJis(folder.Path());
    ASSERT_TRUE(WriteWholeFile(folder / "表.txt", "x"));
    ASSERT_TRUE(CreateFolderAt(folder / "sub"));
    ASSERT_TRUE(WriteWholeFile(folder / "sub\\inner.txt", "y"));
    ASSERT_TRUE(UniqueFile(::CreateFileW((base + L"\\caf\u00e9.txt").c_str(), GENERIC_WRITE, 0,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    const std::wstring hangul = base + L"\\\uD55C\uAE00";
    ASSERT_TRUE(::CreateDirectoryW(hangul.c_str(), nullptr));
    ASSERT_TRUE(UniqueFile(::CreateFileW((hangul + L"\\in.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));

    const std::map<std::wstring, std::pair<std::string, bool>> expected = {
        {L"\u8868.txt", {"表.txt", false}},
        {L"sub", {"sub", true}},
        {L"caf\u00e9.txt", {"", false}},
        {L"\uD55C\uAE00", {"", true}},
    };
    for (const std::string& path : {folder.Path(), folder.Path() + "\\"}) {
        SCOPED_TRACE(path);
        std::map<std::wstring, std::pair<std::string, bool>> seen;
        int visits = 0;
        EXPECT_EQ(ListFolder(path,
                             [&](const FolderEntry& entry) {
                                 ++visits;
                                 seen[entry.wideName] = {
                                     entry.name,
                                     (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
                                 return true;
                             }),
                  ListingEnd::Complete);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(visits, 4);
    }

    std::vector<std::wstring> inHangul;
    EXPECT_EQ(ListFolder(hangul,
                         [&](const FolderEntry& entry) {
                             inHangul.push_back(entry.wideName);
                             return true;
                         }),
              ListingEnd::Complete);
    EXPECT_EQ(inHangul, std::vector<std::wstring>({L"in.txt"}));

    int visits = 0;
    EXPECT_EQ(ListFolder(folder.Path(),
                         [&](const FolderEntry&) {
                             ++visits;
                             return false;
                         }),
              ListingEnd::Stopped);
    EXPECT_EQ(visits, 1);

    EXPECT_EQ(ListFolder(folder / "missing", [&](const FolderEntry&) { return true; }),
              ListingEnd::NotListed);
}

} // namespace
