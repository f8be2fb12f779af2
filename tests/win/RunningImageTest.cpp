// The running executable's own file held open: what it lets other openers do, and how it tells
// its own file from another one at a given path.
#include "app/CRunningImage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::string ModulePath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(RunningImage, HeldFileCanBeReadButNotRenamedOrWritten) {
    // While it is held, the test program's own file opens for reading (as the decoder opens
    // it) but not for writing, and it can be neither renamed nor replaced. (The wizard test
    // "swap" shows the same from another process, and the rename going through once the
    // installer has ended.)
    const std::string self = ModulePath();
    TempFolder folder;
    const std::string moved = folder / "moved.exe";
    {
        CRunningImage image;
        ASSERT_TRUE(image.Open());
        EXPECT_STRCASEEQ(image.GetPath().c_str(), self.c_str());
        UniqueFile reader(::CreateFileA(self.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(reader);
        UniqueFile writer(::CreateFileA(self.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_FALSE(writer);
        EXPECT_FALSE(::MoveFileExA(self.c_str(), moved.c_str(), 0));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(::CopyFileA(self.c_str(), self.c_str(), FALSE));
    }
}

TEST(RunningImage, SameFileByVolumeAndIndexNotByName) {
    // The own file under another spelling of its path is the same file; a byte-for-byte copy
    // is not; a missing path or no open file is never the same.
    TempFolder folder;
    const std::string self = ModulePath();
    const std::string copy = folder / "copy.exe";
    ASSERT_TRUE(::CopyFileA(self.c_str(), copy.c_str(), FALSE));
    CRunningImage closed;
    EXPECT_FALSE(closed.IsSameFile(self.c_str()));

    CRunningImage image;
    ASSERT_TRUE(image.Open());
    EXPECT_TRUE(image.IsSameFile(self.c_str()));
    std::string other = self;
    const std::size_t slash = other.rfind('\\');
    other.insert(slash, "\\.");
    EXPECT_TRUE(image.IsSameFile(other.c_str())) << other;
    EXPECT_FALSE(image.IsSameFile(copy.c_str()));
    EXPECT_FALSE(image.IsSameFile((folder / "missing.exe").c_str()));
    EXPECT_FALSE(image.IsSameFile(nullptr));
}

} // namespace
