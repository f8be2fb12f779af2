// The file operator's journal of the folders it created and the files it wrote, under Wine: the
// install engine relies on it to undo a run inside folders that were there before.
#include "fileops/CFileOperator.h"
#include "fileops/PlatformPaths.h"

#include "payload/ArchiveFormat.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

class FileOperatorJournalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    std::string MakeArchive(const std::vector<ArchiveEntry>& entries,
                            std::size_t keep = std::string::npos) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(WriteArchive(entries, bytes));
        const std::string path = folder / "payload.mca";
        EXPECT_TRUE(WriteWholeFile(path, std::string(bytes.begin(), bytes.end()).substr(0, keep)));
        return path;
    }

    TempFolder folder;
    CFileOperator op;
};

TEST_F(FileOperatorJournalTest, DivideEntersTheFoldersItMadeAndEveryFileItOpened) {
    // Only the folders that did not exist are entered, parents first; every output file is
    // entered when it is created, a name given twice twice, and a file cut off by the end of the
    // archive too, since it now exists.
    const std::string d = folder / "inst";
    ASSERT_TRUE(CreateFolderAt(d));
    ASSERT_TRUE(CreateFolderAt(d + "\\old"));
    ASSERT_TRUE(op.SetDestination(d.c_str()));
    const std::vector<ArchiveEntry> entries = {{"old\\a.txt", Bytes("a")},
                                               {"new\\deep\\b.txt", Bytes("b")},
                                               {"c.txt", Bytes("c")},
                                               {"c.txt", Bytes("cc")},
                                               {"e.txt", Bytes("eeee")}};
    std::vector<unsigned char> whole;
    ASSERT_TRUE(WriteArchive(entries, whole));
    EXPECT_FALSE(op.Divide(MakeArchive(entries, whole.size() - 2).c_str()));
    EXPECT_EQ(op.GetErrorCode(), 9u);
    EXPECT_EQ(op.GetCreatedFolders(), Lines({d + "\\new", d + "\\new\\deep"}));
    EXPECT_EQ(op.GetWrittenFiles(), Lines({d + "\\old\\a.txt", d + "\\new\\deep\\b.txt",
                                           d + "\\c.txt", d + "\\c.txt", d + "\\e.txt"}));
}

TEST_F(FileOperatorJournalTest, CopiesAndFolderCreationsAreEnteredOnlyWhenTheyHappen) {
    // A successful copy enters its new path; a failed copy, a folder that exists already and a
    // failed folder creation enter nothing. The journal grows until it is cleared.
    const std::string source = folder / "src.txt";
    ASSERT_TRUE(WriteWholeFile(source, "s"));
    ASSERT_TRUE(op.CreateDirectory((folder / "made").c_str()));
    EXPECT_TRUE(op.CreateDirectory((folder / "made").c_str()));
    EXPECT_FALSE(op.CreateDirectory((folder / "missing\\below").c_str()));
    ASSERT_TRUE(op.CopyFile(source.c_str(), (folder / "made\\copy.txt").c_str(), false));
    EXPECT_FALSE(op.CopyFile((folder / "none.txt").c_str(), (folder / "x.txt").c_str(), false));
    EXPECT_EQ(op.GetCreatedFolders(), Lines({folder / "made"}));
    EXPECT_EQ(op.GetWrittenFiles(), Lines({folder / "made\\copy.txt"}));

    ASSERT_TRUE(op.SetSource((folder / "made").c_str()));
    ASSERT_TRUE(op.SetDestination((folder / "tree").c_str()));
    ASSERT_TRUE(op.CopyTree(false));
    EXPECT_EQ(op.GetCreatedFolders(), Lines({folder / "made", folder / "tree"}));
    EXPECT_EQ(op.GetWrittenFiles(), Lines({folder / "made\\copy.txt", folder / "tree\\copy.txt"}));

    op.ClearJournal();
    EXPECT_TRUE(op.GetCreatedFolders().empty());
    EXPECT_TRUE(op.GetWrittenFiles().empty());
}

TEST_F(FileOperatorJournalTest, RemovalsLeaveTheJournalAlone) {
    // Deleting what was made does not change the journal: it tells what the object made, not
    // what still exists.
    ASSERT_TRUE(op.CreateDirectory((folder / "d").c_str()));
    ASSERT_TRUE(WriteWholeFile(folder / "s.txt", "s"));
    ASSERT_TRUE(op.CopyFile((folder / "s.txt").c_str(), (folder / "d\\f.txt").c_str(), false));
    ASSERT_TRUE(op.DeleteFile((folder / "d\\f.txt").c_str()));
    ASSERT_TRUE(op.DeleteDirectory((folder / "d").c_str()));
    EXPECT_EQ(op.GetCreatedFolders(), Lines({folder / "d"}));
    EXPECT_EQ(op.GetWrittenFiles(), Lines({folder / "d\\f.txt"}));
}

} // namespace
