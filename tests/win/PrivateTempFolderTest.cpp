// The run's private temporary folder under Wine: its DACL read back from the system, its
// removal with the file made in it, and the run that fails when it cannot be made.
#include "fileops/CPrivateTempFolder.h"
#include "fileops/PlatformPaths.h"

#include "InstallEngineTestKit.h"
#include "winlib/UniqueHandle.h"

#include <aclapi.h>
#include <sddl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine_test {
namespace {

// The SIDs of the accounts that should own the folder alone, as text: Administrators and
// SYSTEM for an elevated process, the user otherwise.
std::vector<std::string> ExpectedAccounts(bool& elevated) {
    HANDLE raw = nullptr;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw));
    UniqueKernelHandle token(raw);
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    elevated = ::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation,
                                     &size) &&
               elevation.TokenIsElevated;
    if (elevated)
        return {"S-1-5-32-544", "S-1-5-18"};
    std::vector<unsigned char> buffer(256);
    EXPECT_TRUE(::GetTokenInformation(token.Get(), TokenUser, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &size));
    char* text = nullptr;
    EXPECT_TRUE(::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                         &text));
    const std::string user = text ? text : "";
    ::LocalFree(text);
    return {user};
}

struct Acl {
    bool isProtected = false;
    std::vector<std::string> allowed; // SIDs of the access-allowed entries, in order
    std::vector<DWORD> masks;
    int otherEntries = 0;
};

Acl ReadAcl(const std::string& folder) {
    Acl result;
    UniqueFile handle(::CreateFileA(folder.c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    EXPECT_TRUE(handle) << folder;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(::GetSecurityInfo(handle.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    if (descriptor == nullptr)
        return result;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    result.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ::GetAce(dacl, i, &ace);
        const ACE_HEADER* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            ++result.otherEntries;
            continue;
        }
        ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        char* text = nullptr;
        ::ConvertSidToStringSidA(&allowed->SidStart, &text);
        result.allowed.push_back(text ? text : "");
        result.masks.push_back(allowed->Mask);
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return result;
}

// Wine 8 keeps no file DACLs (probed: a DACL given at creation or set later is not stored): it
// maps the DACL to the Unix mode bits and reads back one made from them, SYSTEM and the Unix
// owner with full access, and Everyone (WD) when others may read. There the folder's DACL can
// show only that no one else is let in.
bool IsWine() {
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

bool Exists(const std::string& path) {
    return PathAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

using PrivateTempFolderTest = InstallFixture;

TEST_F(PrivateTempFolderTest, OnlyTheInstallingAccountHasAccessAndAllGoesWithTheObject) {
    // The folder lies under the temporary path with a name of its own for each object; its
    // DACL is protected and allows only the installing account; the file made in it and the
    // folder itself are gone when the object ends.
    bool elevated = false;
    const std::vector<std::string> accounts = ExpectedAccounts(elevated);
    std::printf("process %s elevated\n", elevated ? "is" : "is not");
    std::string path;
    std::string file;
    {
        CPrivateTempFolder first;
        CPrivateTempFolder second;
        ASSERT_TRUE(first.Create());
        ASSERT_TRUE(second.Create());
        path = first.GetPath();
        EXPECT_EQ(path.compare(0, temporary.size() + 1, temporary + "\\"), 0) << path;
        EXPECT_NE(path, second.GetPath());

        const Acl acl = ReadAcl(path);
        EXPECT_EQ(acl.otherEntries, 0);
        if (IsWine()) {
            for (const char* anyone : {"S-1-1-0", "S-1-5-32-545", "S-1-5-11"}) {
                EXPECT_EQ(std::count(acl.allowed.begin(), acl.allowed.end(), anyone), 0)
                    << anyone;
            }
            // The temporary path itself lets Everyone read: the folder's own DACL made the
            // difference.
            const Acl parent = ReadAcl(temporary);
            EXPECT_EQ(std::count(parent.allowed.begin(), parent.allowed.end(), "S-1-1-0"), 1);
        } else {
            EXPECT_TRUE(acl.isProtected);
            EXPECT_EQ(acl.allowed, accounts);
        }
        for (DWORD mask : acl.masks)
            EXPECT_EQ(mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS)) << std::hex << mask;

        ASSERT_TRUE(first.MakeFile("Tmp", file));
        EXPECT_EQ(file.compare(0, path.size() + 1, path + "\\"), 0) << file;
        EXPECT_TRUE(Exists(file));
    }
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(TreeOf(temporary).empty());
}

TEST_F(PrivateTempFolderTest, RunFailsWithCode8WhenTheFolderCannotBeMade) {
    // A temporary path that does not exist: no folder, so the run ends with code 8 before it
    // decodes, and nothing is made anywhere.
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

TEST_F(PrivateTempFolderTest, FolderGoneAfterSuccessAndAfterFailure) {
    // A run that installs and a run whose split fails (a payload without a separator) both
    // leave the temporary path as they found it.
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

} // namespace
} // namespace engine_test
