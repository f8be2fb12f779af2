// The launch context: the folder and file name of the running executable, taken from the program
// part of the command line, with the current directory for a program named without a folder.
#include "app/CModulePath.h"

#include "text/WideText.h"
#include "support/FakeCurrentDirectory.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

struct CommandLineCase {
    const char* name;
    const char* commandLine;
    const char* currentDirectory; // null: the query fails
    const char* folder;           // null: the object is invalid
    const char* fileName;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class ModulePathCases : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ModulePathCases, SplitsTheProgramPart) {
    // The program part of the command line gives the expected folder and file name.
    const CommandLineCase& c = GetParam();
    g_currentDirectory = c.currentDirectory;
    CModulePath module(c.commandLine, FakeCurrentDirectory);
    if (c.folder == nullptr) {
        EXPECT_EQ(module.GetFolder(), nullptr);
        EXPECT_EQ(module.GetFileName(), nullptr);
        return;
    }
    ASSERT_NE(module.GetFolder(), nullptr);
    ASSERT_NE(module.GetFileName(), nullptr);
    EXPECT_EQ(std::string(module.GetFolder()), c.folder);
    EXPECT_EQ(std::string(module.GetFileName()), c.fileName);
}

// A long current directory, to see the size query followed by the real read.
const std::string kDeepDirectory = "C:\\" + std::string(300, 'd');

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ModulePathCases,
    testing::Values(
        CommandLineCase{"QuotedWithArguments", "\"C:\\Program Files\\Setup\\setup.exe\" /S -x",
                        "D:\\Elsewhere", "C:\\Program Files\\Setup", "setup.exe"},
        CommandLineCase{"Unquoted", "C:\\Tools\\setup.exe", "D:\\Elsewhere", "C:\\Tools",
                        "setup.exe"},
        // A file at a drive root: the folder is the drive alone.
        CommandLineCase{"DriveRoot", "C:\\setup.exe", "D:\\Elsewhere", "C:", "setup.exe"},
        // Without a backslash the folder is the current directory exactly as reported, root
        // backslash included.
        CommandLineCase{"NoFolderWithArguments", "setup.exe /S", "C:\\", "C:\\", "setup.exe"},
        CommandLineCase{"NoFolderQuoted", "\"setup.exe\"", "D:\\Work", "D:\\Work", "setup.exe"},
        CommandLineCase{"LongCurrentDirectory", "setup.exe", kDeepDirectory.c_str(),
                        kDeepDirectory.c_str(), "setup.exe"},
        // Only quotes protect a space.
        CommandLineCase{"UnquotedSpace", "C:\\My Tools\\setup.exe", "D:\\Elsewhere", "C:", "My"},
        // Only a space ends an unquoted program part, not a tab.
        CommandLineCase{"TabDoesNotEnd", "C:\\Tools\\setup.exe\t/S", "D:\\Elsewhere", "C:\\Tools",
                        "setup.exe\t/S"},
        // "ソ" and "表" end in 0x5C, which is not a backslash there.
        CommandLineCase{"TrailBytesInFolder", "C:\\ソフト\\表\\setup.exe", "D:\\Elsewhere",
                        "C:\\ソフト\\表", "setup.exe"},
        CommandLineCase{"TrailByteEndsFileName", "\"C:\\ソ\\表\" -x", "D:\\Elsewhere", "C:\\ソ",
                        "表"},
        CommandLineCase{"TrailByteWithoutFolder", "表.exe", "D:\\Work", "D:\\Work", "表.exe"},
        // A quote left in an unquoted file name ends it at the last quote.
        CommandLineCase{"QuoteInFileName", "C:\\Tools\\a\"b\"c.exe", "D:\\Elsewhere", "C:\\Tools",
                        "a\"b"},
        // No closing quote: the rest of the line is the program part.
        CommandLineCase{"UnclosedQuote", "\"C:\\Setup Files\\setup.exe -x", "D:\\Elsewhere",
                        "C:\\Setup Files", "setup.exe -x"},
        CommandLineCase{"EmptyLine", "", "D:\\Work", "D:\\Work", ""},
        // The current directory is asked only when the program part has no folder.
        CommandLineCase{"QueryFailsWithoutFolder", "setup.exe", nullptr, nullptr, nullptr},
        CommandLineCase{"QueryNotNeeded", "C:\\Tools\\setup.exe", nullptr, "C:\\Tools",
                        "setup.exe"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(ModulePath, RealCommandLineNamesTheTestProgram) {
    // Under Wine the test program's own command line gives its file name and a folder.
    CModulePath module;
    ASSERT_NE(module.GetFolder(), nullptr);
    ASSERT_NE(module.GetFileName(), nullptr);
    EXPECT_STRCASEEQ(module.GetFileName(), "win_tests.exe");
    EXPECT_STRNE(module.GetFolder(), "");
}

TEST(ModulePath, WideCommandLineNeedsAShiftJisFormOnlyInItsProgramPart) {
    // The program part of a UTF-16 command line is parsed as the Shift-JIS one; an argument that
    // Shift-JIS cannot hold does not matter, a program part that it cannot hold makes the
    // object invalid (never a path with "?" in it).
    g_currentDirectory = "D:\\Work";
    struct Case {
        const wchar_t* commandLine;
        const char* folder; // null: invalid
        const char* fileName;
    } cases[] = {
        {L"\"C:\\\u30BD\u30D5\u30C8\\setup.exe\" /name=\uD55C\uAD6D\uC5B4", "C:\\ソフト",
         "setup.exe"},
        {L"C:\\\u8868\\setup.exe caf\u00E9", "C:\\表", "setup.exe"},
        {L"\"C:\\Setup Files\\setup.exe -\u00E9", nullptr, nullptr},
        {L"\"C:\\Setup Files\\setup.exe -x", "C:\\Setup Files", "setup.exe -x"},
        {L"\u8868.exe \uD55C", "D:\\Work", "表.exe"},
        {L"C:\\\uD55C\uAD6D\uC5B4\\setup.exe", nullptr, nullptr},
        {L"\"C:\\caf\u00E9 files\\setup.exe\" /S", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CModulePath module(c.commandLine, FakeCurrentDirectory);
        if (c.folder == nullptr) {
            EXPECT_EQ(module.GetFolder(), nullptr) << module.GetFolder();
            EXPECT_EQ(module.GetFileName(), nullptr);
            continue;
        }
        ASSERT_NE(module.GetFolder(), nullptr) << c.folder;
        EXPECT_STREQ(module.GetFolder(), c.folder);
        EXPECT_STREQ(module.GetFileName(), c.fileName);
    }
}

TEST(ModulePath, CurrentDirectoryIsReadInShiftJis) {
    // A program named without a folder takes the current directory, read through
    // GetCurrentDirectoryW: a Japanese one in Shift-JIS, one that Shift-JIS cannot hold not at
    // all.
    wchar_t saved[MAX_PATH] = {};
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    TempFolder folder;
    const std::string japanese = folder / "表ソ";
    const std::wstring hangul = WideFromShiftJis(folder.Path()) + L"\\\uD55C\uAD6D\uC5B4";
    ASSERT_TRUE(::CreateDirectoryW(WideFromShiftJis(japanese).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(hangul.c_str(), nullptr));

    ASSERT_TRUE(::SetCurrentDirectoryW(WideFromShiftJis(japanese).c_str()));
    CModulePath inJapanese(L"setup.exe", CModulePath::CurrentDirectory);
    ASSERT_TRUE(::SetCurrentDirectoryW(hangul.c_str()));
    CModulePath inHangul(L"setup.exe", CModulePath::CurrentDirectory);
    ::SetCurrentDirectoryW(saved);
    ::RemoveDirectoryW(hangul.c_str());
    ::RemoveDirectoryW(WideFromShiftJis(japanese).c_str());

    ASSERT_NE(inJapanese.GetFolder(), nullptr);
    EXPECT_STRCASEEQ(inJapanese.GetFolder(), japanese.c_str());
    EXPECT_STREQ(inJapanese.GetFileName(), "setup.exe");
    EXPECT_EQ(inHangul.GetFolder(), nullptr);
}

} // namespace
