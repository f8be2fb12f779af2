// Whole install runs under Wine with real payloads, real shortcuts and the real private-profile
// writer: the worker's run, every failure row, install types 2 and 3, the temporary file and the
// path-length limits.
#include "engine/CInstallEngine.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "InstallEngineTestKit.h"
#include "support/SecurityView.h"
#include "engine/EngineErrorText.h"
#include "pages/CInstalldirectoryPage.h"
#include "params/CParamFile.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine_test {
namespace {

std::string Failed(WORD code) {
    return std::string("Failed ") + EngineErrorText(code);
}

std::string Bytes(const std::vector<unsigned char>& data) {
    return std::string(data.begin(), data.end());
}

using InstallRunTest = InstallFixture;

// ---- The worker's run ----

struct WorkerCase {
    const char* name;
    bool allUsers;
    bool startupShortcut;
};

class WorkerRunTest : public InstallFixture, public ::testing::WithParamInterface<WorkerCase> {};

TEST_P(WorkerRunTest, InstallsTheArchiveTheShortcutsAndTheRecord) {
    // Run on a worker thread as the status page does it, the install puts every member into the
    // destination, writes shortcuts that open the installed programs, records the destination
    // and the group twice (and the start-up shortcut), deletes its temporary file and reports
    // each step in order before one completion message.
    const WorkerCase& c = GetParam();
    const std::string menu = c.allUsers ? SpecialFolder(CSIDL_COMMON_PROGRAMS) : programs;
    const std::string startMenu = c.allUsers ? SpecialFolder(CSIDL_COMMON_STARTUP) : startup;
    const std::string groupFolder = menu + "\\" + group;
    const std::string startupLink = UniqueName("QuendoStart");
    cleanup.AddTree(groupFolder);
    cleanup.AddFile(startMenu + "\\" + startupLink + ".lnk");

    const std::string installer = WriteInstaller();
    const int kind = c.allUsers ? 2 : 3;
    CInstallEngine engine;
    Configure(engine, installer);
    ASSERT_TRUE(engine.AddShortcut(kind, group.c_str(), "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(kind, group.c_str(), "アンインストール", "Purgo.exe"));
    if (c.startupShortcut) {
        ASSERT_TRUE(engine.AddShortcut(c.allUsers ? 4 : 5, group.c_str(), startupLink.c_str(),
                                       "Quendo.exe"));
    }

    // While the archive is split, its temporary file exists in the temporary folder.
    std::vector<std::string> temporaryDuringSplit;
    recorder.SetObserver([&](const NoteRecord& note) {
        if (note.operation == "Divide" && temporaryDuringSplit.empty())
            temporaryDuringSplit = TemporaryFiles(temporary);
    });
    ASSERT_TRUE(TemporaryFiles(temporary).empty());

    ASSERT_TRUE(InstallAsUnelevatedUser(engine)) << engine.GetErrorCode();

    for (const ArchiveEntry& entry : QuendoArchive())
        EXPECT_EQ(Content(destination + "\\" + entry.name), Bytes(entry.data)) << entry.name;
    EXPECT_STRCASEEQ(ReadLinkTarget(groupFolder + "\\Quendo.lnk").c_str(),
                     (destination + "\\Quendo.exe").c_str());
    EXPECT_STRCASEEQ(ReadLinkTarget(groupFolder + "\\アンインストール.lnk").c_str(),
                     (destination + "\\Purgo.exe").c_str());

    Lines items = {destination, groupFolder, groupFolder};
    if (c.startupShortcut) {
        items.push_back(startMenu + "\\" + startupLink + ".lnk");
        EXPECT_STRCASEEQ(ReadLinkTarget(items.back()).c_str(),
                         (destination + "\\Quendo.exe").c_str());
    }
    EXPECT_EQ(engine.GetInstalledItems(), items);
    EXPECT_EQ(RecordInDestination(), RecordOf(items));

    EXPECT_EQ(temporaryDuringSplit.size(), 1u);
    EXPECT_TRUE(TemporaryFiles(temporary).empty());

    Lines expected = {"CreateDirectory " + destination};
    for (const ArchiveEntry& entry : QuendoArchive())
        expected.push_back("Divide " + destination + "\\" + entry.name);
    expected.push_back("CreateDirectory " + groupFolder);
    expected.push_back("CreateShortCut " + groupFolder + "\\Quendo.lnk");
    expected.push_back("CreateShortCut " + groupFolder + "\\アンインストール.lnk");
    if (c.startupShortcut)
        expected.push_back("CreateShortCut " + items.back());
    expected.push_back("Done");
    EXPECT_EQ(recorder.Lines(), expected);
    for (const NoteRecord& note : recorder.Records())
        EXPECT_TRUE(note.sentFromOtherThread);
}

INSTANTIATE_TEST_SUITE_P(Choices, WorkerRunTest,
                         ::testing::Values(WorkerCase{"ProgramShortcutsOnly", false, false},
                                           WorkerCase{"WithStartup", false, true},
                                           WorkerCase{"AllUsersWithStartup", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The names of the folders in folder, as UTF-16, sorted.
std::vector<std::wstring> WideNamesIn(const std::string& folder) {
    std::vector<std::wstring> names;
    ListFolder(folder, [&](const FolderEntry& entry) {
        names.push_back(entry.wideName);
        return true;
    });
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(InstallRunTest, JapaneseNamesAreInstalledUnderTheirUnicodeNames) {
    // Members, destination, program group and shortcut with double-byte characters whose trail
    // byte is 0x5C (ソ 83 5C, 表 95 5C, 能 94 5C, 予 97 5C) are made under the UTF-16 forms of
    // their Shift-JIS names, whatever the ANSI code page: found by the W functions under exactly
    // those names and no others. The shortcut opens the member, and the record holds the
    // Shift-JIS bytes of the paths, as code page 932 wrote them.
    destination = folder / "ソフト\\表示";
    group += "能力";
    cleanup.AddTree(GroupFolder());
    const std::vector<ArchiveEntry> entries = {
        {"ソフト表.txt", {'a'}}, {"能力\\予定.txt", {'b', 'c'}}, {"Purgo.exe", {'M', 'Z'}}};
    CInstallEngine engine;
    Configure(engine, WriteInstaller(entries));
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "アンインストール", "Purgo.exe"));
    ASSERT_TRUE(engine.Install()) << engine.GetErrorCode();

    const std::wstring wideDestination = WideFromShiftJis(folder.Path()) + L"\\ソフト\\表示";
    EXPECT_EQ(WideNamesIn(destination),
              (std::vector<std::wstring>{L"Purgo.exe", L"UinstInf.ini", L"UinstLst.txt",
                                         L"ソフト表.txt", L"能力"}));
    EXPECT_EQ(WideNamesIn(destination + "\\能力"), std::vector<std::wstring>{L"予定.txt"});
    EXPECT_EQ(Content(destination + "\\能力\\予定.txt"), "bc");

    const std::wstring wideGroup = WideFromShiftJis(GroupFolder());
    EXPECT_NE(::GetFileAttributesW((wideGroup + L"\\アンインストール.lnk").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideFromShiftJis(ReadLinkTarget(GroupFolder() + "\\アンインストール.lnk")),
              wideDestination + L"\\Purgo.exe");
    EXPECT_EQ(RecordInDestination(), RecordOf({destination, GroupFolder()}));
}

TEST_F(InstallRunTest, ARunWithoutShortcutsRecordsTheDestinationOnly) {
    // No shortcuts: the record holds one item, and the group is never made.
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    ASSERT_TRUE(engine.Install());
    EXPECT_EQ(RecordInDestination(), RecordOf({destination}));
    EXPECT_FALSE(FolderExists(GroupFolder()));
    EXPECT_EQ(recorder.Lines().back(), "Done");
}

// ---- Failures before and during the extraction ----

TEST_F(InstallRunTest, TheChecksComeInTheirOrderAndMakeNothing) {
    // Group, type, source and destination are checked in this order, each failing with its own
    // code and one failure message; nothing is made on the disk, not even a temporary file.
    CInstallEngine engine;
    ASSERT_TRUE(engine.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY));
    const std::string installer = WriteInstaller();
    const std::function<void()> steps[] = {
        [&] { ASSERT_TRUE(engine.SetProgramGroup(group.c_str())); },
        [&] { ASSERT_TRUE(engine.SetInstallType(4)); },
        [&] { ASSERT_TRUE(engine.SetSourcePath(installer.c_str())); },
        [&] { ASSERT_TRUE(engine.SetDestinationPath(destination.c_str())); },
    };
    for (WORD code : {3, 4, 5, 6}) {
        recorder.Clear();
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), code);
        EXPECT_EQ(recorder.Lines(), Lines({Failed(code)}));
        steps[code - 3]();
    }
    EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
}

TEST_F(InstallRunTest, ADamagedPayloadFailsTheDecoding) {
    // A container whose header is valid but whose stream breaks its rules ends with 8: the
    // temporary file is gone and the destination is never made.
    const std::string containers[] = {
        std::string("MCF\0\x02\x00\x00\x00", 8) + "\x01\x41\x42\x00",            // block size 0
        std::string("MCF\0\x02\x00\x04\x00", 8) + "\x11" + std::string(10, 'x'), // 17 pairs
        std::string("MCF\0\x02\x00", 6),                                         // header cut off
    };
    for (const std::string& container : containers) {
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, WriteFile("setup.exe", ImageLike(0x8000) + Separator() + container));
        AddProgramShortcuts(engine);
        EXPECT_FALSE(InstallAsUnelevatedUser(engine));
        EXPECT_EQ(engine.GetErrorCode(), 8u);
        EXPECT_EQ(recorder.Lines(), Lines({Failed(8)}));
        EXPECT_TRUE(TemporaryFiles(temporary).empty());
        EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
    }
}

TEST_F(InstallRunTest, APayloadWithoutItsSeparatorFailsTheSplit) {
    // Without the separator the decoder leaves an empty archive, which the split refuses: 9,
    // with the temporary file gone and nothing left (the destination, made with its DACL before
    // the split, is removed again).
    CInstallEngine engine;
    Configure(engine, WriteFile("setup.exe", ImageLike(0x8000)));
    EXPECT_FALSE(InstallAsUnelevatedUser(engine));
    EXPECT_EQ(engine.GetErrorCode(), 9u);
    EXPECT_EQ(recorder.Lines(), Lines({"CreateDirectory " + destination,
                                       "DeleteDirectory " + destination, Failed(9)}));
    EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
}

TEST_F(InstallRunTest, ASplitFailingAtTheThirdMemberIsUndone) {
    // An archive cut off inside its third member's data ends with 9. The run is undone like any
    // other failure: the members written, the third partly, go with the destination the run
    // made, and no shortcut is made.
    const std::vector<ArchiveEntry> entries = {{"bin\\one.dll", std::vector<unsigned char>(300, 1)},
                                               {"two.txt", std::vector<unsigned char>(70, 2)},
                                               {"three.txt", std::vector<unsigned char>(900, 3)},
                                               {"four.txt", std::vector<unsigned char>(5, 4)}};
    const std::string archive = ArchiveBytes(entries);
    const std::size_t cut = archive.size() - (5 + 4) - 400; // 500 bytes of the third member
    CInstallEngine engine;
    Configure(engine, WriteFile("setup.exe", InstallerBytes(archive.substr(0, cut))));
    AddProgramShortcuts(engine);
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 9u);

    const std::string d = destination + "\\";
    Lines removals = Removals();
    ASSERT_FALSE(removals.empty());
    EXPECT_EQ(removals.back(), "DeleteDirectory " + destination);
    std::sort(removals.begin(), removals.end());
    EXPECT_EQ(removals, Lines({"DeleteDirectory " + destination, "DeleteDirectory " + d + "bin",
                               "DeleteFile " + d + "bin\\one.dll", "DeleteFile " + d + "three.txt",
                               "DeleteFile " + d + "two.txt"}));
    EXPECT_FALSE(FolderExists(destination));
    EXPECT_EQ(recorder.Lines().back(), Failed(9));
    EXPECT_EQ(ClosingMessages(), 1);
    EXPECT_TRUE(TemporaryFiles(temporary).empty());
    EXPECT_FALSE(FolderExists(GroupFolder()));
}

TEST_F(InstallRunTest, NoTemporaryFolderOrNameFailsTheDecoding) {
    // A temporary folder that does not exist (no name can be made in it) or whose name does not
    // fit MAX_PATH ends the run with 8 before anything is made. Run as the unelevated user, whose
    // private temporary folder goes into TEMP (an elevated run's into %SystemRoot%\Temp).
    UnelevatedScope unelevated;
    ASSERT_TRUE(unelevated.Active());
    const std::string folders[] = {folder / "missing", "C:\\" + std::string(300, 't')};
    for (const std::string& missing : folders) {
        recorder.Clear();
        TemporaryFolderOverride override(missing);
        CInstallEngine engine;
        Configure(engine, WriteInstaller());
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), 8u);
        EXPECT_EQ(recorder.Lines(), Lines({Failed(8)}));
        EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
    }
}

