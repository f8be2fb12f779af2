// Where the installer's run, its rollback, the Apps & features entry and Purgo meet, under Wine:
// a failed run deletes nothing it did not make and leaves the entry as it found it; Purgo
// removes every installation the installer makes (however its folder was typed, a second one in
// another folder, one whose replaced program was still running) and leaves the disk and the
// registry as they were before.
#include "engine/CInstallEngine.h"
#include "fileops/PlatformPaths.h"
#include "record/CUninstallEntry.h"
#include "record/CUninstallList.h"
#include "text/WideText.h"
#include "uninstaller/CUninstaller.h"

#include "InstallEngineTestKit.h"

#include <gtest/gtest.h>
#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine_test {
namespace {

// A file's attributes, last-write time and bytes; a folder's name.
std::string StateOf(const std::string& path, bool folder) {
    if (folder)
        return "<folder>";
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(WideFromShiftJis(path).c_str(), GetFileExInfoStandard, &data))
        return "<unreadable>";
    std::string bytes;
    ReadWholeFile(path, bytes);
    return std::to_string(data.dwFileAttributes) + " " +
           std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" +
           std::to_string(data.ftLastWriteTime.dwLowDateTime) + " " +
           std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>()(bytes));
}

// Every value of a registry key, by name: its type and bytes; {"<none>"} for no key.
using KeyState = std::map<std::wstring, std::string>;
KeyState KeyStateOf(const std::string& root, const std::string& name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(CUninstallEntry::RootKey(root),
                        WideFromShiftJis(CUninstallEntry::KeyPath(name)).c_str(), 0, KEY_READ,
                        &raw) != ERROR_SUCCESS)
        return {{L"<none>", ""}};
    UniqueRegistryKey key(raw);
    KeyState state;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        unsigned char data[4096];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (::RegEnumValueW(key.Get(), index, valueName, &nameLength, nullptr, &type, data,
                            &size) != ERROR_SUCCESS)
            break;
        state[std::wstring(valueName, nameLength)] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), size);
    }
    return state;
}

