// Purgo's logic under Wine, on installations that the real install engine made: what it
// removes, what it keeps, and the records and lists it refuses without removing anything.
#include "uninstaller/CUninstaller.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "InstallEngineTestKit.h"
#include "record/CUninstallEntry.h"
#include "engine/CVersionResource.h"
#include "record/CUninstallList.h"
#include "support/LinkMarkingOperator.h"
#include "support/SecurityView.h"

#include <gtest/gtest.h>
#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <map>
#include <string>
#include <vector>

namespace engine_test {
namespace {

std::string ProgramFolder() {
    std::string folder;
    ModuleFilePath(nullptr, folder);
    return folder.substr(0, folder.rfind('\\'));
}

class UninstallerTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        entryName = UniqueName("QuendoTestEntry");
    }
    void TearDown() override { CUninstallEntry::Remove("HKCU", entryName); }

    void Install() {
        CInstallEngine engine;
        Configure(engine, WriteInstaller());
        AddProgramShortcuts(engine);
        ASSERT_TRUE(engine.SetUninstallEntry(entryName.c_str(), "Quendo.exe", "Purgo.exe"));
        ASSERT_TRUE(engine.Install()) << engine.GetErrorCode();
    }
    CUninstaller Uninstaller(CFileOperator& op) {
        return CUninstaller(op, destination, destination + "\\Purgo.exe",
                            CUninstaller::SystemPlaces());
    }
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::string& root : {destination, GroupFolder()})
            for (const std::string& entry : TreeOf(root))
                files[root + "\\" + entry] =
                    entry.back() == '\\' ? "<folder>" : Content(root + "\\" + entry);
        return files;
    }

    std::string entryName;
};

TEST_F(UninstallerTest, RemovesWhatTheInstallationMadeAndLeavesItsOwnFileForLast) {
    // Everything goes: the shortcuts, the group, the files, the entry, the record and the list.
    // Purgo's own file and the folder that holds it are handed over to the self-removal.
    Install();
    EXPECT_TRUE(FileExists(destination + "\\UinstLst.txt"));
    EXPECT_TRUE(CUninstallEntry::Exists("HKCU", entryName));
    CFileOperator op;
    CUninstaller uninstaller = Uninstaller(op);
    ASSERT_TRUE(uninstaller.Load()) << uninstaller.Message();
    EXPECT_EQ(uninstaller.Remove(), CUninstaller::kRemoved) << uninstaller.Message();
    EXPECT_EQ(uninstaller.Message(), "Quendo をアンインストールしました。");
    EXPECT_EQ(TreeOf(destination), Lines({"Purgo.exe"}));
    EXPECT_FALSE(FolderExists(GroupFolder()));
    EXPECT_FALSE(CUninstallEntry::Exists("HKCU", entryName));
    EXPECT_EQ(uninstaller.SelfToRemove(), destination + "\\Purgo.exe");
    EXPECT_EQ(uninstaller.FolderToRemove(), destination);
    EXPECT_TRUE(uninstaller.KeptFolders().empty());
}

TEST_F(UninstallerTest, JapaneseNamesAreFoundAndRemovedUnderTheirUnicodeNames) {
    // An installation whose folder, group and Apps & features entry have Japanese names (with
    // 0x5C trail bytes: ソ 83 5C, 表 95 5C, 能 94 5C, 予 97 5C) is registered under the UTF-16
    // form of its entry name, with that name as its display name, and removed whole, whatever
    // the ANSI code page.
    destination = folder / "ソフト表\\能力";
    group += "予定";
    cleanup.AddTree(GroupFolder());
    CUninstallEntry::Remove("HKCU", entryName);
    entryName += "表示";
    Install();
    const std::wstring key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + WideFromShiftJis(entryName);
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS);
    UniqueRegistryKey opened(raw);
    wchar_t name[256] = {};
    DWORD size = sizeof name;
    ASSERT_EQ(::RegQueryValueExW(opened.Get(), L"DisplayName", nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(name), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), WideFromShiftJis(entryName));

    CFileOperator op;
    CUninstaller uninstaller = Uninstaller(op);
    ASSERT_TRUE(uninstaller.Load()) << uninstaller.Message();
    EXPECT_EQ(uninstaller.Remove(), CUninstaller::kRemoved) << uninstaller.Message();
    EXPECT_EQ(TreeOf(destination), Lines({"Purgo.exe"}));
    EXPECT_FALSE(FolderExists(GroupFolder()));
    EXPECT_FALSE(CUninstallEntry::Exists("HKCU", entryName));
    EXPECT_EQ(uninstaller.FolderToRemove(), destination);
}

