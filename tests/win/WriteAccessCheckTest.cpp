// Who may change a file or folder, decided from its owner and DACL: the administrators and the
// running account may; anyone else's right to change it, or ownership, makes it open to others.
// First on descriptors (Wine keeps no DACL on files), then on folders and files under Wine as
// far as Wine shows their DACL, and the check of an installation destination with the folders
// above it.
#include "fileops/CWriteAccessCheck.h"
#include "fileops/CFolderSecurity.h"
#include "fileops/PlatformPaths.h"

#include "support/SecurityView.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The running account of these cases: an elevated administrator's own account.
const char kUser[] = "S-1-5-21-1-2-3-1001";

struct DecisionCase {
    const char* name;
    const wchar_t* sddl;
    CWriteAccessCheck::Result expected;
};

class WriteAccessDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(WriteAccessDecisionTest, DecidesFromTheOwnerAndEveryAllowingEntry) {
    const DecisionCase& c = GetParam();
    SddlDescriptor descriptor(c.sddl);
    ASSERT_NE(descriptor.Get(), nullptr) << ::GetLastError();
    const CWriteAccessCheck check(CRunningAccount(true, SidFromText(kUser)));
    EXPECT_EQ(check.Check(descriptor.Get()), c.expected);
}

#define PROGRAM_FILES L"(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"
#define TRUSTED_INSTALLER L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"

const DecisionCase kDecisions[] = {
    {"ProgramFilesLike", L"O:BAD:P" PROGRAM_FILES, CWriteAccessCheck::kProtected},
    {"OwnedByTrustedInstaller",
     L"O:" TRUSTED_INSTALLER L"D:(A;OICI;FA;;;" TRUSTED_INSTALLER L")" PROGRAM_FILES,
     CWriteAccessCheck::kProtected},
    {"OwnedBySystem", L"O:SYD:" PROGRAM_FILES, CWriteAccessCheck::kProtected},
    {"OwnedAndWritableByTheRunningAccount",
     L"O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;S-1-5-21-1-2-3-1001)" PROGRAM_FILES,
     CWriteAccessCheck::kProtected},
    {"EveryoneReadsAndExecutes", L"O:BAD:" PROGRAM_FILES L"(A;;0x1200a9;;;WD)",
     CWriteAccessCheck::kProtected},
    {"CreatorOwnerStandsForATrustedCreator", L"O:BAD:" PROGRAM_FILES L"(A;OICIIO;GA;;;CO)",
     CWriteAccessCheck::kProtected},
    {"DenialsGrantNothing", L"O:BAD:(D;;FA;;;BU)" PROGRAM_FILES, CWriteAccessCheck::kProtected},
    {"UsersModify", L"O:BAD:" PROGRAM_FILES L"(A;OICI;0x1301bf;;;BU)",
     CWriteAccessCheck::kOpenToOthers},
    {"AuthenticatedUsersMakeFolders", L"O:BAD:" PROGRAM_FILES L"(A;;0x4;;;AU)",
     CWriteAccessCheck::kOpenToOthers},
    {"EveryoneGenericWrite", L"O:BAD:" PROGRAM_FILES L"(A;;GW;;;WD)",
     CWriteAccessCheck::kOpenToOthers},
    {"UsersWriteAttributesOnly", L"O:BAD:" PROGRAM_FILES L"(A;;0x100;;;BU)",
     CWriteAccessCheck::kOpenToOthers},
    {"UsersChangeTheDacl", L"O:BAD:" PROGRAM_FILES L"(A;;WD;;;BU)",
     CWriteAccessCheck::kOpenToOthers},
    {"AnotherUserDeletes", L"O:BAD:" PROGRAM_FILES L"(A;;SD;;;S-1-5-21-1-2-3-1002)",
     CWriteAccessCheck::kOpenToOthers},
    // What only objects made inside inherit counts: the installation's files would get it.
    {"UsersWriteWhatIsMadeInside", L"O:BAD:" PROGRAM_FILES L"(A;OICIIO;GA;;;BU)",
     CWriteAccessCheck::kOpenToOthers},
    // CREATOR GROUP becomes the creator's primary group, Domain Users say.
    {"CreatorGroupWritesWhatIsMadeInside", L"O:BAD:" PROGRAM_FILES L"(A;OICIIO;GA;;;CG)",
     CWriteAccessCheck::kOpenToOthers},
    // An owner may always rewrite the DACL.
    {"OwnedByUsers", L"O:BUD:" PROGRAM_FILES, CWriteAccessCheck::kOpenToOthers},
    {"OwnedByAnotherUser", L"O:S-1-5-21-1-2-3-1002D:" PROGRAM_FILES,
     CWriteAccessCheck::kOpenToOthers},
};