// A registry value of type REG_SZ or REG_DWORD for a test's earlier entry.
void SetValue(const std::string& root, const std::string& name, const wchar_t* value,
              const std::wstring& text) {
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(CUninstallEntry::RootKey(root),
                                WideFromShiftJis(CUninstallEntry::KeyPath(name)).c_str(), 0,
                                nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    UniqueRegistryKey key(raw);
    ASSERT_EQ(::RegSetValueExW(key.Get(), value, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// An engine whose write of the entry stops after its first value, as a full registry would.
class HalfEntryEngine : public CInstallEngine {
protected:
    bool WriteEntry(const std::string& root, const std::string& name,
                    const CUninstallEntry::Values&) override {
        SetValue(root, name, L"DisplayName", L"half written");
        return false;
    }
};

class RunAndPurgoSeamTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        entryName = UniqueName("QuendoSeamEntry");
    }
    void TearDown() override { CUninstallEntry::Remove("HKCU", entryName); }

    // Everything below the test's folder and in the program group, but the temporary folder.
    std::map<std::string, std::string> Disk() const {
        std::map<std::string, std::string> state;
        for (const std::string& root : {folder.Path(), GroupFolder()}) {
            for (const std::string& entry : TreeOf(root)) {
                if (entry.compare(0, 4, "tmp\\") == 0)
                    continue;
                state[root + "\\" + entry] = StateOf(root + "\\" + entry, entry.back() == '\\');
            }
        }
        return state;
    }

    bool Install(CInstallEngine& engine, const std::string& installer) {
        Configure(engine, installer);
        AddProgramShortcuts(engine);
        EXPECT_TRUE(engine.SetUninstallEntry(entryName.c_str(), "Quendo.exe", "Purgo.exe"));
        return engine.Install();
    }
    void Install(const std::string& installer) {
        CInstallEngine engine;
        ASSERT_TRUE(Install(engine, installer)) << engine.GetErrorCode();
    }

    // Purgo run from the installation at typed (in the form its own path has: the full one),
    // then what its self-removal copy does after it has ended.
    int Uninstall(const std::string& typed, std::string* message = nullptr) {
        const std::string installation = FullFolderPath(typed);
        CFileOperator op;
        CUninstaller uninstaller(op, installation, installation + "\\Purgo.exe",
                                 CUninstaller::SystemPlaces());
        if (!uninstaller.Load()) {
            if (message != nullptr)
                *message = uninstaller.Message();
            return CUninstaller::kRefused;
        }
        const int result = uninstaller.Remove();
        if (message != nullptr)
            *message = uninstaller.Message();
        if (!uninstaller.SelfToRemove().empty()) {
            EXPECT_TRUE(RemoveThroughHandle(uninstaller.SelfToRemove(), false));
        }
        for (const std::string& removed : uninstaller.FoldersToRemove()) {
            if (!RemoveThroughHandle(removed, true))
                break;
        }
        return result;
    }

    std::string entryName;
};

// ---- A failed run touches nothing it did not make ----

class FailingPlaceTest;

struct FailingPlace {
    const char* name;
    WORD code;
    // Prepares the disk and returns the destination to type and the installer to run.
    std::function<void(FailingPlaceTest&, std::string& destination, std::string& installer)>
        prepare;
};

class FailingPlaceTest : public RunAndPurgoSeamTest,
                         public ::testing::WithParamInterface<FailingPlace> {
public:
    using RunAndPurgoSeamTest::WriteFile;
    using RunAndPurgoSeamTest::WriteInstaller;
    using RunAndPurgoSeamTest::folder;
};

TEST_P(FailingPlaceTest, LeavesTheDiskAndTheRegistryAsTheyWere) {
    // The split fails (9) before or while it writes; what was there before, a user's file at
    // the destination's path included, is left byte for byte, and nothing is made or kept.
    std::string installer;
    GetParam().prepare(*this, destination, installer);
    const auto before = Disk();
    const KeyState entryBefore = KeyStateOf("HKCU", entryName);

    CInstallEngine engine;
    EXPECT_FALSE(Install(engine, installer));
    EXPECT_EQ(engine.GetErrorCode(), GetParam().code);
    EXPECT_EQ(Disk(), before);
    EXPECT_EQ(KeyStateOf("HKCU", entryName), entryBefore);
    EXPECT_TRUE(recorder.Lines({"DeleteFile"}).empty());
    EXPECT_TRUE(engine.GetInstalledItems().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, FailingPlaceTest,
    ::testing::Values(
        FailingPlace{"TheDestinationIsAUsersFile", 9,
                     [](FailingPlaceTest& t, std::string& destination, std::string& installer) {
                         destination = t.WriteFile("report.doc", "the user's report");
                         installer = t.WriteInstaller();
                     }},
        FailingPlace{"TheDestinationLeadsThroughAFile", 9,
                     [](FailingPlaceTest& t, std::string& destination, std::string& installer) {
                         destination = t.WriteFile("report.doc", "the user's report") +
                                       "\\Quendo";
                         installer = t.WriteInstaller();
                     }},
        FailingPlace{"ParentsMissingAndNoSeparator", 9,
                     [](FailingPlaceTest& t, std::string& destination, std::string& installer) {
                         destination = t.folder / "Apps\\Quendo";
                         installer = t.WriteFile(
                             "setup.exe", ImageLike(0x8000) + ArchiveBytes(QuendoArchive()));
                     }},
        FailingPlace{"ParentsMissingAndAWrongHeader", 9,
                     [](FailingPlaceTest& t, std::string& destination, std::string& installer) {
                         destination = t.folder / "Apps\\Quendo";
                         installer = t.WriteFile("setup.exe", InstallerBytes("MCX"));
                     }},
        FailingPlace{"ParentsMissingAndALeadingDotDot", 9,
                     [](FailingPlaceTest& t, std::string& destination, std::string& installer) {
                         destination = t.folder / "Apps\\Quendo";
                         installer = t.WriteInstaller({{"..\\Quendo.exe", {'x'}}});
                     }}),
    [](const ::testing::TestParamInfo<FailingPlace>& info) { return std::string(info.param.name); });

// ---- The entry, like the files ----

struct EntryCase {
    const char* name;
    bool earlierEntry;
    bool failHalfway; // the entry's own write fails; otherwise the list, the run's last step
};

class EntryRollbackTest : public RunAndPurgoSeamTest,
                          public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryRollbackTest, PutsTheEntryBackAsItWas) {
    // A run that fails after it wrote into the entry leaves the key as it found it: gone when
    // the run made it, every earlier value back (and nothing of the run's) when it was there.
    const EntryCase& c = GetParam();
    if (c.earlierEntry) {
        SetValue("HKCU", entryName, L"DisplayName", L"Earlier Quendo");
        SetValue("HKCU", entryName, L"InstallLocation", L"C:\\Earlier\\Quendo");
        SetValue("HKCU", entryName, L"Comments", L"kept by the earlier installation");
    }
    if (!c.failHalfway) {
        ASSERT_TRUE(CreateFolderAt(destination));
        ASSERT_TRUE(CreateFolderAt(destination + "\\UinstLst.txt"));
    }
    const std::string installer = WriteInstaller();
    const KeyState before = KeyStateOf("HKCU", entryName);
    const auto diskBefore = Disk();

    HalfEntryEngine half;
    CInstallEngine whole;
    CInstallEngine& engine = c.failHalfway ? static_cast<CInstallEngine&>(half) : whole;
    EXPECT_FALSE(Install(engine, installer));
    EXPECT_EQ(engine.GetErrorCode(), 14u);
    EXPECT_EQ(KeyStateOf("HKCU", entryName), before);
    EXPECT_EQ(Disk(), diskBefore);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryRollbackTest,
                         ::testing::Values(EntryCase{"NewKeyWrittenHalfway", false, true},
                                           EntryCase{"EarlierKeyWrittenHalfway", true, true},
                                           EntryCase{"EarlierKeyWrittenWhole", true, false}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Two installations into two folders ----

class TwoInstallationsTest : public RunAndPurgoSeamTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(TwoInstallationsTest, EachPurgoRemovesItsOwnAndTogetherTheyRemoveEverything) {
    // The second installation takes over the entry and the shortcuts. Whichever Purgo runs
    // first removes its own installation and leaves the other one's entry and shortcuts; after
    // both, the disk (the folders made above each installation too) and the entry are as they
    // were before the first.
    const std::string installer = WriteInstaller();
    const auto before = Disk();
    const KeyState entryBefore = KeyStateOf("HKCU", entryName);
    const std::string first = folder / "First\\Quendo";
    const std::string second = folder / "Second\\Quendo";
    destination = first;
    Install(installer);
    destination = second;
    Install(installer);
    EXPECT_EQ(CUninstallEntry::InstallLocation("HKCU", entryName), second);
    EXPECT_EQ(ReadLinkTarget(GroupFolder() + "\\Quendo.lnk"), second + "\\Quendo.exe");

    const bool firstFirst = GetParam();
    const std::string& earlier = firstFirst ? first : second;
    const std::string& later = firstFirst ? second : first;
    std::string message;
    EXPECT_EQ(Uninstall(earlier, &message), CUninstaller::kRemoved) << message;
    EXPECT_FALSE(FolderExists(earlier));
    EXPECT_TRUE(FileExists(later + "\\Quendo.exe"));
    // The second installation's shortcuts and entry stay until its own Purgo runs.
    EXPECT_EQ(CUninstallEntry::InstallLocation("HKCU", entryName), firstFirst ? second : "");
    EXPECT_EQ(FileExists(GroupFolder() + "\\Quendo.lnk"), firstFirst);

    EXPECT_EQ(Uninstall(later, &message), CUninstaller::kRemoved) << message;
    EXPECT_EQ(Disk(), before);
    EXPECT_FALSE(FolderExists(GroupFolder()));
    EXPECT_EQ(KeyStateOf("HKCU", entryName), entryBefore);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoInstallationsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FirstFirst" : "SecondFirst");
                         });

// ---- However the folder was typed ----

struct TypedFolder {
    const char* name;
    const char* typed; // below the test's folder
};

class TypedFolderTest : public RunAndPurgoSeamTest,
                        public ::testing::WithParamInterface<TypedFolder> {};

TEST_P(TypedFolderTest, PurgoRemovesTheInstallationAndTheFoldersMadeAboveIt) {
    // The folder page passes the folder on as typed and the record keeps it; Purgo finds its
    // own folder in it, removes everything, and the folders the run made above it as well.
    const std::string installer = WriteInstaller();
    const auto before = Disk();
    destination = folder.Path() + GetParam().typed;
    Install(installer);
    EXPECT_TRUE(FolderExists(folder / "A"));
    std::string message;
    EXPECT_EQ(Uninstall(destination, &message), CUninstaller::kRemoved) << message;
    EXPECT_EQ(Disk(), before);
    EXPECT_FALSE(CUninstallEntry::Exists("HKCU", entryName));
}

INSTANTIATE_TEST_SUITE_P(Forms, TypedFolderTest,
                         ::testing::Values(TypedFolder{"TrailingDot", "\\A\\Q\\."},
                                           TypedFolder{"DotInside", "\\A\\.\\Q"},
                                           TypedFolder{"DoubledBackslash", "\\A\\\\Q"},
                                           TypedFolder{"TwoFoldersMade", "\\A\\B\\Q"}),
                         [](const ::testing::TestParamInfo<TypedFolder>& info) {
                             return std::string(info.param.name);
                         });

// ---- Files set aside ----

std::string ProgramFolder() {
    std::string path;
    ModuleFilePath(nullptr, path);
    return path.substr(0, path.rfind('\\'));
}

// The payload with a real program as Quendo.exe, so that it can be mapped as one runs.
std::vector<ArchiveEntry> ArchiveWithAProgram() {
    std::string program;
    EXPECT_TRUE(ReadWholeFile(ProgramFolder() + "\\Purgo.exe", program));
    std::vector<ArchiveEntry> entries = QuendoArchive();
    entries[0].data.assign(program.begin(), program.end());
    return entries;
}

TEST_F(RunAndPurgoSeamTest, AReplacedProgramStillRunningGoesAtRestartAndPurgoKnowsIt) {
    // Windows lets a running program's file be renamed but not deleted. Reinstalling over it
    // sets it aside; after the success its copy cannot be deleted and is marked for deletion at
    // the next start of Windows, both in the log; the list names it, so Purgo, once the program
    // has ended, removes it with the rest and nothing is kept.
    const std::string installer = WriteInstaller(ArchiveWithAProgram());
    const auto before = Disk();
    Install(installer);
    const std::string program = destination + "\\Quendo.exe";
    UniqueFile file(::CreateFileW(WideFromShiftJis(program).c_str(), GENERIC_READ | GENERIC_EXECUTE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(file);
    // The loader's mapping of a running program's image.
    UniqueKernelHandle image(::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY | SEC_IMAGE,
                                                  0, 0, nullptr));
    ASSERT_TRUE(image);
    file.Reset();
    recorder.Clear();

    Install(installer);
    const Lines discarded = recorder.Lines({"DeleteOldFile", "DeleteOldFileAtRestart"});
    const std::string aside = destination + "\\~QS1.tmp";
    EXPECT_NE(std::find(discarded.begin(), discarded.end(), "DeleteOldFile " + aside),
              discarded.end());
    EXPECT_NE(std::find(discarded.begin(), discarded.end(), "DeleteOldFileAtRestart " + aside),
              discarded.end());
    EXPECT_TRUE(FileExists(aside));
    CUninstallList list;
    ASSERT_TRUE(list.Read(destination + "\\UinstLst.txt"));
    EXPECT_TRUE(list.Contains(aside));

    image.Reset();
    std::string message;
    EXPECT_EQ(Uninstall(destination, &message), CUninstaller::kRemoved) << message;
    EXPECT_EQ(Disk(), before);
}

struct LeftOverCase {
    const char* name;
    bool reinstall; // the next run finds it; otherwise Purgo does
};

class LeftOverTest : public RunAndPurgoSeamTest,
                     public ::testing::WithParamInterface<LeftOverCase> {};

TEST_P(LeftOverTest, ASetAsideFileOfAnInterruptedRunIsRemovedAndSaidSo) {
    // A run that was killed after it had set a file aside leaves ~QS<n>.tmp with nothing to
    // bring it back. The next successful run deletes it and logs it; Purgo removes it with the
    // installation and says so.
    const std::string installer = WriteInstaller();
    const auto before = Disk();
    Install(installer);
    const std::string leftOver = destination + "\\~QS1F.tmp";
    ASSERT_TRUE(WriteWholeFile(leftOver, "an earlier version, set aside"));
    std::string message;
    if (GetParam().reinstall) {
        recorder.Clear();
        Install(installer);
        EXPECT_FALSE(FileExists(leftOver));
        const Lines discarded = recorder.Lines({"DeleteOldFile"});
        EXPECT_NE(std::find(discarded.begin(), discarded.end(), "DeleteOldFile " + leftOver),
                  discarded.end());
        EXPECT_EQ(Uninstall(destination, &message), CUninstaller::kRemoved) << message;
    } else {
        EXPECT_EQ(Uninstall(destination, &message), CUninstaller::kRemoved) << message;
        EXPECT_NE(message.find("中断されたインストールが残したファイルも削除しました。"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(Disk(), before);
}

INSTANTIATE_TEST_SUITE_P(Finders, LeftOverTest,
                         ::testing::Values(LeftOverCase{"TheNextRun", true},
                                           LeftOverCase{"Purgo", false}),
                         [](const ::testing::TestParamInfo<LeftOverCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RunAndPurgoSeamTest, ARestoreIsInTheLog) {
    // A failed reinstall deletes the run's new file and brings the earlier one back: the log
    // shows both, the restore under its own operation name.
    const std::string installer = WriteInstaller();
    Install(installer);
    const std::string program = destination + "\\Quendo.exe";
    const std::string earlier = StateOf(program, false);
    // The earlier list is in use, so the run cannot set it aside to write its own: its last
    // step fails.
    UniqueFile held(::CreateFileW(WideFromShiftJis(destination + "\\UinstLst.txt").c_str(),
                                  GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(held);
    recorder.Clear();
    CInstallEngine engine;
    EXPECT_FALSE(Install(engine, installer));
    EXPECT_EQ(engine.GetErrorCode(), 14u);
    const Lines lines = recorder.Lines({"DeleteFile", "RestoreFile"});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DeleteFile " + program), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RestoreFile " + program), lines.end());
    EXPECT_EQ(StateOf(program, false), earlier);
}

} // namespace
} // namespace engine_test
