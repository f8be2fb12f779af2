// Rollback of a failed install run under Wine: what the run made goes, what was there before
// stays byte for byte, and a removal that fails decides the code that is reported.
#include "engine/CInstallEngine.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "InstallEngineTestKit.h"
#include "engine/EngineErrorText.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine_test {
namespace {

std::string Failed(WORD code) {
    return std::string("Failed ") + EngineErrorText(code);
}

std::vector<unsigned char> Data(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A link name that IPersistFile::Save refuses under Wine (ERROR_INVALID_NAME), so that the
// shortcut step fails for real.
constexpr char kRefusedLinkName[] = "a|b";

bool IsRefusedLinkNote(const NoteRecord& note) {
    return note.operation == "CreateShortCut" && note.path.find('|') != std::string::npos;
}

class InstallRollbackTest : public InstallFixture {
protected:
    // Every file below folder with its content, for byte-for-byte comparisons.
    std::map<std::string, std::string> Snapshot(const std::string& root) const {
        std::map<std::string, std::string> files;
        for (const std::string& entry : TreeOf(root))
            files[entry] = entry.back() == '\\' ? "<folder>" : Content(root + "\\" + entry);
        return files;
    }
    void MakeFolder(const std::string& path) {
        ASSERT_EQ(::SHCreateDirectoryExW(nullptr, WideFromShiftJis(path).c_str(), nullptr),
                  ERROR_SUCCESS)
            << path;
    }
};

TEST_F(InstallRollbackTest, FoldersThatExistedKeepTheirEarlierContent) {
    // Installing into an existing folder holding the user's files, with an existing program
    // group, and failing at the second shortcut: the files and folders the run made go (the
    // archive's members, a folder it created, the first shortcut), while the earlier content,
    // a folder the archive also wrote into included, stays byte for byte and neither existing
    // folder is removed.
    MakeFolder(destination + "\\docs");
    WriteFile("Quendo\\mine.txt", "my own notes\r\n");
    WriteFile("Quendo\\docs\\letter.doc", std::string(3000, 'L'));
    MakeFolder(GroupFolder());
    ASSERT_TRUE(WriteWholeFile(GroupFolder() + "\\Older.txt", "older entry"));
    const auto destinationBefore = Snapshot(destination);
    const auto groupBefore = Snapshot(GroupFolder());

    const std::vector<ArchiveEntry> entries = {{"Quendo.exe", Data("exe")},
                                               {"docs\\Help.txt", Data("help")},
                                               {"bin\\lib\\Core.dll", Data("dll")},
                                               {"Purgo.exe", Data("purgo")}};
    CInstallEngine engine;
    Configure(engine, WriteInstaller(entries));
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), kRefusedLinkName, "Purgo.exe"));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 11u);

    EXPECT_EQ(Snapshot(destination), destinationBefore);
    EXPECT_EQ(Snapshot(GroupFolder()), groupBefore);
    const std::string d = destination + "\\";
    EXPECT_EQ(Removals(),
              Lines({"DeleteFile " + d + "Quendo.exe", "DeleteFile " + d + "docs\\Help.txt",
                     "DeleteFile " + d + "bin\\lib\\Core.dll", "DeleteFile " + d + "Purgo.exe",
                     "DeleteDirectory " + d + "bin\\lib", "DeleteDirectory " + d + "bin",
                     "DeleteFile " + GroupFolder() + "\\Quendo.lnk"}));
    EXPECT_EQ(recorder.Lines().back(), Failed(11));
    // The record would still have listed both folders whole, for the uninstaller.
    EXPECT_EQ(engine.GetInstalledItems(), Lines({destination, GroupFolder()}));
}

TEST_F(InstallRollbackTest, AFailedRecordInAnExistingFolderLeavesItsContent) {
    // The user's own folder named UinstInf.ini makes the record fail (14); everything that was
    // in the destination before, that folder with its file included, stays.
    MakeFolder(destination + "\\UinstInf.ini");
    WriteFile("Quendo\\UinstInf.ini\\keep.txt", "keep");
    WriteFile("Quendo\\mine.txt", "mine");
    const auto before = Snapshot(destination);
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 14u);
    EXPECT_EQ(Snapshot(destination), before);
    EXPECT_FALSE(FolderExists(GroupFolder()));
    EXPECT_TRUE(recorder.Lines({"Error"}).empty());
}

TEST_F(InstallRollbackTest, ASuccessfulRunIntoAnExistingFolderAddsToIt) {
    // Into an existing folder the run adds its members and the record and changes nothing else;
    // the record still names the folder itself for the uninstaller.
    MakeFolder(destination);
    WriteFile("Quendo\\mine.txt", "mine");
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    ASSERT_TRUE(engine.Install());
    Lines expected = {"Help.txt",       "License.txt",      "Purgo.exe",    "Quendo.exe",
                      "QuendoCore.dll", "ReleaseNotes.txt", "UinstInf.ini", "UinstLst.txt",
                      "mine.txt"};
    EXPECT_EQ(TreeOf(destination), expected);
    EXPECT_EQ(Content(destination + "\\mine.txt"), "mine");
    EXPECT_EQ(RecordInDestination(), RecordOf({destination}));
}

TEST_F(InstallRollbackTest, AGroupRecordedTwicePassesAtItsSecondRemoval) {
    // Two shortcuts record the group twice; when the third fails, the group goes at the first
    // entry and the second passes as already gone, so the step's code 11 stands.
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), kRefusedLinkName, "Quendo.exe"));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 11u);
    EXPECT_EQ(engine.GetInstalledItems(), Lines({destination, GroupFolder(), GroupFolder()}));
    EXPECT_EQ(recorder.Lines({"DeleteDirectory"}).back(), "DeleteDirectory " + GroupFolder());
    EXPECT_EQ(recorder.Lines({"Error"}), Lines());
    EXPECT_FALSE(FolderExists(GroupFolder()));
}