TEST_F(InstallRunTest, ADestinationOnACdRomIsRefused) {
    // A destination on a CD-ROM drive (R: in the test prefix) is refused by the file operator:
    // 1 for the split and for a folder copy, 10 for a file copy, whose refusal comes from the
    // copy itself. Nothing is made and the temporary file is gone.
    ASSERT_EQ(::GetDriveTypeA("R:\\"), static_cast<UINT>(DRIVE_CDROM));
    const std::string archive = WriteFile("payload.mca", ArchiveBytes(QuendoArchive()));
    ASSERT_TRUE(CreateFolderAt(folder / "tree"));
    const struct {
        std::string source;
        int type;
        WORD code;
    } cases[] = {
        {WriteInstaller(), 4, 1}, {archive, 3, 1}, {folder / "tree", 2, 1}, {archive, 2, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, c.source, c.type);
        ASSERT_TRUE(engine.SetDestinationPath("R:\\Quendo"));
        EXPECT_FALSE(InstallAsUnelevatedUser(engine));
        EXPECT_EQ(engine.GetErrorCode(), c.code);
        EXPECT_EQ(recorder.Lines(), Lines({Failed(c.code)}));
        EXPECT_TRUE(TemporaryFiles(temporary).empty());
    }
}

// ---- Failures after the extraction ----

