// What is removed or written into through a handle must be what its path names: a path that
// reaches the file or folder another way (a folder on the way swapped for a junction, a drive
// letter mapped elsewhere) is refused, and nothing is removed.
//
// Wine makes no junctions, but its drive Z: is the Unix root, so Z:\<the prefix>\drive_c\x opens
// the same folder as C:\x, and the system's final path of a handle opened through it is C:\x.
// (Wine's DefineDosDeviceW reports success but makes no drive that files can be opened through.)
// Where there is no such second path, the tests are skipped.
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"
#include "winlib/UniqueHandle.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Another path to the same place as path (a folder or a file in a folder), or "" when this
// system offers none.
std::string AnotherPathTo(const std::string& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName != nullptr) {
        char* name = unixName(WideFromShiftJis(path).c_str());
        if (name == nullptr)
            return std::string();
        std::string other = std::string("Z:") + name;
        ::HeapFree(::GetProcessHeap(), 0, name);
        for (char& c : other) {
            if (c == '/')
                c = '\\';
        }
        return PathAttributes(other) == INVALID_FILE_ATTRIBUTES ? std::string() : other;
    }
    return std::string();
}

class FinalPathCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        ASSERT_TRUE(CreateFolderAt(emptyFolder));
        ASSERT_TRUE(WriteWholeFile(file, "kept"));
        otherToFolder = AnotherPathTo(emptyFolder);
        otherToFile = AnotherPathTo(file);
        if (otherToFolder.empty() || otherToFile.empty())
            GTEST_SKIP() << "no second path to a folder on this system";
    }

    TempFolder folder;
    const std::string emptyFolder = folder / "Empty";
    const std::string file = folder / "File.txt";
    std::string otherToFolder;
    std::string otherToFile;
};

TEST_F(FinalPathCheckTest, NothingIsRemovedThroughAnotherPath) {
    struct Case {
        const char* what;
        const std::string& path;
        bool folder;
        const std::string& real;
    } const cases[] = {
        {"file", otherToFile, false, file},
        {"empty folder", otherToFolder, true, emptyFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RemoveThroughHandle(c.path, c.folder));
        EXPECT_NE(PathAttributes(c.real), INVALID_FILE_ATTRIBUTES);
    }
    // The same removals by the paths themselves succeed: the refusal above was the path's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(RemoveThroughHandle(c.real, c.folder));
        EXPECT_EQ(PathAttributes(c.real), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(FinalPathCheckTest, AFolderIsHeldForWritingOnlyByItsOwnPath) {
    EXPECT_FALSE(UniqueFile(OpenFolderAsIs(otherToFolder)));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(UniqueFile(OpenFolderAsIs(file))) << "a file is no folder";
    EXPECT_FALSE(UniqueFile(OpenFolderAsIs(folder / "Missing")));

    UniqueFile held(OpenFolderAsIs(emptyFolder));
    ASSERT_TRUE(held);
    // (This held only once the handle had access to the folder's content: one that may read the
    // attributes alone takes no part in the sharing checks, on Windows as under Wine.)
    // Held, the folder can be neither renamed nor removed (and so not replaced by a link).
    EXPECT_FALSE(MoveFileAt(emptyFolder, folder / "Moved", 0));
    EXPECT_FALSE(RemoveFolderAt(emptyFolder));
    EXPECT_NE(PathAttributes(emptyFolder), INVALID_FILE_ATTRIBUTES);
    // Writing into it is not hindered.
    EXPECT_TRUE(WriteWholeFile(emptyFolder + "\\Link.lnk", "x"));
}

} // namespace
