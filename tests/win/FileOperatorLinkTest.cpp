// The file operator never follows a link (a junction or symbolic link: a reparse point). Wine 8.0
// cannot make one: CreateSymbolicLinkW returns TRUE and makes nothing, FSCTL_SET_REPARSE_POINT
// fails with ERROR_NOT_SUPPORTED, and a Unix symbolic link shows as a plain folder. So a real
// folder stands in for the link and the attribute the operator reads marks it as one; its
// content stands for the files of the folder the link points at.
#include "fileops/CFileOperator.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "payload/ArchiveFormat.h"
#include "support/LinkMarkingOperator.h"
#include "support/NoteRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class FileOperatorLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        ASSERT_TRUE(op.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 1));
    }
    void MakeFile(const std::string& path, const std::string& content) {
        ::SHCreateDirectoryExW(nullptr, WideFromShiftJis(path.substr(0, path.rfind('\\'))).c_str(),
                               nullptr);
        ASSERT_TRUE(WriteWholeFile(path, content)) << path;
    }
    std::string Content(const std::string& path) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }
    std::string WriteArchiveFile(const std::vector<ArchiveEntry>& entries) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(WriteArchive(entries, bytes));
        const std::string path = folder / "payload.mca";
        EXPECT_TRUE(WriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }

    TempFolder folder;
    NoteRecorder recorder;
    LinkMarkingOperator op;
};

TEST_F(FileOperatorLinkTest, CollectFilesListsALinkButNeverEntersIt) {
    const std::string root = folder / "group";
    MakeFile(root + "\\a.lnk", "a");
    MakeFile(root + "\\planted\\victim.txt", "someone else's");
    op.links.insert(root + "\\planted");
    ASSERT_TRUE(op.CollectFiles(root.c_str(), true));
    Lines listed = op.GetFileList();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, Lines({root + "\\a.lnk", root + "\\planted"}));
    op.ClearList();
    ASSERT_TRUE(op.CollectFiles(root.c_str(), false));
    EXPECT_EQ(op.GetFileList(), Lines({root + "\\a.lnk"}));
}

TEST_F(FileOperatorLinkTest, DeleteTreeLeavesALinkAndNothingBehindItGoes) {
    // The run's files go; the link is refused as a folder to remove (a removal never goes
    // through a link, nor removes one), so it stays, with everything behind it, and the tree
    // reports the folder it could not remove.
    const std::string root = folder / "group";
    MakeFile(root + "\\Quendo.lnk", "run's");
    MakeFile(root + "\\sub\\b.txt", "run's");
    MakeFile(root + "\\sub\\planted\\victim.txt", "someone else's");
    op.links.insert(root + "\\sub\\planted");
    ASSERT_TRUE(op.SetSource(root.c_str()));
    EXPECT_FALSE(op.DeleteTree(false));
    EXPECT_EQ(op.GetErrorCode(), 20u);

    EXPECT_EQ(Content(root + "\\sub\\planted\\victim.txt"), "someone else's");
    EXPECT_FALSE(FileExists(root + "\\Quendo.lnk"));
    EXPECT_FALSE(FileExists(root + "\\sub\\b.txt"));
    for (const std::string& line : recorder.Lines({"DeleteFile"}))
        EXPECT_EQ(line.find("victim"), std::string::npos) << line;
    const Lines folders = recorder.Lines({"DeleteDirectory"});
    EXPECT_NE(std::find(folders.begin(), folders.end(),
                        "DeleteDirectory " + root + "\\sub\\planted"),
              folders.end());
}

struct LinkPlace {
    const char* name;
    const char* link; // below the destination
};

class DivideLinkTest : public FileOperatorLinkTest,
                       public ::testing::WithParamInterface<LinkPlace> {};

TEST_P(DivideLinkTest, TheSplitDoesNotWriteThroughALink) {
    // A link at an entry's path or at a folder on the way to it fails that entry with 17
    // before anything is written through it; the entries before it are written.
    const std::string destination = folder / "inst";
    MakeFile(destination + "\\docs\\Help.txt", "behind the link");
    op.links.insert(destination + "\\" + GetParam().link);
    ASSERT_TRUE(op.SetDestination(destination.c_str()));
    const std::vector<ArchiveEntry> entries = {{"Quendo.exe", {'e'}},
                                               {"docs\\Help.txt", {'h'}},
                                               {"Purgo.exe", {'p'}}};
    EXPECT_FALSE(op.Divide(WriteArchiveFile(entries).c_str()));
    EXPECT_EQ(op.GetErrorCode(), 17u);
    EXPECT_EQ(Content(destination + "\\docs\\Help.txt"), "behind the link");
    EXPECT_EQ(Content(destination + "\\Quendo.exe"), "e");
    EXPECT_FALSE(FileExists(destination + "\\Purgo.exe"));
    EXPECT_EQ(op.GetWrittenFiles(), Lines({destination + "\\Quendo.exe"}));
    EXPECT_TRUE(op.Journal().ReplacedFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Places, DivideLinkTest,
                         ::testing::Values(LinkPlace{"AtTheFile", "docs\\Help.txt"},
                                           LinkPlace{"AtAFolderOnTheWay", "docs"}),
                         [](const ::testing::TestParamInfo<LinkPlace>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