TEST_F(InstallRollbackTest, AStartupShortcutIsRemovedAsAFile) {
    // A start-up shortcut is recorded as its own file: the rollback deletes just that file and
    // leaves the Startup folder.
    const std::string link = startup + "\\" + UniqueName("QuendoStart") + ".lnk";
    cleanup.AddFile(link);
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    ASSERT_TRUE(engine.AddShortcut(5, group.c_str(), link.substr(startup.size() + 1).c_str(),
                                   "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(5, group.c_str(), kRefusedLinkName, "Quendo.exe"));
    bool existedAtFailure = false;
    recorder.SetObserver([&](const NoteRecord& note) {
        if (IsRefusedLinkNote(note))
            existedAtFailure = FileExists(link);
    });
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 11u);
    EXPECT_TRUE(existedAtFailure);
    EXPECT_EQ(engine.GetInstalledItems(), Lines({destination, link}));
    EXPECT_EQ(Removals().back(), "DeleteFile " + link);
    EXPECT_FALSE(FileExists(link));
    EXPECT_TRUE(FolderExists(startup));
}

TEST_F(InstallRollbackTest, ADestinationTypedWithATrailingSeparatorIsStillTheRunsFolder) {
    // Typed with a trailing "\" or "\.", the destination names the folder the run created
    // all the same: a failure removes it whole, never just its files.
    for (const std::string& tail : {std::string("\\"), std::string("\\."), std::string("\\\\")}) {
        SCOPED_TRACE(tail);
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, WriteInstaller());
        ASSERT_TRUE(engine.SetDestinationPath((destination + tail).c_str()));
        ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), kRefusedLinkName, "Quendo.exe"));
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), 11u);
        EXPECT_FALSE(FolderExists(destination));
        EXPECT_FALSE(FolderExists(GroupFolder()));
        EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
    }
}

TEST_F(InstallRollbackTest, ACopiedItemIsUndoneLikeAnyOther) {
    // Install type 2: a copied file is deleted as the file item it is; a folder copied into an
    // existing folder of the same name loses only what the copy put there.
    MakeFolder(folder / "src\\Tree\\sub");
    WriteFile("src\\Tree\\a.txt", "a");
    WriteFile("src\\Tree\\sub\\b.txt", "b");
    WriteFile("src\\Data.bin", "data");
    MakeFolder(destination + "\\Tree");
    WriteFile("Quendo\\Tree\\keep.txt", "keep");
    const auto before = Snapshot(destination);

    for (const std::string& source : {folder / "src\\Data.bin", folder / "src\\Tree"}) {
        SCOPED_TRACE(source);
        CInstallEngine engine;
        Configure(engine, source, 2);
        ASSERT_TRUE(engine.AddShortcut(5, group.c_str(), kRefusedLinkName, "Quendo.exe"));
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), 11u);
        EXPECT_EQ(Snapshot(destination), before);
        EXPECT_TRUE(recorder.Lines({"Error"}).empty());
    }
}

// ---- A removal that fails ----

struct RemovalCase {
    const char* name;
    WORD code;
};

class RemovalFailureTest : public InstallRollbackTest,
                           public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalFailureTest, ReplacesTheCodeOfTheFailedStep) {
    // The second shortcut fails (11), and at that moment something is done that makes a
    // removal fail: the code of that removal (12 for a folder, 13 for a file) is what the run
    // reports, in its one failure message. An item under a folder that is gone is removed
    // already: the step's own code stays.
    const RemovalCase& c = GetParam();
    const std::string name = c.name;
    destination = folder / "parent\\Quendo";
    const std::string startupLink = startup + "\\" + UniqueName("QuendoStart") + ".lnk";
    cleanup.AddFile(startupLink);

    UniqueFile held;
    std::function<void()> sabotage;
    if (name == "ReadOnlyFileInside")
        sabotage = [&] {
            SetPathAttributes(destination + "\\Help.txt", FILE_ATTRIBUTE_READONLY);
        };
    if (name == "OpenFileInside")
        sabotage = [&] {
            held.Reset(::CreateFileA((destination + "\\Quendo.exe").c_str(), GENERIC_READ, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
        };
    if (name == "ReadOnlyStartupShortcut")
        sabotage = [&] { SetPathAttributes(startupLink, FILE_ATTRIBUTE_READONLY); };
    // Wine reports ERROR_PATH_NOT_FOUND for the attributes of a path under a missing folder.
    if (name == "ParentFolderGone")
        sabotage = [&] { RemoveTree(folder / "parent"); };
    ASSERT_TRUE(sabotage);
    recorder.SetObserver([&](const NoteRecord& note) {
        if (IsRefusedLinkNote(note))
            sabotage();
    });

    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    ASSERT_TRUE(engine.AddShortcut(5, group.c_str(), startupLink.substr(startup.size() + 1).c_str(),
                                   "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(5, group.c_str(), kRefusedLinkName, "Purgo.exe"));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), c.code);
    EXPECT_EQ(recorder.Lines().back(), Failed(c.code));
    EXPECT_EQ(ClosingMessages(), 1);
    // The removals after the failing one still ran.
    if (name != "ReadOnlyStartupShortcut") {
        EXPECT_FALSE(FileExists(startupLink));
    }
    held.Reset();
}

INSTANTIATE_TEST_SUITE_P(Removals, RemovalFailureTest,
                         ::testing::Values(RemovalCase{"ReadOnlyFileInside", 12},
                                           RemovalCase{"OpenFileInside", 12},
                                           RemovalCase{"ReadOnlyStartupShortcut", 13},
                                           RemovalCase{"ParentFolderGone", 11}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine_test
