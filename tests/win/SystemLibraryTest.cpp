// DLLs loaded at run time come from the system folder and from nowhere else, not even from the
// program's own folder, where the default search would find them first.
#include "fileops/CSystemLibrary.h"
#include "fileops/PlatformPaths.h"
#include "winlib/UniqueHandle.h"

#include <bcrypt.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

TEST(SystemLibraryTest, LoadsFromTheSystemFolderAndGivesItsExports) {
    // bcrypt.dll comes from the system folder; its random number generator is found and works;
    // a name it does not export gives null.
    CSystemLibrary bcrypt;
    ASSERT_TRUE(bcrypt.Load(L"bcrypt.dll")) << ::GetLastError();
    const auto generate = bcrypt.Get<decltype(&::BCryptGenRandom)>("BCryptGenRandom");
    ASSERT_NE(generate, nullptr);
    unsigned char first[16] = {};
    unsigned char second[16] = {};
    EXPECT_TRUE(
        BCRYPT_SUCCESS(generate(nullptr, first, sizeof first, BCRYPT_USE_SYSTEM_PREFERRED_RNG)));
    EXPECT_TRUE(
        BCRYPT_SUCCESS(generate(nullptr, second, sizeof second, BCRYPT_USE_SYSTEM_PREFERRED_RNG)));
    EXPECT_NE(std::string(first, first + 16), std::string(second, second + 16));
    EXPECT_EQ(bcrypt.Get<FARPROC>("NoSuchExport"), nullptr);

    std::string loaded;
    std::string system;
    ASSERT_TRUE(ModuleFilePath(::GetModuleHandleW(L"bcrypt.dll"), loaded));
    ASSERT_TRUE(SystemFolderPath(system));
    EXPECT_EQ(_stricmp(loaded.substr(0, loaded.rfind('\\')).c_str(), system.c_str()), 0) << loaded;
}

TEST(SystemLibraryTest, ADllBesideTheProgramIsNotTaken) {
    // QuendoCore.dll lies beside the test program (the demo's library, built with it): the
    // default search finds it there, the system library does not look there.
    UniqueModule beside(::LoadLibraryW(L"QuendoCore.dll"));
    ASSERT_TRUE(beside) << "QuendoCore.dll is not beside the test program";
    beside.Reset();
    CSystemLibrary library;
    EXPECT_FALSE(library.Load(L"QuendoCore.dll"));
    EXPECT_EQ(library.Get<FARPROC>("QuendoCoreVersion"), nullptr);
}

} // namespace