TEST_F(InstallRunTest, AFailureAtTheSecondShortcutRemovesWhatTheRunMade) {
    // A link name that the file system refuses ('|' fails IPersistFile::Save with
    // ERROR_INVALID_NAME under Wine) ends with 11. The destination and the group folder, both
    // made by the run, are removed with everything in them before the one failure message.
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "a|b", "Purgo.exe"));
    EXPECT_FALSE(InstallAsUnelevatedUser(engine));
    EXPECT_EQ(engine.GetErrorCode(), 11u);
    EXPECT_FALSE(FolderExists(destination));
    EXPECT_FALSE(FolderExists(GroupFolder()));
    EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
    EXPECT_EQ(engine.GetInstalledItems(), Lines({destination, GroupFolder()}));

    const Lines removals = Removals();
    ASSERT_GE(removals.size(), 9u);
    EXPECT_EQ(removals[6], "DeleteDirectory " + destination);
    EXPECT_EQ(Lines(removals.begin() + 7, removals.end()),
              Lines({"DeleteFile " + GroupFolder() + "\\Quendo.lnk",
                     "DeleteDirectory " + GroupFolder()}));
    EXPECT_EQ(recorder.Lines().back(), Failed(11));
    EXPECT_EQ(ClosingMessages(), 1);
}

