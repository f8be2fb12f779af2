// The shortcut writer: a real .lnk through the shell's link object under Wine, read back through
// the same object, and the thread's COM state left as it was found.
#include "fileops/CreateShellLink.h"

#include "InstallEngineTestKit.h"

#include "fileops/PlatformPaths.h"
#include "text/WideText.h"
#include "support/TempFolder.h"
#include "winlib/ComPtr.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

namespace {

// The target stored in the shortcut file, read back through the wide link object.
using engine_test::ReadLinkTarget;

class ShellLink : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.Path().empty());
        target_ = folder_ / "Quendo.exe";
        ASSERT_TRUE(WriteWholeFile(target_, "MZ"));
    }

    TempFolder folder_;
    std::string target_;
};

TEST_F(ShellLink, WritesALinkToTheTarget) {
    // The saved shortcut opens the given target, also under a Japanese name.
    const std::string link = folder_ / "Quendo.lnk";
    ASSERT_TRUE(CreateShellLink(target_.c_str(), link.c_str()));
    EXPECT_STRCASEEQ(ReadLinkTarget(link).c_str(), target_.c_str());

    const std::string japaneseTarget = folder_ / "表示ソフト.exe";
    ASSERT_TRUE(WriteWholeFile(japaneseTarget, "MZ"));
    const std::string japaneseLink = folder_ / "表示ソフト.lnk";
    ASSERT_TRUE(CreateShellLink(japaneseTarget.c_str(), japaneseLink.c_str()));
    EXPECT_STRCASEEQ(ReadLinkTarget(japaneseLink).c_str(), japaneseTarget.c_str());
}

TEST_F(ShellLink, JapaneseNamesAreTheirUnicodeNames) {
    // The uninstaller's shortcut is made under the UTF-16 form of its Shift-JIS name, and points
    // at the UTF-16 form of its target, a folder name with 0x5C trail bytes (ソ 83 5C, 表 95 5C)
    // included: looked for through the W functions, never through the ANSI code page.
    const std::string folder = folder_ / "ソフト表";
    ASSERT_TRUE(CreateFolderAt(folder));
    const std::string target = folder + "\\Purgo.exe";
    ASSERT_TRUE(WriteWholeFile(target, "MZ"));
    const std::string link = folder_ / "アンインストール.lnk";
    ASSERT_TRUE(CreateShellLink(target.c_str(), link.c_str()));

    const std::wstring base = WideFromShiftJis(folder_.Path());
    EXPECT_NE(::GetFileAttributesW((base + L"\\アンインストール.lnk").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideFromShiftJis(ReadLinkTarget(link)), base + L"\\ソフト表\\Purgo.exe");
}

TEST_F(ShellLink, ReplacesAnExistingFile) {
    // Whatever stands at the link path, another link or any file, is replaced by the new link.
    const std::string link = folder_ / "Quendo.lnk";
    ASSERT_TRUE(WriteWholeFile(link, "not a shortcut"));
    ASSERT_TRUE(CreateShellLink(target_.c_str(), link.c_str()));
    EXPECT_STRCASEEQ(ReadLinkTarget(link).c_str(), target_.c_str());

    const std::string otherTarget = folder_ / "Uninstall.exe";
    ASSERT_TRUE(WriteWholeFile(otherTarget, "MZ"));
    ASSERT_TRUE(CreateShellLink(otherTarget.c_str(), link.c_str()));
    EXPECT_STRCASEEQ(ReadLinkTarget(link).c_str(), otherTarget.c_str());
}

TEST_F(ShellLink, MissingFolderFails) {
    // The link's folder is not created: the save fails and no file appears.
    const std::string link = folder_ / "Missing\\Quendo.lnk";
    EXPECT_FALSE(CreateShellLink(target_.c_str(), link.c_str()));
    EXPECT_FALSE(FolderExists(folder_ / "Missing"));
}

TEST_F(ShellLink, LinkPathIsLimitedTo259WideCharacters) {
    // The limit counts wide characters, not bytes: 259 fit and 260 do not, while a Japanese path
    // of more than 259 bytes but fewer characters is saved.
    const std::string base = folder_.Path() + "\\";
    ASSERT_LT(base.size() + 4, 259u);
    const std::string link259 = base + std::string(259 - base.size() - 4, 'a') + ".lnk";
    const std::string link260 = base + std::string(260 - base.size() - 4, 'b') + ".lnk";
    ASSERT_EQ(link259.size(), 259u);

    EXPECT_TRUE(CreateShellLink(target_.c_str(), link259.c_str()));
    EXPECT_TRUE(FileExists(link259));
    EXPECT_FALSE(CreateShellLink(target_.c_str(), link260.c_str()));
    EXPECT_FALSE(FileExists(link260));

    // Each "表" is two bytes but one wide character; folder and name stay within what the
    // host's file system allows for a single name in UTF-8.
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "表";
    const std::string subfolder = base + wide;
    ASSERT_TRUE(CreateFolderAt(subfolder));
    const std::string japaneseLink = subfolder + "\\" + wide + ".lnk";
    ASSERT_GT(japaneseLink.size(), 259u);
    EXPECT_TRUE(CreateShellLink(target_.c_str(), japaneseLink.c_str()));
    EXPECT_STRCASEEQ(ReadLinkTarget(japaneseLink).c_str(), target_.c_str());
}

TEST_F(ShellLink, LeavesAnExistingApartmentInitialised) {
    // On a thread that already entered a single-threaded apartment the call works, and COM is
    // still initialised afterwards: a further CoInitialize only reports S_FALSE.
    ASSERT_EQ(::CoInitialize(nullptr), S_OK);
    const std::string link = folder_ / "Quendo.lnk";
    EXPECT_TRUE(CreateShellLink(target_.c_str(), link.c_str()));
    const HRESULT again = ::CoInitialize(nullptr);
    EXPECT_EQ(again, S_FALSE);
    if (SUCCEEDED(again))
        ::CoUninitialize();
    ::CoUninitialize();
    EXPECT_STRCASEEQ(ReadLinkTarget(link).c_str(), target_.c_str());
}

TEST_F(ShellLink, LeavesAnUninitialisedThreadUninitialised) {
    // On a thread without COM the call initialises and uninitialises it again, so a later
    // CoInitialize is the first one (S_OK).
    const std::string link = folder_ / "Quendo.lnk";
    EXPECT_TRUE(CreateShellLink(target_.c_str(), link.c_str()));
    const HRESULT after = ::CoInitialize(nullptr);
    EXPECT_EQ(after, S_OK);
    if (SUCCEEDED(after))
        ::CoUninitialize();
}

TEST_F(ShellLink, MultithreadedApartmentFails) {
    // A thread in the multithreaded apartment cannot enter a single-threaded one: CoInitialize
    // fails, nothing is written, and the thread's apartment is untouched.
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    const std::string link = folder_ / "Quendo.lnk";
    EXPECT_FALSE(CreateShellLink(target_.c_str(), link.c_str()));
    EXPECT_FALSE(FileExists(link));
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    ::CoUninitialize();
    ::CoUninitialize();
}

} // namespace