TEST_F(UninstallerTest, UserFilesStayWithTheirFolders) {
    // A file the user added to the installation folder and one added to the program group stay,
    // and so do the folders holding them; the closing message names both folders.
    Install();
    WriteFile("Quendo\\mine.txt", "my notes");
    ASSERT_TRUE(WriteWholeFile(GroupFolder() + "\\mine.url", "my link"));
    CFileOperator op;
    CUninstaller uninstaller = Uninstaller(op);
    ASSERT_TRUE(uninstaller.Load()) << uninstaller.Message();
    EXPECT_EQ(uninstaller.Remove(), CUninstaller::kUserFilesKept);
    EXPECT_EQ(TreeOf(destination), Lines({"Purgo.exe", "mine.txt"}));
    EXPECT_EQ(TreeOf(GroupFolder()), Lines({"mine.url"}));
    EXPECT_EQ(uninstaller.KeptFolders(), Lines({GroupFolder(), destination}));
    EXPECT_EQ(uninstaller.FolderToRemove(), "");
    EXPECT_EQ(uninstaller.SelfToRemove(), destination + "\\Purgo.exe");
    EXPECT_NE(uninstaller.Message().find("インストール後に追加されたファイルがあるため"),
              std::string::npos);
    EXPECT_NE(uninstaller.Message().find(GroupFolder()), std::string::npos);
    EXPECT_FALSE(CUninstallEntry::Exists("HKCU", entryName));
}

TEST_F(UninstallerTest, ReinstallingTwiceThenUninstallingOnceLeavesNothing) {
    // The second run finds the folder and the group present; the list carries the first run's
    // folders over, so they still go.
    Install();
    Install();
    CFileOperator op;
    CUninstaller uninstaller = Uninstaller(op);
    ASSERT_TRUE(uninstaller.Load()) << uninstaller.Message();
    EXPECT_EQ(uninstaller.Remove(), CUninstaller::kRemoved) << uninstaller.Message();
    EXPECT_EQ(TreeOf(destination), Lines({"Purgo.exe"}));
    EXPECT_EQ(uninstaller.FolderToRemove(), destination);
    EXPECT_FALSE(FolderExists(GroupFolder()));
}

TEST_F(UninstallerTest, AFileThatCannotBeDeletedKeepsTheRecordForAnotherAttempt) {
    Install();
    const std::string help = destination + "\\Help.txt";
    UniqueFile held(::CreateFileA(help.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(held);
    CFileOperator op;
    CUninstaller uninstaller = Uninstaller(op);
    ASSERT_TRUE(uninstaller.Load());
    EXPECT_EQ(uninstaller.Remove(), CUninstaller::kNotRemoved);
    EXPECT_NE(uninstaller.Message().find(help), std::string::npos);
    EXPECT_TRUE(FileExists(destination + "\\UinstInf.ini"));
    EXPECT_TRUE(FileExists(destination + "\\UinstLst.txt"));
    EXPECT_TRUE(CUninstallEntry::Exists("HKCU", entryName));
    EXPECT_EQ(uninstaller.SelfToRemove(), "");
    held.Reset();
    // The second attempt finishes the work.
    CUninstaller again = Uninstaller(op);
    ASSERT_TRUE(again.Load()) << again.Message();
    EXPECT_EQ(again.Remove(), CUninstaller::kRemoved);
    EXPECT_EQ(TreeOf(destination), Lines({"Purgo.exe"}));
}

// ---- Records and lists that are refused ----

struct BadRecord {
    const char* name;
    const char* message; // a part of the refusal's text
    // Damages the installation that the fixture made; returns the paths to mark as links.
    std::vector<std::string> (*damage)(UninstallerTest& test, const std::string& destination,
                                       const std::string& group);
};

void Rewrite(const std::string& path, const std::string& text) {
    ASSERT_TRUE(WriteWholeFile(path, text));
}
std::string ReadText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text));
    return text;
}
// The list with one more line in front of its closing line, the count adjusted.
void AddListLine(const std::string& destination, const std::string& line) {
    CUninstallList list;
    ASSERT_TRUE(list.Read(destination + "\\UinstLst.txt"));
    std::string text = list.Text();
    const std::size_t end = text.rfind("End ");
    const unsigned count = std::stoul(text.substr(end + 4)) + 1;
    text = text.substr(0, end) + line + "\r\nEnd " + std::to_string(count) + "\r\n";
    Rewrite(destination + "\\UinstLst.txt", text);
}
std::string Windows() {
    std::string path;
    WindowsFolderPath(path);
    return path;
}