TEST_F(InstallRunTest, ARecordThatCannotBeWrittenFailsWith14WhateverTheRemovalSaid) {
    // A destination so long that UinstInf.ini would not fit MAX_PATH fails the record (never
    // written elsewhere) with 14 and removes the run's items. A member held open, so that the
    // removal fails too, does not change the code.
    const std::vector<ArchiveEntry> entries = {{"q.exe", std::vector<unsigned char>(10, 'q')},
                                               {"p.exe", std::vector<unsigned char>(10, 'p')}};
    destination = folder.Path() + "\\" + std::string(250 - folder.Path().size() - 1, 'd');
    ASSERT_EQ(destination.size(), 250u);
    for (const bool holdOpen : {false, true}) {
        SCOPED_TRACE(holdOpen);
        recorder.Clear();
        UniqueFile held;
        recorder.SetObserver([&](const NoteRecord& note) {
            if (holdOpen && note.operation == "CreateShortCut")
                held.Reset(::CreateFileA((destination + "\\q.exe").c_str(), GENERIC_READ, 0,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        });
        CInstallEngine engine;
        Configure(engine, WriteInstaller(entries));
        ASSERT_TRUE(engine.AddShortcut(3, group.c_str(), "Quendo", "q.exe"));
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), 14u);
        EXPECT_EQ(recorder.Lines().back(), Failed(14));
        EXPECT_EQ(ClosingMessages(), 1);
        EXPECT_FALSE(FolderExists(GroupFolder()));
        EXPECT_FALSE(FileExists(CParamFile::MakeDefaultFileName()));
        if (holdOpen) {
            EXPECT_TRUE(held.IsValid());
            EXPECT_NE(recorder.Lines({"Error"}), Lines());
            held.Reset();
            RemoveTree(destination);
        } else {
            EXPECT_FALSE(FolderExists(destination));
            EXPECT_TRUE(recorder.Lines({"Error"}).empty());
        }
    }
}

