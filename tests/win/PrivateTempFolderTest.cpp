// The run's private temporary folder under Wine: where it lies for an elevated and for an
// unelevated account, its DACL read back from the system, the files made in it and its removal,
// and the run that fails when it cannot be made. Wine gives the test process an elevated
// administrator's token; the unelevated cases run as its linked, unelevated twin.
#include "fileops/CPrivateTempFolder.h"
#include "fileops/PlatformPaths.h"

#include "InstallEngineTestKit.h"
#include "support/SecurityView.h"
#include "winlib/UniqueHandle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace engine_test {
namespace {

bool Exists(const std::string& path) {
    return PathAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool Below(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size();
}

class PrivateTempFolderTest : public InstallFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        if (!GetParam()) {
            unelevated = std::make_unique<UnelevatedScope>();
            ASSERT_TRUE(unelevated->Active());
        }
        ASSERT_TRUE(account.Read());
        ASSERT_EQ(account.IsElevated(), GetParam());
    }
    void TearDown() override { unelevated.reset(); }

    // Where the folders go: %SystemRoot%\Temp when elevated, the TEMP that the fixture set
    // otherwise.
    std::string Parent() const {
        std::string parent;
        if (GetParam())
            EXPECT_TRUE(SystemTemporaryFolderPath(parent));
        else
            parent = temporary + "\\";
        return parent;
    }

    std::unique_ptr<UnelevatedScope> unelevated;
    CRunningAccount account;
};

TEST_P(PrivateTempFolderTest, OnlyTheRunningAccountHasAccessAndAllGoesWithTheObject) {
    // Each object has a folder of its own under its parent, whose DACL lets in the running
    // account alone (under Wine: nothing for Everyone, Users or Authenticated Users, which the
    // parent's DACL has). The file made in it and the folder are gone when the object ends.
    std::string path;
    std::string file;
    {
        CPrivateTempFolder first;
        CPrivateTempFolder second;
        ASSERT_TRUE(first.Create());
        ASSERT_TRUE(second.Create());
        path = first.GetPath();
        EXPECT_TRUE(Below(path, Parent())) << path;
        EXPECT_EQ(path.find('\\', Parent().size()), std::string::npos) << path;
        EXPECT_NE(path, second.GetPath());

        const SecurityView view = ReadSecurity(path);
        ASSERT_TRUE(view.read);
        if (IsWine()) {
            for (const char* anyone : {"S-1-1-0", "S-1-5-32-545", "S-1-5-11"}) {
                for (const std::string& entry : view.entries)
                    EXPECT_EQ(entry.find(anyone), std::string::npos) << entry;
            }
            // The parent itself lets Everyone read: the folder's own DACL made the difference.
            EXPECT_EQ(ReadSecurity(Parent()).entries.back(),
                      Entry(0, 3, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, "S-1-1-0"));
        } else {
            EXPECT_TRUE(view.isProtected);
            const std::vector<std::string> elevated = {Entry(0, 3, FILE_ALL_ACCESS, "S-1-5-32-544"),
                                                       Entry(0, 3, FILE_ALL_ACCESS, "S-1-5-18")};
            EXPECT_EQ(view.entries,
                      GetParam() ? elevated
                                 : std::vector<std::string>({Entry(
                                       0, 3, FILE_ALL_ACCESS, SidText(account.User().Get()))}));
        }

        ASSERT_TRUE(first.MakeFile("Tmp", file));
        EXPECT_TRUE(Below(file, path + "\\")) << file;
        EXPECT_TRUE(Exists(file));
    }
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(TreeOf(temporary).empty());
}