class BadRecordTest : public UninstallerTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(BadRecordTest, NothingIsRemovedAndTheMessageSaysWhy) {
    Install();
    LinkMarkingOperator op;
    for (const std::string& link : GetParam().damage(*this, destination, GroupFolder()))
        op.links.insert(link);
    const auto before = Snapshot();
    CUninstaller uninstaller = Uninstaller(op);
    EXPECT_FALSE(uninstaller.Load());
    EXPECT_NE(uninstaller.Message().find(GetParam().message), std::string::npos)
        << uninstaller.Message();
    EXPECT_NE(uninstaller.Message().find("何も削除していません。"), std::string::npos);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(CUninstallEntry::Exists("HKCU", entryName));
}

const BadRecord kBadRecords[] = {
    {"RecordMissing", "UinstInf.ini が見つからないか、壊れています",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         DeleteFileAt(d + "\\UinstInf.ini");
         return std::vector<std::string>();
     }},
    {"RecordCutOff", "UinstInf.ini が見つからないか、壊れています",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         const std::string text = ReadText(d + "\\UinstInf.ini");
         Rewrite(d + "\\UinstInf.ini", text.substr(0, text.size() - 20));
         return std::vector<std::string>();
     }},
    {"ListMissing", "UinstLst.txt が見つからないか、壊れています",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         DeleteFileAt(d + "\\UinstLst.txt");
         return std::vector<std::string>();
     }},
    {"ListCutOff", "UinstLst.txt が見つからないか、壊れています",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         const std::string text = ReadText(d + "\\UinstLst.txt");
         Rewrite(d + "\\UinstLst.txt", text.substr(0, text.rfind("End ")));
         return std::vector<std::string>();
     }},
    {"RecordNamesTheDriveRoot", "削除してはならない場所",
     [](UninstallerTest&, const std::string& d, const std::string& g) {
         Rewrite(d + "\\UinstInf.ini", RecordOf({d, g, "C:\\"}));
         return std::vector<std::string>();
     }},
    {"RecordNamesTheWindowsFolder", "削除してはならない場所",
     [](UninstallerTest&, const std::string& d, const std::string& g) {
         Rewrite(d + "\\UinstInf.ini", RecordOf({d, g, Windows()}));
         return std::vector<std::string>();
     }},
    {"RecordNamesAnotherFolderFirst", "インストール先の外",
     [](UninstallerTest&, const std::string& d, const std::string& g) {
         Rewrite(d + "\\UinstInf.ini", RecordOf({d.substr(0, d.rfind('\\')) + "\\other", g}));
         return std::vector<std::string>();
     }},
    {"RecordNamesAFolderOutsideTheShortcutPlaces", "インストール先の外",
     [](UninstallerTest&, const std::string& d, const std::string& g) {
         Rewrite(d + "\\UinstInf.ini", RecordOf({d, g, d.substr(0, d.rfind('\\')) + "\\other"}));
         return std::vector<std::string>();
     }},
    {"ListNamesAFileOutside", "インストール先の外",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         AddListLine(d, "F " + d.substr(0, d.rfind('\\')) + "\\setup.exe");
         return std::vector<std::string>();
     }},
    {"ListNamesTheWindowsFolder", "削除してはならない場所",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         AddListLine(d, "D " + Windows());
         return std::vector<std::string>();
     }},
    {"ListGivesAFileAsAFolder", "合いません",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         AddListLine(d, "D " + d + "\\Help.txt");
         return std::vector<std::string>();
     }},
    {"InstallationFolderIsALink", "ジャンクションまたはシンボリックリンク",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         return std::vector<std::string>({d});
     }},
    {"ProgramGroupIsALink", "ジャンクションまたはシンボリックリンク",
     [](UninstallerTest&, const std::string&, const std::string& g) {
         return std::vector<std::string>({g});
     }},
    // Purgo runs elevated (as the tests do under Wine): what others can change is not followed.
    {"RecordOthersCanChange", "管理者以外のユーザーも変更できるため",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         EXPECT_TRUE(SetDacl(d + "\\UinstInf.ini", kOpenToUsers));
         return std::vector<std::string>();
     }},
    {"ListOthersCanChange", "管理者以外のユーザーも変更できるため",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         EXPECT_TRUE(SetDacl(d + "\\UinstLst.txt", kOpenToUsers));
         return std::vector<std::string>();
     }},
    {"InstallationFolderOthersCanChange", "管理者以外のユーザーも変更できるため",
     [](UninstallerTest&, const std::string& d, const std::string&) {
         EXPECT_TRUE(SetDacl(d, kOpenToUsers));
         return std::vector<std::string>();
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadRecordTest, ::testing::ValuesIn(kBadRecords),
                         [](const ::testing::TestParamInfo<BadRecord>& info) {
                             return std::string(info.param.name);
                         });

// ---- The Apps & features entry ----

TEST_F(UninstallerTest, TheEntryNamesPurgoAndTheInstallation) {
    Install();
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER,
                              WideFromShiftJis(CUninstallEntry::KeyPath(entryName)).c_str(), 0,
                              KEY_READ, &raw),
              ERROR_SUCCESS);
    UniqueRegistryKey key(raw);
    // Read as UTF-16, as Apps & features reads them, and compared in Shift-JIS.
    auto text = [&](const char* name) {
        wchar_t value[1024] = {};
        DWORD size = sizeof value;
        DWORD type = 0;
        EXPECT_EQ(::RegQueryValueExW(key.Get(), WideFromShiftJis(name).c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(value), &size),
                  ERROR_SUCCESS)
            << name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << name;
        std::string converted;
        EXPECT_TRUE(ShiftJisFromWide(value, converted)) << name;
        return converted;
    };
    auto number = [&](const char* name) {
        DWORD value = 0;
        DWORD size = sizeof value;
        EXPECT_EQ(::RegQueryValueExW(key.Get(), WideFromShiftJis(name).c_str(), nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&value), &size),
                  ERROR_SUCCESS)
            << name;
        return value;
    };
    const std::string purgo = "\"" + destination + "\\Purgo.exe\"";
    EXPECT_EQ(text("UninstallString"), purgo);
    EXPECT_EQ(text("QuietUninstallString"), purgo + " /S");
    EXPECT_EQ(text("InstallLocation"), destination);
    EXPECT_EQ(text("DisplayIcon"), destination + "\\Quendo.exe");
    // The test archive's Quendo.exe is no program: without its version resource the entry is
    // named after itself and carries no version or publisher.
    EXPECT_EQ(text("DisplayName"), entryName);
    EXPECT_EQ(text("DisplayVersion"), "");
    EXPECT_EQ(number("NoModify"), 1u);
    EXPECT_EQ(number("NoRepair"), 1u);
    // The six members, UinstInf.ini and UinstLst.txt: 40200 bytes and two small files.
    EXPECT_GE(number("EstimatedSize"), 40u);
    EXPECT_LE(number("EstimatedSize"), 42u);
    CUninstallList list;
    ASSERT_TRUE(list.Read(destination + "\\UinstLst.txt"));
    EXPECT_EQ(list.RegistryRoot(), "HKCU");
    EXPECT_EQ(list.RegistryName(), entryName);
}