// ---- Install types 2 and 3 ----

TEST_F(InstallRunTest, TypeThreeSplitsTheSourceArchiveItself) {
    // An archive file as the source is split as it is, without any temporary file.
    const std::string archive = WriteFile("payload.mca", ArchiveBytes(QuendoArchive()));
    CInstallEngine engine;
    Configure(engine, archive, 3);
    recorder.SetObserver(
        [&](const NoteRecord&) { EXPECT_TRUE(TemporaryFiles(temporary).empty()); });
    ASSERT_TRUE(InstallAsUnelevatedUser(engine));
    for (const ArchiveEntry& entry : QuendoArchive())
        EXPECT_EQ(Content(destination + "\\" + entry.name), Bytes(entry.data)) << entry.name;
    EXPECT_EQ(RecordInDestination(), RecordOf({destination}));
}

TEST_F(InstallRunTest, TypeTwoCopiesAFileToThePathItRecords) {
    // A file source becomes destination\name, the missing destination made first; the record
    // names exactly that file. A trailing backslash on the destination changes nothing.
    ASSERT_TRUE(CreateFolderAt(folder / "src"));
    const std::string source = WriteFile("src\\表示.bin", std::string(5000, 'b'));
    CInstallEngine engine;
    Configure(engine, source, 2);
    ASSERT_TRUE(engine.SetDestinationPath((destination + "\\").c_str()));
    ASSERT_TRUE(InstallAsUnelevatedUser(engine));
    const std::string copy = destination + "\\表示.bin";
    EXPECT_EQ(Content(copy), std::string(5000, 'b'));
    EXPECT_EQ(RecordInDestination(), RecordOf({copy}));
    EXPECT_EQ(recorder.Lines(),
              Lines({"CreateDirectory " + destination, "CopyFile " + copy, "Done"}));
}

TEST_F(InstallRunTest, TypeTwoCopiesAFolderIntoTheFolderItRecords) {
    // A folder source's files go below destination\name, which the record names; a source
    // given with a trailing backslash and a source without files give the same folder.
    const std::string source = folder / "src\\Tree";
    ASSERT_EQ(
        ::SHCreateDirectoryExW(nullptr, WideFromShiftJis(source + "\\sub").c_str(), nullptr),
        ERROR_SUCCESS);
    ASSERT_TRUE(CreateFolderAt(folder / "src\\Empty"));
    WriteFile("src\\Tree\\a.txt", "a");
    WriteFile("src\\Tree\\sub\\b.txt", "bb");

    CInstallEngine engine;
    Configure(engine, source + "\\", 2);
    ASSERT_TRUE(engine.Install());
    const std::string item = destination + "\\Tree";
    EXPECT_EQ(TreeOf(item), Lines({"a.txt", "sub\\", "sub\\b.txt"}));
    EXPECT_EQ(Content(item + "\\sub\\b.txt"), "bb");
    EXPECT_EQ(RecordInDestination(), RecordOf({item}));

    CInstallEngine empty;
    Configure(empty, folder / "src\\Empty", 2);
    ASSERT_TRUE(empty.Install());
    EXPECT_TRUE(FolderExists(destination + "\\Empty"));
    EXPECT_EQ(empty.GetInstalledItems(), Lines({destination + "\\Empty"}));
}

