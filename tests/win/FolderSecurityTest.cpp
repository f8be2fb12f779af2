// The descriptors of the folders that the installer creates, entry by entry: the installation
// folder's (as Program Files has it) and the private temporary folder's, for an elevated and an
// unelevated account; then what the system holds for a folder created with one.
#include "fileops/CFolderSecurity.h"
#include "fileops/PlatformPaths.h"

#include "support/SecurityView.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

const char kAdministrators[] = "S-1-5-32-544";
const char kSystem[] = "S-1-5-18";
const char kUsers[] = "S-1-5-32-545";
const char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const char kUser[] = "S-1-5-21-1-2-3-1001";
// Access allowed (type 0), passed to files and subfolders (OBJECT_INHERIT | CONTAINER_INHERIT).
const int kAllowed = 0;
const int kInherited = 3;
const DWORD kFull = 0x1f01ff;        // FILE_ALL_ACCESS
const DWORD kReadExecute = 0x1200a9; // Program Files' "read and execute"

struct DescriptorCase {
    const char* name;
    bool installation; // MakeForInstallation, else MakePrivate
    bool elevated;
    const char* owner; // "" for none: the system's default then applies
    std::vector<std::string> entries;
};

class FolderDescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(FolderDescriptorTest, HasExactlyTheseEntriesProtectedAndInherited) {
    // The descriptor has the listed owner and entries in this order, every one passed on to
    // what is made inside, and its DACL is protected: nothing comes from the parent.
    const DescriptorCase& c = GetParam();
    const CRunningAccount account(c.elevated, SidFromText(kUser));
    CFolderSecurity security;
    ASSERT_TRUE(c.installation ? security.MakeForInstallation(account)
                               : security.MakePrivate(account));
    ASSERT_NE(security.Attributes(), nullptr);
    EXPECT_EQ(security.Attributes()->lpSecurityDescriptor, security.Descriptor());
    EXPECT_FALSE(security.Attributes()->bInheritHandle);
    EXPECT_TRUE(::IsValidSecurityDescriptor(security.Descriptor()));
    const SecurityView view = ViewOf(security.Descriptor());
    ASSERT_TRUE(view.read);
    EXPECT_EQ(view.owner, c.owner);
    EXPECT_TRUE(view.isProtected);
    EXPECT_TRUE(view.hasDacl);
    EXPECT_EQ(view.entries, c.entries);
}

const DescriptorCase kDescriptors[] = {
    {"InstallationElevated",
     true,
     true,
     kAdministrators,
     {Entry(kAllowed, kInherited, kFull, kAdministrators),
      Entry(kAllowed, kInherited, kFull, kSystem),
      Entry(kAllowed, kInherited, kFull, kTrustedInstaller),
      Entry(kAllowed, kInherited, kReadExecute, kUsers)}},
    {"InstallationForTheUserAlone",
     true,
     false,
     "",
     {Entry(kAllowed, kInherited, kFull, kAdministrators),
      Entry(kAllowed, kInherited, kFull, kSystem),
      Entry(kAllowed, kInherited, kFull, kTrustedInstaller),
      Entry(kAllowed, kInherited, kFull, kUser),
      Entry(kAllowed, kInherited, kReadExecute, kUsers)}},
    {"PrivateElevated",
     false,
     true,
     kAdministrators,
     {Entry(kAllowed, kInherited, kFull, kAdministrators),
      Entry(kAllowed, kInherited, kFull, kSystem)}},
    {"PrivateForTheUserAlone", false, false, "", {Entry(kAllowed, kInherited, kFull, kUser)}},
};

INSTANTIATE_TEST_SUITE_P(Accounts, FolderDescriptorTest, ::testing::ValuesIn(kDescriptors),
                         [](const ::testing::TestParamInfo<DescriptorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FolderSecurityTest, AnAccountWithoutItsUserMakesNothing) {
    // An unelevated account whose user SID is unknown has no one to grant the folder to.
    const CRunningAccount unknown(false, CRunningAccount::Sid());
    CFolderSecurity security;
    EXPECT_FALSE(security.MakePrivate(unknown));
    EXPECT_FALSE(security.MakeForInstallation(unknown));
    EXPECT_EQ(security.Attributes(), nullptr);
}

TEST(FolderSecurityTest, AFolderCreatedWithTheInstallationDescriptorHoldsIt) {
    // Read back from the system: under Windows the same entries as given (the running
    // account's); under Wine, which keeps only mode bits, the folder loses the Everyone entry
    // that a folder created beside it without a descriptor has: nothing lets others in.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    CRunningAccount account;
    ASSERT_TRUE(account.Read());
    CFolderSecurity security;
    ASSERT_TRUE(security.MakeForInstallation(account));
    ASSERT_TRUE(CreateFolderAt(folder / "Quendo", security.Attributes()));
    ASSERT_TRUE(CreateFolderAt(folder / "Plain"));
    const SecurityView created = ReadSecurity(folder / "Quendo");
    const SecurityView plain = ReadSecurity(folder / "Plain");
    ASSERT_TRUE(created.read);
    ASSERT_TRUE(plain.read);
    if (IsWine()) {
        const std::string user = SidText(account.User().Get());
        EXPECT_EQ(created.entries,
                  std::vector<std::string>({Entry(kAllowed, kInherited, kFull, kSystem),
                                            Entry(kAllowed, kInherited, kFull, user)}));
        EXPECT_EQ(plain.entries,
                  std::vector<std::string>({Entry(kAllowed, kInherited, kFull, kSystem),
                                            Entry(kAllowed, kInherited, kFull, user),
                                            Entry(kAllowed, kInherited, kReadExecute, "S-1-1-0")}));
    } else {
        EXPECT_EQ(created.entries, ViewOf(security.Descriptor()).entries);
        EXPECT_TRUE(created.isProtected);
        if (account.IsElevated()) {
            EXPECT_EQ(created.owner, kAdministrators);
        }
    }
}

} // namespace