INSTANTIATE_TEST_SUITE_P(Descriptors, WriteAccessDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(WriteAccessCheckTest, ANullDaclLetsEveryoneIn) {
    // A DACL that is present but null checks no access at all (Wine's SDDL reader makes an
    // empty one of "NO_ACCESS_CONTROL", so it is built here).
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    const CRunningAccount::Sid administrators = SidFromText("S-1-5-32-544");
    ASSERT_TRUE(::SetSecurityDescriptorOwner(&descriptor, administrators.Get(), FALSE));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    const CWriteAccessCheck check(CRunningAccount(true, SidFromText(kUser)));
    EXPECT_EQ(check.Check(&descriptor), CWriteAccessCheck::kOpenToOthers);
}

// ---- On the disk, under the account that runs the tests ----

class WriteAccessOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    // A folder given the installation's DACL at creation.
    std::string Protected(const std::string& name) {
        CRunningAccount account;
        EXPECT_TRUE(account.Read());
        CFolderSecurity security;
        EXPECT_TRUE(security.MakeForInstallation(account));
        EXPECT_TRUE(CreateFolderAt(folder / name, security.Attributes()));
        return folder / name;
    }
    // A folder whose DACL lets Users (and Everyone) change it.
    std::string Open(const std::string& name) {
        EXPECT_TRUE(CreateFolderAt(folder / name));
        EXPECT_TRUE(SetDacl(folder / name, kOpenToUsers));
        return folder / name;
    }

    TempFolder folder;
    CWriteAccessCheck check;
};

TEST_F(WriteAccessOnDiskTest, FilesAndFoldersAsTheSystemShowsThem) {
    // A folder and a file made by the running account are its own; with a DACL that lets
    // Users change them they are open to others; a path that is not there is missing.
    ASSERT_TRUE(WriteWholeFile(folder / "record.ini", "[Installed]\r\n"));
    EXPECT_EQ(check.Check(folder.Path()), CWriteAccessCheck::kProtected);
    EXPECT_EQ(check.Check(folder / "record.ini"), CWriteAccessCheck::kProtected);
    EXPECT_EQ(check.Check(Protected("Quendo")), CWriteAccessCheck::kProtected);
    EXPECT_EQ(check.Check(Open("Shared")), CWriteAccessCheck::kOpenToOthers);
    ASSERT_TRUE(SetDacl(folder / "record.ini", kOpenToUsers));
    EXPECT_EQ(check.Check(folder / "record.ini"), CWriteAccessCheck::kOpenToOthers);
    EXPECT_EQ(check.Check(folder / "none"), CWriteAccessCheck::kMissing);
    EXPECT_EQ(check.Check(folder / "none\\deeper"), CWriteAccessCheck::kMissing);
}

TEST_F(WriteAccessOnDiskTest, ADestinationIsCheckedWithEveryFolderAboveIt) {
    // A destination passes when it and every existing folder above it are out of others'
    // reach, whether it exists yet or not; otherwise the first folder found open, from the
    // destination up, is named.
    const struct {
        const char* destination;
        CWriteAccessCheck::Result expected;
        const char* failed; // below the test's folder; "" for none
    } cases[] = {
        {"Quendo", CWriteAccessCheck::kProtected, ""},
        {"Missing", CWriteAccessCheck::kProtected, ""},
        {"Missing\\Deeper\\Quendo", CWriteAccessCheck::kProtected, ""},
        {"Quendo\\Sub", CWriteAccessCheck::kProtected, ""},
        {"Shared", CWriteAccessCheck::kOpenToOthers, "Shared"},
        {"Shared\\Quendo", CWriteAccessCheck::kOpenToOthers, "Shared"},
        {"Shared\\Missing\\Quendo", CWriteAccessCheck::kOpenToOthers, "Shared"},
        {"Shared\\Inner", CWriteAccessCheck::kOpenToOthers, "Shared"},
    };
    Protected("Quendo");
    Open("Shared");
    Protected("Shared\\Inner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        std::string failed;
        EXPECT_EQ(check.CheckDestination(folder / c.destination, failed), c.expected);
        EXPECT_EQ(failed, *c.failed ? folder / c.failed : std::string());
    }
}

} // namespace