TEST_F(InstallRunTest, TypeTwoFailuresMakeNothing) {
    // A source that does not exist is taken as a folder whose listing fails (10); a drive root
    // has no name to be copied under, and a copy whose path would exceed 259 bytes is refused
    // rather than cut off (both 1). Nothing is left in any case: the destination that the first
    // made for the copy goes again.
    WriteFile("data.bin", "d");
    // 252 bytes, so that the copy's path, with "\\data.bin", has 261.
    const std::string longDestination =
        folder.Path() + "\\" + std::string(252 - folder.Path().size() - 1, 'l');
    const struct {
        std::string source;
        std::string destination;
        WORD code;
        Lines made; // the notes before the closing one
    } cases[] = {{folder / "none", destination, 10,
                  {"CreateDirectory " + destination, "DeleteDirectory " + destination}},
                 {"C:\\", destination, 1, {}},
                 {folder / "data.bin", longDestination, 1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, c.source, 2);
        ASSERT_TRUE(engine.SetDestinationPath(c.destination.c_str()));
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), c.code);
        Lines expected = c.made;
        expected.push_back(Failed(c.code));
        EXPECT_EQ(recorder.Lines(), expected);
        EXPECT_EQ(TreeOf(folder.Path()), Lines({"data.bin", "tmp\\"}));
    }
}

// ---- Path lengths ----

TEST_F(InstallRunTest, TheLongestFolderTheDirectoryPageAcceptsInstallsCompletely) {
    // At the page's limit every member, both shortcuts and the record fit: the run succeeds and
    // leaves the whole installation, for short names (the record decides) and for a long one.
    const std::vector<ArchiveEntry> longName = {
        {"Quendo.exe", {'q'}}, {"docs\\manual\\ReleaseNotes.txt", {'r'}}, {"Purgo.exe", {'p'}}};
    for (const std::vector<ArchiveEntry>& entries : {QuendoArchive(), longName}) {
        std::size_t longest = 0;
        for (const ArchiveEntry& entry : entries)
            longest = std::max(longest, entry.name.size());
        const std::size_t limit = CInstalldirectoryPage::FolderLimitFor(longest);
        SCOPED_TRACE(limit);
        destination = folder.Path() + "\\";
        destination.append(limit - destination.size(), 'd');
        ASSERT_EQ(destination.size(), limit);
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, WriteInstaller(entries));
        AddProgramShortcuts(engine);
        ASSERT_TRUE(engine.Install()) << engine.GetErrorCode();
        for (const ArchiveEntry& entry : entries)
            EXPECT_EQ(Content(destination + "\\" + entry.name),
                      std::string(entry.data.begin(), entry.data.end()));
        EXPECT_EQ(RecordInDestination(), RecordOf({destination, GroupFolder(), GroupFolder()}));
        EXPECT_EQ(ReadLinkTarget(GroupFolder() + "\\Quendo.lnk"), destination + "\\Quendo.exe");
        RemoveTree(destination);
        RemoveTree(GroupFolder());
    }
}

TEST_F(InstallRunTest, AShortcutPathOver259BytesFailsTheStepWithoutMakingIt) {
    // A group folder or a shortcut file whose path would exceed 259 bytes fails with 11 before
    // its folder is made or its note sent; the run's earlier items are removed.
    const std::string groupFolderOf260 = std::string(259 - programs.size(), 'g');
    const std::string groupFolderOf250 = std::string(249 - programs.size(), 'h');
    const std::string startupLinkOf260 = std::string(259 - startup.size() - 4, 's');
    const struct {
        const char* name;
        int kind;
        std::string group;
        std::string link;
    } cases[] = {
        {"group folder", 3, groupFolderOf260, "Quendo"},
        {"shortcut in group", 3, groupFolderOf250, "Quendo"},
        {"start-up shortcut", 5, "x", startupLinkOf260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, WriteInstaller());
        ASSERT_TRUE(engine.AddShortcut(c.kind, c.group.c_str(), c.link.c_str(), "Quendo.exe"));
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), 11u);
        EXPECT_TRUE(recorder.Lines({"CreateShortCut"}).empty());
        EXPECT_EQ(recorder.Lines({"CreateDirectory"}), Lines({"CreateDirectory " + destination}));
        EXPECT_FALSE(FolderExists(programs + "\\" + c.group));
        EXPECT_FALSE(FolderExists(destination));
    }
}

} // namespace
} // namespace engine_test
