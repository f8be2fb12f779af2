// The run's journal under Wine: files set aside keep their bytes, times and attributes, come back
// on a restore and go on a discard; what cannot be set aside stays untouched.
#include "fileops/CRunJournal.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Everything the system keeps about a file that a rename must not change.
struct FileState {
    std::string bytes;
    DWORD attributes = 0;
    FILETIME created = {};
    FILETIME written = {};

    bool operator==(const FileState& other) const {
        return bytes == other.bytes && attributes == other.attributes &&
               ::CompareFileTime(&created, &other.created) == 0 &&
               ::CompareFileTime(&written, &other.written) == 0;
    }
};

FileState StateOf(const std::string& path) {
    FileState state;
    ReadWholeFile(path, state.bytes);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (::GetFileAttributesExW(WideFromShiftJis(path).c_str(), GetFileExInfoStandard, &data)) {
        state.attributes = data.dwFileAttributes;
        state.created = data.ftCreationTime;
        state.written = data.ftLastWriteTime;
    }
    return state;
}

// A file dated in 2001 and marked read-only and hidden, unlike anything the run writes.
void WriteOldFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    {
        UniqueFile file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        SYSTEMTIME time = {2001, 3, 0, 4, 5, 6, 7, 0};
        FILETIME old;
        ASSERT_TRUE(::SystemTimeToFileTime(&time, &old));
        ASSERT_TRUE(::SetFileTime(file.Get(), &old, &old, &old));
    }
    ASSERT_TRUE(SetPathAttributes(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

class RunJournalTest : public ::testing::Test {
protected:
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        ListFolder(folder.Path(), [&](const FolderEntry& entry) {
            names.push_back(entry.name);
            return true;
        });
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    CRunJournal journal;
};

TEST_F(RunJournalTest, ASetAsideFileComesBackWholeOnRestore) {
    // The old file leaves its place for the new one and, after the run's own file is gone,
    // returns with its bytes, times and attributes; no aside file is left.
    const std::string path = folder / "Quendo.exe";
    WriteOldFile(path, std::string(5000, 'o') + "old version");
    const FileState before = StateOf(path);
    ASSERT_TRUE(journal.SetAside(path));
    EXPECT_FALSE(FileExists(path));
    ASSERT_EQ(journal.ReplacedFiles().size(), 1u);
    EXPECT_EQ(StateOf(journal.ReplacedFiles()[0].aside), before);
    ASSERT_TRUE(WriteWholeFile(path, "new version"));
    journal.AddWrittenFile(path);

    EXPECT_TRUE(journal.RestoreReplaced());
    EXPECT_EQ(StateOf(path), before);
    EXPECT_EQ(Names(), Lines({"Quendo.exe"}));
    EXPECT_TRUE(journal.ReplacedFiles().empty());
}

TEST_F(RunJournalTest, DiscardDeletesTheSetAsideFilesEvenReadOnlyOnes) {
    const std::string path = folder / "Help.txt";
    WriteOldFile(path, "old help");
    ASSERT_TRUE(journal.SetAside(path));
    ASSERT_TRUE(WriteWholeFile(path, "new help"));
    EXPECT_TRUE(journal.DiscardReplaced());
    EXPECT_EQ(Names(), Lines({"Help.txt"}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "new help");
    EXPECT_TRUE(journal.ReplacedFiles().empty());
}

TEST_F(RunJournalTest, NothingToMoveIsNoFailure) {
    // No file, a folder, or a file this run wrote itself (a name the archive holds twice) is
    // left where it is: a restore must never bring the run's own file back.
    ASSERT_TRUE(CreateFolderAt(folder / "sub"));
    ASSERT_TRUE(WriteWholeFile(folder / "mine.txt", "run's own"));
    journal.AddWrittenFile(folder / "MINE.txt");
    EXPECT_TRUE(journal.SetAside(folder / "absent.txt"));
    EXPECT_TRUE(journal.SetAside(folder / "sub"));
    EXPECT_TRUE(journal.SetAside(folder / "mine.txt"));
    EXPECT_TRUE(journal.ReplacedFiles().empty());
    EXPECT_EQ(Names(), Lines({"mine.txt", "sub"}));
}

TEST_F(RunJournalTest, ATakenAsideNameIsSkippedAndKept) {
    // A file already bearing the first aside name (someone else's) is neither replaced nor
    // restored over: the next name is taken.
    ASSERT_TRUE(WriteWholeFile(folder / "~QS1.tmp", "someone's"));
    WriteOldFile(folder / "a.txt", "old a");
    const FileState before = StateOf(folder / "a.txt");
    ASSERT_TRUE(journal.SetAside(folder / "a.txt"));
    ASSERT_EQ(journal.ReplacedFiles().size(), 1u);
    EXPECT_EQ(journal.ReplacedFiles()[0].aside, folder / "~QS2.tmp");
    EXPECT_TRUE(journal.RestoreReplaced());
    EXPECT_EQ(StateOf(folder / "a.txt"), before);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder / "~QS1.tmp", bytes));
    EXPECT_EQ(bytes, "someone's");
}

TEST_F(RunJournalTest, AnOpenFileCannotBeSetAsideAndStays) {
    // Held open without delete sharing (a running program), the file cannot be renamed: the
    // journal says so and nothing changes.
    const std::string path = folder / "Quendo.exe";
    ASSERT_TRUE(WriteWholeFile(path, "running"));
    UniqueFile held(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(journal.SetAside(path));
    EXPECT_TRUE(journal.ReplacedFiles().empty());
    EXPECT_EQ(Names(), Lines({"Quendo.exe"}));
}

TEST_F(RunJournalTest, RestoreReplacesWhatTheRunLeftAndKeepsFailuresForLater) {
    // The run's file that could not be deleted is replaced by the old one; a file whose place
    // is blocked by a folder stays aside and listed.
    const std::string kept = folder / "kept.txt";
    const std::string blocked = folder / "blocked.txt";
    WriteOldFile(kept, "old kept");
    WriteOldFile(blocked, "old blocked");
    const FileState keptBefore = StateOf(kept);
    ASSERT_TRUE(journal.SetAside(kept));
    ASSERT_TRUE(journal.SetAside(blocked));
    ASSERT_TRUE(WriteWholeFile(kept, "run's version"));
    ASSERT_TRUE(CreateFolderAt(blocked));

    EXPECT_FALSE(journal.RestoreReplaced());
    EXPECT_EQ(StateOf(kept), keptBefore);
    ASSERT_EQ(journal.ReplacedFiles().size(), 1u);
    EXPECT_EQ(journal.ReplacedFiles()[0].path, blocked);
    EXPECT_TRUE(FileExists(journal.ReplacedFiles()[0].aside));
}

TEST_F(RunJournalTest, ClearForgetsWithoutTouchingTheDisk) {
    WriteOldFile(folder / "a.txt", "old");
    ASSERT_TRUE(journal.SetAside(folder / "a.txt"));
    journal.AddCreatedFolder(folder / "x");
    journal.AddWrittenFile(folder / "y");
    journal.Clear();
    EXPECT_TRUE(journal.CreatedFolders().empty());
    EXPECT_TRUE(journal.WrittenFiles().empty());
    EXPECT_TRUE(journal.ReplacedFiles().empty());
    EXPECT_EQ(Names(), Lines({"~QS1.tmp"}));
}

} // namespace
