// The installation folder's protection in a real run: the folders the run creates for the
// destination get the installation's DACL before anything goes into them, and a destination
// that others can change, or that lies in a folder others can move aside, fails the run with
// 17 without a file written into it.
#include "engine/EngineErrorText.h"
#include "fileops/CFolderSecurity.h"
#include "fileops/PlatformPaths.h"

#include "InstallEngineTestKit.h"
#include "support/SecurityView.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace engine_test {
namespace {

std::string Failed(WORD code) {
    return std::string("Failed ") + EngineErrorText(code);
}

using InstallDestinationSecurityTest = InstallFixture;

TEST_F(InstallDestinationSecurityTest, FoldersTheRunCreatesForTheDestinationGetItsDacl) {
    // Apps and Apps\Quendo do not exist: both are created first, outermost first, with the
    // installation's DACL; read back, Windows shows its entries and Wine the mode it made of
    // them (no Everyone entry, which the test's own folder has).
    destination = folder / "Apps\\Quendo";
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    ASSERT_TRUE(engine.Install()) << engine.GetErrorCode();
    const Lines created = recorder.Lines({"CreateDirectory"});
    ASSERT_GE(created.size(), 2u);
    EXPECT_EQ(created[0], "CreateDirectory " + folder / "Apps");
    EXPECT_EQ(created[1], "CreateDirectory " + destination);

    CRunningAccount account;
    ASSERT_TRUE(account.Read());
    CFolderSecurity expected;
    ASSERT_TRUE(expected.MakeForInstallation(account));
    const std::string user = SidText(account.User().Get());
    if (IsWine()) {
        EXPECT_EQ(ReadSecurity(folder.Path()).entries.back(),
                  Entry(0, 3, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, "S-1-1-0"));
    }
    for (const std::string& made : {folder / "Apps", destination}) {
        SCOPED_TRACE(made);
        const SecurityView view = ReadSecurity(made);
        ASSERT_TRUE(view.read);
        if (IsWine()) {
            EXPECT_EQ(view.entries, Lines({Entry(0, 3, FILE_ALL_ACCESS, "S-1-5-18"),
                                           Entry(0, 3, FILE_ALL_ACCESS, user)}));
        } else {
            EXPECT_TRUE(view.isProtected);
            EXPECT_EQ(view.entries, ViewOf(expected.Descriptor()).entries);
        }
    }
    const ArchiveEntry help = QuendoArchive()[2];
    EXPECT_EQ(Content(destination + "\\" + help.name),
              std::string(help.data.begin(), help.data.end()));
}

TEST_F(InstallDestinationSecurityTest, ADestinationOthersCanChangeFailsTheRunWith17) {
    // The folder exists with a DACL that lets Users (and Everyone) change it, and holds a file
    // of someone's. The run decodes, finds the folder, refuses it before writing anything into
    // it and leaves it as it was.
    ASSERT_TRUE(CreateFolderAt(destination));
    WriteFile("Quendo\\version.dll", "planted");
    ASSERT_TRUE(SetDacl(destination, kOpenToUsers));
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    AddProgramShortcuts(engine);
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 17u);
    EXPECT_EQ(recorder.Lines().back(), Failed(17));
    EXPECT_EQ(ClosingMessages(), 1);
    EXPECT_TRUE(recorder.Lines({"Divide", "CreateDirectory", "CreateShortCut"}).empty());
    EXPECT_EQ(TreeOf(destination), Lines({"version.dll"}));
    EXPECT_FALSE(FolderExists(GroupFolder()));
}

TEST_F(InstallDestinationSecurityTest, ADestinationInAFolderOthersCanMoveFailsAndGoesAgain) {
    // Shared lets others delete and rename what it holds, so a folder made in it could be moved
    // aside and replaced: the run creates the destination, refuses it with 17, and removes it
    // again; Shared stays.
    ASSERT_TRUE(CreateFolderAt(folder / "Shared"));
    ASSERT_TRUE(SetDacl(folder / "Shared", kOpenToUsers));
    destination = folder / "Shared\\Quendo";
    CInstallEngine engine;
    Configure(engine, WriteInstaller());
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 17u);
    EXPECT_EQ(recorder.Lines({"CreateDirectory", "DeleteDirectory", "Divide"}),
              Lines({"CreateDirectory " + destination, "DeleteDirectory " + destination}));
    EXPECT_TRUE(FolderExists(folder / "Shared"));
    EXPECT_TRUE(TreeOf(folder / "Shared").empty());
}

} // namespace
} // namespace engine_test