TEST_F(UninstallerTest, ARollbackRemovesTheEntryItMade) {
    // A folder of the list's name keeps the list from being written, the run's last step: the
    // run is rolled back, the entry it had registered included.
    ASSERT_TRUE(CreateFolderAt(destination));
    ASSERT_TRUE(CreateFolderAt(destination + "\\UinstLst.txt"));
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    ASSERT_TRUE(engine.SetUninstallEntry(entryName.c_str(), "Quendo.exe", "Purgo.exe"));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 14u);
    EXPECT_FALSE(CUninstallEntry::Exists("HKCU", entryName));
    EXPECT_EQ(TreeOf(destination), Lines({"UinstLst.txt\\"}));
}

// ---- The Uninstall key that holds the entry ----

// A new user's HKCU has no ...\CurrentVersion\Uninstall until a program registers there, so a
// per-user installation may be the one that makes it; it must then go with the entry, and one
// that was there before must stay. HKEY_CURRENT_USER is mapped to a key of the test's own, so
// that the key's state is the test's alone while other tests register entries in the real one.
class UninstallKeyFixture : public UninstallerTest {
protected:
    void SetUp() override {
        UninstallerTest::SetUp();
        user = L"Software\\" + WideFromShiftJis(UniqueName("QuendoTestUser"));
        HKEY raw = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, user.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        userKey.Reset(raw);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, userKey.Get()), ERROR_SUCCESS);
    }
    void TearDown() override {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        userKey.Reset();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, user.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, user.c_str());
        UninstallerTest::TearDown();
    }
    // Under the mapped HKCU.
    static bool KeyExists(const std::wstring& path) {
        HKEY raw = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
            return false;
        UniqueRegistryKey key(raw);
        return true;
    }
    static bool MakeKey(const std::wstring& path) {
        HKEY raw = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &raw, nullptr) != ERROR_SUCCESS)
            return false;
        UniqueRegistryKey key(raw);
        return true;
    }
    bool ListSaysMadeUninstallKey() const {
        CUninstallList list;
        return list.Read(destination + "\\UinstLst.txt") && list.MadeUninstallKey();
    }

    const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    std::wstring user;
    UniqueRegistryKey userKey;
};

