// Installing over an earlier installation under Wine: a run that fails anywhere leaves the
// destination and the program group exactly as they were (every file byte for byte, with its
// attributes and times, nothing added); a run that succeeds leaves the new version and no trace
// of the old one.
#include "engine/CInstallEngine.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "InstallEngineTestKit.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine_test {
namespace {

// What a file is beyond its bytes: attributes and last-write time.
std::string StateOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(WideFromShiftJis(path).c_str(), GetFileExInfoStandard, &data))
        return "<unreadable>";
    return std::to_string(data.dwFileAttributes) + " " +
           std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" +
           std::to_string(data.ftLastWriteTime.dwLowDateTime);
}

class InstallOverEarlierTest : public InstallFixture {
protected:
    // Every file and folder below root: a file's bytes, attributes and time; a folder's name.
    std::map<std::string, std::string> Snapshot(const std::string& root) const {
        std::map<std::string, std::string> entries;
        for (const std::string& entry : TreeOf(root)) {
            const std::string path = root + "\\" + entry;
            entries[entry] =
                entry.back() == '\\' ? "<folder>" : StateOf(path) + " " + Content(path);
        }
        return entries;
    }

    // The earlier installation: every member of the archive in an older version (one of them
    // read-only and dated 2001), its record, the user's own file; in the group an older
    // uninstaller shortcut and the user's own file, and the Quendo shortcut unless a test puts
    // something else there.
    void MakeEarlierInstallation(bool withQuendoLink = true) {
        ASSERT_TRUE(CreateFolderAt(destination));
        ASSERT_TRUE(::SHCreateDirectoryExW(nullptr, WideFromShiftJis(GroupFolder()).c_str(),
                                           nullptr) == ERROR_SUCCESS);
        for (const ArchiveEntry& entry : QuendoArchive())
            WriteFile("Quendo\\" + entry.name, "older " + entry.name);
        WriteFile("Quendo\\UinstInf.ini", RecordOf({destination, GroupFolder(), GroupFolder()}));
        WriteFile("Quendo\\mine.txt", "the user's own notes");
        const std::string old = destination + "\\" + QuendoArchive()[0].name;
        {
            UniqueFile file(::CreateFileA(old.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(file);
            SYSTEMTIME time = {2001, 3, 0, 4, 5, 6, 7, 0};
            FILETIME fileTime;
            ASSERT_TRUE(::SystemTimeToFileTime(&time, &fileTime));
            ASSERT_TRUE(::SetFileTime(file.Get(), &fileTime, &fileTime, &fileTime));
        }
        ASSERT_TRUE(SetPathAttributes(old, FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(WriteWholeFile(GroupFolder() + "\\アンインストール.lnk", "older link"));
        ASSERT_TRUE(WriteWholeFile(GroupFolder() + "\\mine.txt", "the user's own entry"));
        if (withQuendoLink) {
            ASSERT_TRUE(WriteWholeFile(GroupFolder() + "\\Quendo.lnk", "older Quendo link"));
        }
    }
};

class FailingRunTest;

// How a failing run is provoked, after the earlier installation is in place; it returns the
// installer to run and may hold something (an open file) until the run is over.
struct FailingRun {
    const char* name;
    WORD code;
    std::function<std::string(FailingRunTest&, std::shared_ptr<void>& hold)> prepare;
    bool withQuendoLink;
};

class FailingRunTest : public InstallOverEarlierTest,
                       public ::testing::WithParamInterface<FailingRun> {
public:
    using InstallOverEarlierTest::destination;
    using InstallOverEarlierTest::GroupFolder;
    using InstallOverEarlierTest::WriteFile;
    using InstallOverEarlierTest::WriteInstaller;
};

std::shared_ptr<void> HoldOpen(const std::string& path) {
    // Read sharing only, as a running program holds its file: no rename, no replacement.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    return std::shared_ptr<void>(new UniqueFile(file),
                                 [](void* held) { delete static_cast<UniqueFile*>(held); });
}

TEST_P(FailingRunTest, LeavesTheEarlierInstallationAsItWas) {
    const FailingRun& run = GetParam();
    MakeEarlierInstallation(run.withQuendoLink);
    std::shared_ptr<void> hold;
    const std::string installer = run.prepare(*this, hold);
    const auto destinationBefore = Snapshot(destination);
    const auto groupBefore = Snapshot(GroupFolder());
    ASSERT_FALSE(destinationBefore.empty());

    CInstallEngine engine;
    Configure(engine, installer);
    AddProgramShortcuts(engine);
    EXPECT_FALSE(InstallAsUnelevatedUser(engine));
    EXPECT_EQ(engine.GetErrorCode(), run.code);
    hold.reset();

    EXPECT_EQ(Snapshot(destination), destinationBefore);
    EXPECT_EQ(Snapshot(GroupFolder()), groupBefore);
    EXPECT_EQ(ClosingMessages(), 1);
    EXPECT_TRUE(TemporaryFiles(temporary).empty());
}

INSTANTIATE_TEST_SUITE_P(
    At, FailingRunTest,
    ::testing::Values(
        // The shortcut step fails after the whole archive has replaced the earlier files.
        FailingRun{"AFolderNamedQuendoLnkInTheGroup", 11,
                   [](FailingRunTest& t, std::shared_ptr<void>&) {
                       const std::string lnk = t.GroupFolder() + "\\Quendo.lnk";
                       EXPECT_TRUE(CreateFolderAt(lnk));
                       EXPECT_TRUE(WriteWholeFile(lnk + "\\inside.txt", "in the way"));
                       return t.WriteInstaller();
                   },
                   false},
        // The third member is in use: the split stops after replacing two.
        FailingRun{"ALockedPayloadFile", 9,
                   [](FailingRunTest& t, std::shared_ptr<void>& hold) {
                       hold = HoldOpen(t.destination + "\\" + QuendoArchive()[2].name);
                       return t.WriteInstaller();
                   },
                   true},
        // The payload ends inside the fourth member's data.
        FailingRun{"ACutOffPayload", 9,
                   [](FailingRunTest& t, std::shared_ptr<void>&) {
                       const std::vector<ArchiveEntry> entries = QuendoArchive();
                       std::size_t tail = 0;
                       for (std::size_t i = 3; i < entries.size(); ++i)
                           tail += 4 + entries[i].data.size();
                       const std::string archive = ArchiveBytes(entries);
                       const std::size_t cut = archive.size() - tail + 4 + 10;
                       return t.WriteFile("setup.exe", InstallerBytes(archive.substr(0, cut)));
                   },
                   true},
        // The earlier record is in use: the new one cannot be written.
        FailingRun{"ARecordThatCannotBeWritten", 14,
                   [](FailingRunTest& t, std::shared_ptr<void>& hold) {
                       hold = HoldOpen(t.destination + "\\UinstInf.ini");
                       return t.WriteInstaller();
                   },
                   true}),
    [](const ::testing::TestParamInfo<FailingRun>& info) { return std::string(info.param.name); });

TEST_F(InstallOverEarlierTest, ASuccessReplacesTheEarlierFilesAndLeavesNoCopies) {
    // Every member and both shortcuts are the new ones, the record lists this run's items only,
    // the user's files stay, and the earlier files set aside are gone.
    MakeEarlierInstallation();
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    ASSERT_TRUE(engine.Install());

    Lines expected = {"UinstInf.ini", "UinstLst.txt", "mine.txt"};
    for (const ArchiveEntry& entry : QuendoArchive()) {
        expected.push_back(entry.name);
        EXPECT_EQ(Content(destination + "\\" + entry.name),
                  std::string(entry.data.begin(), entry.data.end()));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeOf(destination), expected);
    EXPECT_EQ(RecordInDestination(), RecordOf({destination, GroupFolder(), GroupFolder()}));
    EXPECT_EQ(Content(destination + "\\mine.txt"), "the user's own notes");
    EXPECT_EQ(TreeOf(GroupFolder()), Lines({"Quendo.lnk", "mine.txt", "アンインストール.lnk"}));
    EXPECT_EQ(ReadLinkTarget(GroupFolder() + "\\Quendo.lnk"), destination + "\\Quendo.exe");
    EXPECT_EQ(ReadLinkTarget(GroupFolder() + "\\アンインストール.lnk"),
              destination + "\\Purgo.exe");
}

} // namespace
} // namespace engine_test