TEST_P(PrivateTempFolderTest, AFileMadeInItIsHeldOpenAndStaysTheCallers) {
    // CreateFileIn makes a new file of the given name, open as asked: held without sharing
    // deletion, it can be neither renamed nor made a second time; the object leaves it, and
    // the folder with it, unless the file has gone (delete-on-close) by the object's end.
    std::string folderPath;
    std::string kept;
    {
        CPrivateTempFolder temporaryFolder;
        ASSERT_TRUE(temporaryFolder.Create());
        folderPath = temporaryFolder.GetPath();
        UniqueFile held = temporaryFolder.CreateFileIn("Purgo.exe", GENERIC_WRITE, FILE_SHARE_READ,
                                                       FILE_ATTRIBUTE_NORMAL, kept);
        ASSERT_TRUE(held);
        EXPECT_EQ(kept, folderPath + "\\Purgo.exe");
        EXPECT_FALSE(MoveFileAt(kept, folderPath + "\\Other.exe", 0));
        std::string again;
        EXPECT_FALSE(temporaryFolder.CreateFileIn("Purgo.exe", GENERIC_WRITE, 0, 0, again));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
        for (const char* name : {"", "..\\Purgo.exe", "sub\\Purgo.exe"}) {
            EXPECT_FALSE(temporaryFolder.CreateFileIn(name, GENERIC_WRITE, 0, 0, again)) << name;
            EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << name;
        }
        UniqueFile gone = temporaryFolder.CreateFileIn("Gone.tmp", GENERIC_WRITE | DELETE, 0,
                                                       FILE_FLAG_DELETE_ON_CLOSE, again);
        ASSERT_TRUE(gone);
        EXPECT_TRUE(Exists(again));
        gone.Reset();
        EXPECT_FALSE(Exists(again));
    }
    // The held file keeps the folder.
    EXPECT_TRUE(Exists(kept));
    ASSERT_TRUE(DeleteFileAt(kept));
    ASSERT_TRUE(RemoveFolderAt(folderPath));

    // With Keep the folder stays even when empty; without it an emptied folder goes.
    std::string keptFolder;
    {
        CPrivateTempFolder temporaryFolder;
        ASSERT_TRUE(temporaryFolder.Create());
        keptFolder = temporaryFolder.GetPath();
        temporaryFolder.Keep();
    }
    EXPECT_TRUE(Exists(keptFolder));
    EXPECT_TRUE(RemoveFolderAt(keptFolder));
}

INSTANTIATE_TEST_SUITE_P(Accounts, PrivateTempFolderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Elevated" : "Unelevated");
                         });

// The runs below are unelevated, so that their private folder lies in the test's own TEMP,
// where it can be watched (and taken away); an elevated run's lies in %SystemRoot%\Temp, which
// other test processes share and no test can take away.
using PrivateTempFolderRunTest = InstallFixture;

TEST_F(PrivateTempFolderRunTest, FolderGoneAfterSuccessAndAfterFailure) {
    // A run that installs and a run whose split fails (a payload without a separator) both
    // leave the temporary path as they found it.
    UnelevatedScope unelevated;
    ASSERT_TRUE(unelevated.Active());
    {
        CInstallEngine engine;
        Configure(engine, WriteInstaller());
        ASSERT_TRUE(engine.Install()) << engine.GetErrorCode();
        EXPECT_TRUE(TreeOf(temporary).empty());
    }
    {
        CInstallEngine engine;
        Configure(engine, WriteFile("plain.exe", ImageLike(0x2000)));
        EXPECT_FALSE(engine.Install());
        EXPECT_EQ(engine.GetErrorCode(), 9u);
        EXPECT_TRUE(TreeOf(temporary).empty());
    }
}

TEST_F(PrivateTempFolderRunTest, RunFailsWithCode8WhenTheFolderCannotBeMade) {
    // A temporary path that does not exist: no folder, so the run ends with code 8 before it
    // decodes, and nothing is made anywhere.
    UnelevatedScope unelevated;
    ASSERT_TRUE(unelevated.Active());
    const std::string missing = folder / "no-such-folder";
    TemporaryFolderOverride override(missing);
    CPrivateTempFolder privateFolder;
    EXPECT_FALSE(privateFolder.Create());

    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 8u);
    EXPECT_FALSE(Exists(missing));
    EXPECT_FALSE(Exists(destination));
    EXPECT_TRUE(TreeOf(temporary).empty());
}

} // namespace
} // namespace engine_test