struct UninstallKeyCase {
    const char* what;
    bool thereBefore;   // an empty Uninstall key exists before the first installation
    int installations;  // over the same folder
    bool anotherEntry;  // another program registers in it after the installation
    bool listed;        // the list says the installation made the key
    bool thereAfter;    // after Purgo
};

class UninstallKeyTest : public UninstallKeyFixture,
                         public ::testing::WithParamInterface<UninstallKeyCase> {};

TEST_P(UninstallKeyTest, GoesWithTheEntryOnlyWhenTheInstallationMadeIt) {
    // The key goes when an installation made it and Purgo leaves it empty; a key that was there
    // before, or that holds another program's entry, stays.
    const UninstallKeyCase& test = GetParam();
    if (test.thereBefore) {
        ASSERT_TRUE(MakeKey(uninstallKey));
    }
    ASSERT_EQ(KeyExists(uninstallKey), test.thereBefore);
    for (int i = 0; i < test.installations; ++i)
        Install();
    EXPECT_TRUE(CUninstallEntry::Exists("HKCU", entryName));
    EXPECT_EQ(ListSaysMadeUninstallKey(), test.listed);
    if (test.anotherEntry) {
        ASSERT_TRUE(MakeKey(uninstallKey + L"\\Another"));
    }

    CFileOperator op;
    CUninstaller uninstaller = Uninstaller(op);
    ASSERT_TRUE(uninstaller.Load()) << uninstaller.Message();
    EXPECT_EQ(uninstaller.Remove(), CUninstaller::kRemoved) << uninstaller.Message();
    EXPECT_FALSE(CUninstallEntry::Exists("HKCU", entryName));
    EXPECT_EQ(KeyExists(uninstallKey), test.thereAfter);
    EXPECT_EQ(KeyExists(uninstallKey + L"\\Another"), test.anotherEntry);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallKeyTest,
    ::testing::Values(UninstallKeyCase{"made and left empty", false, 1, false, true, false},
                      UninstallKeyCase{"there before", true, 1, false, false, true},
                      UninstallKeyCase{"made by the first of two", false, 2, false, true, false},
                      UninstallKeyCase{"another entry in it", false, 1, true, true, true}),
    [](const ::testing::TestParamInfo<UninstallKeyCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

using UninstallKeyRollbackTest = UninstallKeyFixture;

TEST_F(UninstallKeyRollbackTest, ARollbackRemovesTheUninstallKeyItMade) {
    // The run fails at its last step (a folder stands where the list goes) after it registered
    // the entry and so made the Uninstall key: both go again.
    ASSERT_TRUE(CreateFolderAt(destination));
    ASSERT_TRUE(CreateFolderAt(destination + "\\UinstLst.txt"));
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    ASSERT_TRUE(engine.SetUninstallEntry(entryName.c_str(), "Quendo.exe", "Purgo.exe"));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 14u);
    EXPECT_FALSE(KeyExists(uninstallKey));
}

TEST(VersionResourceTest, TheBuiltProgramsCarryTheApplicationsVersion) {
    for (const char* program : {"Quendo.exe", "Purgo.exe"}) {
        CVersionResource version;
        ASSERT_TRUE(version.Read(ProgramFolder() + "\\" + program)) << program;
        EXPECT_EQ(version.Get("ProductName"), "Quendo") << program;
        EXPECT_EQ(version.Get("ProductVersion"), "1.2.0.0") << program;
        EXPECT_EQ(version.Get("CompanyName"), "Quendo Project") << program;
        EXPECT_EQ(version.Get("OriginalFilename"), program);
    }
    CVersionResource none;
    EXPECT_FALSE(none.Read(ProgramFolder() + "\\QuendoCore.dll"));
}

// ---- The list file ----

TEST(UninstallListTest, ReadsWhatItWroteAndRefusesAnythingElse) {
    CUninstallList list;
    list.AddFolder("C:\\Q");
    list.AddFile("C:\\Q\\ソフト.exe");
    list.AddFile("C:\\q\\ソフト.EXE"); // listed already
    list.SetRegistryEntry("HKLM", "Quendo");
    const std::string text = list.Text();
    EXPECT_EQ(text, "Quendo uninstall list 1\r\nD C:\\Q\r\nF C:\\Q\\ソフト.exe\r\n"
                    "R HKLM Quendo\r\nEnd 3\r\n");
    CUninstallList read;
    ASSERT_TRUE(read.Parse(text));
    EXPECT_EQ(read.Entries(), list.Entries());
    EXPECT_EQ(read.RegistryRoot(), "HKLM");
    for (const std::string& bad :
         {std::string(), text.substr(0, text.size() - 2), text.substr(0, text.rfind("End")),
          "Quendo uninstall list 2" + text.substr(23),
          text.substr(0, text.rfind("End")) + "End 4\r\n",
          text.substr(0, text.rfind("R ")) + "R HKCR Quendo\r\nEnd 3\r\n",
          text.substr(0, text.rfind("R ")) + "X C:\\Q\r\nEnd 3\r\n"}) {
        EXPECT_FALSE(read.Parse(bad)) << bad;
        EXPECT_TRUE(read.Entries().empty());
    }

    // The line of an Uninstall key that the installation made stands once, behind the entry's,
    // and names the entry's root.
    list.SetRegistryEntry("HKCU", "Quendo", true);
    const std::string withKey = list.Text();
    const std::string head = withKey.substr(0, withKey.rfind("R "));
    EXPECT_EQ(withKey.substr(head.size()), "R HKCU Quendo\r\nK HKCU\r\nEnd 4\r\n");
    ASSERT_TRUE(read.Parse(withKey));
    EXPECT_TRUE(read.MadeUninstallKey());
    ASSERT_TRUE(read.Parse(text));
    EXPECT_FALSE(read.MadeUninstallKey());
    for (const std::string& bad : {head + "K HKCU\r\nR HKCU Quendo\r\nEnd 4\r\n",
                                   head + "R HKCU Quendo\r\nK HKLM\r\nEnd 4\r\n",
                                   head + "R HKCU Quendo\r\nK HKCU\r\nK HKCU\r\nEnd 5\r\n"}) {
        EXPECT_FALSE(read.Parse(bad)) << bad;
        EXPECT_FALSE(read.MadeUninstallKey());
    }
}

} // namespace
} // namespace engine_test
