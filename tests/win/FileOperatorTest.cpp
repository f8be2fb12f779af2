// CFileOperator against the real file system under Wine: notes, single items, drives and path
// lengths, folder listings and the tree operations.
#include "fileops/CFileOperator.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include "payload/ArchiveFormat.h"
#include "text/TextHelpers.h"
#include "support/NoteRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class FileOperatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        ASSERT_NE(recorder.Window(), nullptr);
        ASSERT_TRUE(op.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 1));
    }

    // A file of the given content, with its folders. (The parent is cut at the last real
    // backslash: 表 ends in the byte 0x5C.)
    void MakeFile(const std::string& path, const std::string& content = "x") {
        std::string folders = path.substr(0, MbsFindLastChar(path, '\\'));
        ::SHCreateDirectoryExW(nullptr, WideFromShiftJis(folders).c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(path, content)) << path;
    }
    void MakeFolder(const std::string& path) {
        ASSERT_EQ(::SHCreateDirectoryExW(nullptr, WideFromShiftJis(path).c_str(), nullptr),
                  ERROR_SUCCESS)
            << path;
    }
    // A path below the temporary folder of exactly length bytes.
    std::string PathOfLength(std::size_t length, char fill = 'p') const {
        std::string path = folder.Path() + "\\";
        path.append(length - path.size(), fill);
        return path;
    }
    std::string Content(const std::string& path) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }

    TempFolder folder;
    NoteRecorder recorder;
    CFileOperator op;
};

// ---- Notes ----

TEST_F(FileOperatorTest, NotifySendsTheNoticeAndReturnsTheReply) {
    // Notify sends its own notice with both texts ("" for absent ones), wParam = the parameter,
    // and returns what the window procedure returned.
    recorder.SetReply(1234);
    EXPECT_EQ(op.Notify("CopyFile", "C:\\a\\b.txt"), 1234);
    EXPECT_EQ(op.Notify(nullptr, nullptr), 1234);
    ASSERT_TRUE(op.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 9));
    op.Notify("Divide", "x");

    ASSERT_EQ(recorder.Records().size(), 3u);
    EXPECT_EQ(recorder.Records()[0].code, 1u);
    EXPECT_EQ(recorder.Records()[0].operation, "CopyFile");
    EXPECT_EQ(recorder.Records()[0].path, "C:\\a\\b.txt");
    EXPECT_EQ(recorder.Records()[1].operation, "");
    EXPECT_EQ(recorder.Records()[1].path, "");
    EXPECT_EQ(recorder.Records()[2].code, 9u);
}

TEST_F(FileOperatorTest, NoWindowAndNoMessageSwitchNotesOff) {
    // Window none with message 0 is accepted; Notify then sends nothing and returns 0, and the
    // operations still work.
    recorder.SetReply(77);
    ASSERT_TRUE(op.SetNotifyWindow(nullptr, 0, 1));
    EXPECT_EQ(op.Notify("CopyFile", "C:\\x"), 0);
    EXPECT_TRUE(op.CreateDirectory((folder / "quiet").c_str()));
    EXPECT_TRUE(FolderExists(folder / "quiet"));
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_EQ(op.GetErrorCode(), 0u);
}

TEST_F(FileOperatorTest, ExactlyOneOfWindowAndMessageIsRefused) {
    // A window without a message number, or a number without a window, fails with code 21 and
    // keeps the earlier setting.
    const struct {
        HWND window;
        UINT message;
    } cases[] = {{recorder.Window(), 0}, {nullptr, WM_INSTALL_NOTIFY}};
    for (const auto& c : cases) {
        CFileOperator fresh;
        ASSERT_TRUE(fresh.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 1));
        EXPECT_FALSE(fresh.SetNotifyWindow(c.window, c.message, 5));
        EXPECT_EQ(fresh.GetErrorCode(), 21u);
        recorder.Clear();
        fresh.Notify("Divide", "p");
        EXPECT_EQ(recorder.Lines(), Lines({"Divide p"}));
    }
}

TEST_F(FileOperatorTest, CreatePathCreatesEveryFolderInFrontOfTheLastBackslash) {
    // Both a\b\file.txt and a\b\ create a and then a\b, outermost first, each reported; the
    // text after the last backslash is never created.
    for (const std::string tail : {"file.txt", ""}) {
        TempFolder root;
        CFileOperator fresh;
        ASSERT_TRUE(fresh.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 1));
        recorder.Clear();
        const std::string a = root / "a";
        EXPECT_TRUE(fresh.CreatePath((a + "\\b\\" + tail).c_str()));
        EXPECT_EQ(recorder.Lines(),
                  Lines({"CreateDirectory " + a, "CreateDirectory " + a + "\\b"}));
        EXPECT_TRUE(FolderExists(a + "\\b"));
        EXPECT_FALSE(FileExists(a + "\\b\\file.txt"));
        EXPECT_FALSE(FolderExists(a + "\\b\\file.txt"));

        // Everything exists now: nothing more is created or reported.
        recorder.Clear();
        EXPECT_TRUE(fresh.CreatePath((a + "\\b\\" + tail).c_str()));
        EXPECT_TRUE(recorder.Records().empty());
    }
}

TEST_F(FileOperatorTest, CreatePathStopsAtAPartThatIsAFile) {
    // A leading part that exists as a file fails with code 12 and nothing below it is made.
    MakeFile(folder / "a");
    EXPECT_FALSE(op.CreatePath((folder / "a\\b\\file.txt").c_str()));
    EXPECT_EQ(op.GetErrorCode(), 12u);
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_TRUE(FileExists(folder / "a"));
}

TEST_F(FileOperatorTest, DoubleByteCharactersWithBackslashTrailBytesAreNotSplit) {
    // ソ (83 5C) and 表 (95 5C) end in the byte of a backslash; only real backslashes separate
    // folders, both when creating a path and when a folder name ends in such a character. In
    // 新ソフト and 図表 another character stands first: Wine drops the lone lead byte of a wrong
    // split, so a wrong split right after a backslash would name the parent folder and go
    // unnoticed.
    const std::string soft = folder / "新ソフト";
    ASSERT_TRUE(op.CreatePath((soft + "\\図表\\ソ\\f.txt").c_str()));
    EXPECT_EQ(recorder.Lines(),
              Lines({"CreateDirectory " + soft, "CreateDirectory " + soft + "\\図表",
                     "CreateDirectory " + soft + "\\図表\\ソ"}));
    EXPECT_TRUE(FolderExists(soft + "\\図表\\ソ"));

    // A source folder whose name ends in 0x5C still needs its separator appended.
    const std::string source = soft + "\\図表\\ソ";
    MakeFile(source + "\\図表.txt", "data");
    ASSERT_TRUE(op.CollectFiles(source.c_str(), false));
    EXPECT_EQ(op.GetFileList(), Lines({source + "\\図表.txt"}));

    ASSERT_TRUE(op.SetSource(source.c_str()));
    ASSERT_TRUE(op.SetDestination((folder / "図表").c_str()));
    ASSERT_TRUE(op.CopyTree(false));
    EXPECT_EQ(Content(folder / "図表\\図表.txt"), "data");
}

TEST_F(FileOperatorTest, CreateDirectoryReportsOnlyWhatItCreates) {
    // An existing folder succeeds without a note; a new folder is reported; a name that exists
    // as a file, or a missing parent, fails with code 11 after the note and without "Error".
    MakeFolder(folder / "old");
    EXPECT_TRUE(op.CreateDirectory((folder / "old").c_str()));
    EXPECT_TRUE(recorder.Records().empty());

    EXPECT_TRUE(op.CreateDirectory((folder / "new").c_str()));
    EXPECT_TRUE(FolderExists(folder / "new"));

    MakeFile(folder / "file");
    EXPECT_FALSE(op.CreateDirectory((folder / "file").c_str()));
    EXPECT_EQ(op.GetErrorCode(), 11u);
    EXPECT_FALSE(op.CreateDirectory((folder / "none\\sub").c_str()));
    EXPECT_EQ(op.GetErrorCode(), 11u);
    EXPECT_EQ(recorder.Lines(),
              Lines({"CreateDirectory " + (folder / "new"), "CreateDirectory " + (folder / "file"),
                     "CreateDirectory " + (folder / "none\\sub")}));
}

TEST_F(FileOperatorTest, CopyFileReportsTheNewPath) {
    // The note carries the new path; failIfExists is honoured; a failed copy gives code 15 with
    // no "Error" note; a later success keeps the code.
    MakeFile(folder / "from.txt", "new content");
    MakeFile(folder / "to.txt", "old");
    EXPECT_FALSE(op.CopyFile((folder / "from.txt").c_str(), (folder / "to.txt").c_str(), true));
    EXPECT_EQ(op.GetErrorCode(), 15u);
    EXPECT_EQ(Content(folder / "to.txt"), "old");

    EXPECT_TRUE(op.CopyFile((folder / "from.txt").c_str(), (folder / "to.txt").c_str(), false));
    EXPECT_EQ(Content(folder / "to.txt"), "new content");
    EXPECT_EQ(op.GetErrorCode(), 15u);

    EXPECT_FALSE(op.CopyFile((folder / "missing").c_str(), (folder / "copy.txt").c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 15u);
    const std::string to = "CopyFile " + (folder / "to.txt");
    EXPECT_EQ(recorder.Lines(), Lines({to, to, "CopyFile " + (folder / "copy.txt")}));
}

TEST_F(FileOperatorTest, FailedDeletionsAreFollowedByAnErrorNote) {
    // A read-only file fails DeleteFile with code 19 and a non-empty folder fails
    // DeleteDirectory with code 20, each announced and then reported as "Error" with its path.
    const std::string file = folder / "ro.txt";
    MakeFile(file);
    ASSERT_TRUE(SetPathAttributes(file, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(op.DeleteFile(file.c_str()));
    EXPECT_EQ(op.GetErrorCode(), 19u);
    EXPECT_TRUE(FileExists(file));

    const std::string full = folder / "full";
    MakeFile(full + "\\x.txt");
    EXPECT_FALSE(op.DeleteDirectory(full.c_str()));
    EXPECT_EQ(op.GetErrorCode(), 20u);
    EXPECT_TRUE(FolderExists(full));

    EXPECT_TRUE(op.DeleteFile((full + "\\x.txt").c_str()));
    EXPECT_TRUE(op.DeleteDirectory(full.c_str()));
    EXPECT_FALSE(FolderExists(full));

    EXPECT_EQ(
        recorder.Lines(),
        Lines({"DeleteFile " + file, "Error " + file, "DeleteDirectory " + full, "Error " + full,
               "DeleteFile " + full + "\\x.txt", "DeleteDirectory " + full}));
}

// ---- Drives and path lengths ----

TEST_F(FileOperatorTest, CheckDriveAcceptsOnlyWritableDriveTypes) {
    // Fixed drives pass; the CD-ROM R:, a letter without a drive and paths without a root
    // backslash (C:, relative, empty) fail.
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"C:\\", true},  {"C:\\Program Files\\Quendo", true}, {"Z:\\tmp", true},
        {"R:\\", false}, {"R:\\setup\\Quendo.exe", false},    {"Q:\\x", false},
        {"C:", false},   {"relative\\path", false},           {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(op.CheckDrive(c.path), c.accepted) << c.path;
    ASSERT_EQ(::GetDriveTypeA("R:\\"), static_cast<UINT>(DRIVE_CDROM)) << "test prefix lacks R:";
}

TEST_F(FileOperatorTest, DestinationMustBeOnAnAcceptedDriveButSourceMayNot) {
    // SetDestination refuses the CD-ROM and a bare "C:" with code 7 and empties the destination;
    // SetSource takes a path on the CD-ROM.
    for (const char* refused : {"R:\\Quendo", "C:"}) {
        ASSERT_TRUE(op.SetDestination(folder.Path().c_str()));
        EXPECT_FALSE(op.SetDestination(refused)) << refused;
        EXPECT_EQ(op.GetErrorCode(), 7u);
        EXPECT_EQ(op.GetDestinationPath(), "");
    }
    EXPECT_TRUE(op.SetSource("R:\\setup\\QuendoSetup.exe"));
    EXPECT_EQ(op.GetSourcePath(), "R:\\setup\\QuendoSetup.exe");
}

TEST_F(FileOperatorTest, OperationsOnTheCdRomAreRefused) {
    // Every operation that changes a path checks its drive first: code 7, no note.
    const std::string existing = folder / "a.txt";
    MakeFile(existing);
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"CreatePath", [&] { return op.CreatePath("R:\\a\\b.txt"); }},
        {"CopyFile", [&] { return op.CopyFile(existing.c_str(), "R:\\a.txt", false); }},
        {"DeleteFile", [&] { return op.DeleteFile("R:\\a.txt"); }},
        {"CreateDirectory", [&] { return op.CreateDirectory("R:\\a"); }},
        {"DeleteDirectory", [&] { return op.DeleteDirectory("R:\\a"); }},
        {"DeleteTree",
         [&] {
             EXPECT_TRUE(op.SetSource("R:\\a"));
             return op.DeleteTree(false);
         }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.second()) << c.first;
        EXPECT_EQ(op.GetErrorCode(), 7u) << c.first;
    }
    EXPECT_TRUE(recorder.Records().empty());
}

TEST_F(FileOperatorTest, PathsOf259BytesPassAnd260BytesFailWithCode10) {
    // Each operation that checks its paths takes a 259-byte path and refuses a 260-byte one
    // with code 10 before any note; a missing path is refused the same way.
    const std::string other = folder / "other.txt";
    MakeFile(other, "other");
    std::vector<unsigned char> emptyArchive;
    ASSERT_TRUE(WriteArchive({}, emptyArchive));
    const std::string archiveBytes(emptyArchive.begin(), emptyArchive.end());

    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare; // makes what the operation needs
        std::function<bool(CFileOperator&, const char*)> run;
    };
    const auto nothing = [](const std::string&) {};
    const auto file = [&](const std::string& path) { MakeFile(path, archiveBytes); };
    const auto makeFolder = [](const std::string& path) {
        ASSERT_TRUE(CreateFolderAt(path)) << path;
    };
    const std::string copy = folder / "copy.txt";
    const std::vector<Case> cases = {
        {"SetSource", nothing, [](CFileOperator& o, const char* p) { return o.SetSource(p); }},
        {"SetDestination", nothing,
         [](CFileOperator& o, const char* p) { return o.SetDestination(p); }},
        {"CreatePath", nothing, [](CFileOperator& o, const char* p) { return o.CreatePath(p); }},
        {"CopyFile existing", file,
         [&](CFileOperator& o, const char* p) { return o.CopyFile(p, copy.c_str(), false); }},
        {"CopyFile new", nothing,
         [&](CFileOperator& o, const char* p) { return o.CopyFile(other.c_str(), p, false); }},
        {"DeleteFile", file, [](CFileOperator& o, const char* p) { return o.DeleteFile(p); }},
        {"CreateDirectory", nothing,
         [](CFileOperator& o, const char* p) { return o.CreateDirectory(p); }},
        {"DeleteDirectory", makeFolder,
         [](CFileOperator& o, const char* p) { return o.DeleteDirectory(p); }},
        {"Divide", file,
         [&](CFileOperator& o, const char* p) {
             EXPECT_TRUE(o.SetDestination((folder / "out").c_str()));
             return o.Divide(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileOperator fresh;
        ASSERT_TRUE(fresh.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 1));
        const std::string fits = PathOfLength(259);
        c.prepare(fits);
        EXPECT_TRUE(c.run(fresh, fits.c_str()));
        EXPECT_EQ(fresh.GetErrorCode(), 0u);
        RemoveFolderAt(fits);
        DeleteFileAt(fits);

        const std::string tooLong = PathOfLength(260);
        recorder.Clear();
        EXPECT_FALSE(c.run(fresh, tooLong.c_str()));
        EXPECT_EQ(fresh.GetErrorCode(), 10u);
        EXPECT_TRUE(recorder.Records().empty());
    }
    EXPECT_FALSE(op.SetSource(nullptr));
    EXPECT_EQ(op.GetErrorCode(), 10u);
    EXPECT_FALSE(op.CopyFile(nullptr, other.c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 10u);
}

// ---- Listings ----

TEST_F(FileOperatorTest, CollectFilesListsFoldersBeforeTheirContents) {
    // With includeFolders every folder stands before everything below it; without, only files
    // are listed; hidden files are included; a second call appends to the list.
    const std::vector<std::string> files = {"a.txt", "s\\b.txt", "s\\t\\c.txt", "s\\t\\u\\d.txt",
                                            "v\\e.txt"};
    for (const std::string& name : files)
        MakeFile(folder / name);
    MakeFolder(folder / "s\\empty");
    ASSERT_TRUE(SetPathAttributes(folder / "v\\e.txt", FILE_ATTRIBUTE_HIDDEN));

    ASSERT_TRUE(op.CollectFiles(folder.Path().c_str(), true));
    const Lines& list = op.GetFileList();
    const Lines folders = {"s", "s\\t", "s\\t\\u", "s\\empty", "v"};
    EXPECT_EQ(list.size(), files.size() + folders.size());
    for (const std::string& name : folders)
        EXPECT_NE(std::find(list.begin(), list.end(), folder / name), list.end()) << name;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string parent = list[i].substr(0, MbsFindLastChar(list[i], '\\'));
        if (parent == folder.Path())
            continue;
        const auto at = std::find(list.begin(), list.end(), parent);
        EXPECT_LT(at - list.begin(), static_cast<std::ptrdiff_t>(i)) << list[i];
    }

    op.ClearList();
    ASSERT_TRUE(op.CollectFiles((folder / "s\\t").c_str(), false));
    ASSERT_TRUE(op.CollectFiles((folder / "v").c_str(), false));
    Lines sorted = op.GetFileList();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
              Lines({folder / "s\\t\\c.txt", folder / "s\\t\\u\\d.txt", folder / "v\\e.txt"}));
}

TEST_F(FileOperatorTest, CollectFilesRefusesWhatIsNotAListableFolder) {
    // A missing path gives 1 and a file gives 2, both leaving the list as it was; a folder whose
    // listing pattern is too long for MAX_PATH gives 3 and empties the list.
    MakeFile(folder / "file.txt");
    ASSERT_TRUE(op.CollectFiles(folder.Path().c_str(), false));
    ASSERT_EQ(op.GetFileList().size(), 1u);

    EXPECT_FALSE(op.CollectFiles((folder / "missing").c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 1u);
    EXPECT_FALSE(op.CollectFiles((folder / "file.txt").c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 2u);
    EXPECT_EQ(op.GetFileList().size(), 1u);

    // Wine takes a 257-byte folder, but its pattern (folder + "\*.*") no longer fits MAX_PATH,
    // where FindFirstFileA failed with ERROR_FILENAME_EXCED_RANGE (206).
    const std::string deep = PathOfLength(257);
    MakeFolder(deep);
    EXPECT_FALSE(op.CollectFiles(deep.c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 3u);
    EXPECT_TRUE(op.GetFileList().empty());
}

TEST_F(FileOperatorTest, NamesWithoutAShiftJisFormFailTheListing) {
    // A name that code page 932 cannot hold, made through the W function (é, or Hangul), fails
    // the listing with 4 and an empty list, at the top or in a subfolder; it is never listed as a
    // "?" name that would stand for another file. A tree holding one is not deleted either, and
    // the name is still there afterwards.
    for (const wchar_t* name : {L"caf\u00e9.txt", L"sub\\\uD55C\uAE00.txt"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        TempFolder tree;
        const std::wstring base = WideFromShiftJis(tree.Path());
        ASSERT_TRUE(::CreateDirectoryW((base + L"\\sub").c_str(), nullptr));
        ASSERT_TRUE(WriteWholeFile(tree / "表.txt", "x"));
        HANDLE file = ::CreateFileW((base + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);

        CFileOperator listing;
        EXPECT_FALSE(listing.CollectFiles(tree.Path().c_str(), true));
        EXPECT_EQ(listing.GetErrorCode(), 4u);
        EXPECT_TRUE(listing.GetFileList().empty());

        ASSERT_TRUE(listing.SetSource(tree.Path().c_str()));
        EXPECT_FALSE(listing.DeleteTree(false));
        EXPECT_NE(::GetFileAttributesW((base + L"\\" + name).c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(FileOperatorTest, CollectFilesTakesAtMost255Entries) {
    // 255 files pass; a 256th fails with code 5 where it is found, which a parent listing
    // reports as code 4; the list is emptied either way.
    const std::string top = folder / "top";
    const std::string nested = folder / "outer";
    for (int i = 0; i < 255; ++i) {
        MakeFile(top + "\\f" + std::to_string(i));
        MakeFile(nested + "\\inner\\f" + std::to_string(i));
    }
    ASSERT_TRUE(op.CollectFiles(top.c_str(), false));
    EXPECT_EQ(op.GetFileList().size(), 255u);
    op.ClearList();
    ASSERT_TRUE(op.CollectFiles(nested.c_str(), false));
    EXPECT_EQ(op.GetFileList().size(), 255u);
    op.ClearList();

    MakeFile(top + "\\f255");
    MakeFile(nested + "\\inner\\f255");
    EXPECT_FALSE(op.CollectFiles(top.c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 5u);
    EXPECT_TRUE(op.GetFileList().empty());
    EXPECT_FALSE(op.CollectFiles(nested.c_str(), false));
    EXPECT_EQ(op.GetErrorCode(), 4u);
    EXPECT_TRUE(op.GetFileList().empty());
}

// ---- Trees ----

TEST_F(FileOperatorTest, CopyTreeCopiesEveryFileToTheSamePlace) {
    // Every file lands at the same relative place, missing folders are made, existing files are
    // overwritten unless failIfExists, and a folder without files is not recreated.
    const std::string source = folder / "src";
    const std::string destination = folder / "dst";
    MakeFile(source + "\\a.txt", "a");
    MakeFile(source + "\\sub\\b.txt", "b");
    MakeFile(source + "\\sub\\deeper\\c.txt", "c");
    MakeFolder(source + "\\emptyonly\\empty");
    MakeFile(destination + "\\a.txt", "old a");
    ASSERT_TRUE(op.SetSource(source.c_str()));
    ASSERT_TRUE(op.SetDestination((destination + "\\").c_str()));

    EXPECT_FALSE(op.CopyTree(true));
    EXPECT_EQ(op.GetErrorCode(), 15u);
    EXPECT_EQ(Content(destination + "\\a.txt"), "old a");

    ASSERT_TRUE(op.CopyTree(false));
    EXPECT_EQ(Content(destination + "\\a.txt"), "a");
    EXPECT_EQ(Content(destination + "\\sub\\b.txt"), "b");
    EXPECT_EQ(Content(destination + "\\sub\\deeper\\c.txt"), "c");
    EXPECT_FALSE(FolderExists(destination + "\\emptyonly"));
    EXPECT_EQ(recorder.Lines({"CreateDirectory"}),
              Lines({"CreateDirectory " + destination + "\\sub",
                     "CreateDirectory " + destination + "\\sub\\deeper"}));
}

TEST_F(FileOperatorTest, CopyTreeOfOnlyAnEmptyFolderCopiesNothing) {
    // A source whose only content is an empty subfolder succeeds without creating anything.
    MakeFolder(folder / "src\\empty");
    ASSERT_TRUE(op.SetSource((folder / "src").c_str()));
    ASSERT_TRUE(op.SetDestination((folder / "dst").c_str()));
    EXPECT_TRUE(op.CopyTree(false));
    EXPECT_FALSE(FolderExists(folder / "dst"));
    EXPECT_TRUE(recorder.Records().empty());
}

TEST_F(FileOperatorTest, CopyTreeExchangesOnlyTheLeadingSourceBase) {
    // A relative source "src" whose tree holds another folder named src: only the leading
    // "src\" becomes the destination.
    char previous[MAX_PATH] = {};
    ASSERT_GT(::GetCurrentDirectoryA(MAX_PATH, previous), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA(folder.Path().c_str()));
    MakeFile(folder / "src\\sub\\src\\f.txt", "f");
    const std::string destination = folder / "dst";
    const bool set = op.SetSource("src") && op.SetDestination(destination.c_str());
    const bool copied = set && op.CopyTree(false);
    ::SetCurrentDirectoryA(previous);
    ASSERT_TRUE(set);
    EXPECT_TRUE(copied);
    EXPECT_EQ(Content(destination + "\\sub\\src\\f.txt"), "f");
    EXPECT_EQ(op.GetWrittenFiles(), Lines({destination + "\\sub\\src\\f.txt"}));
}

TEST_F(FileOperatorTest, TreeOperationsNeedTheirPaths) {
    // CopyTree and DeleteTree without a source give 13, CopyTree without a destination 14, and
    // a source that is not a folder fails with the listing's code.
    EXPECT_FALSE(op.CopyTree(false));
    EXPECT_EQ(op.GetErrorCode(), 13u);
    EXPECT_FALSE(op.DeleteTree(false));
    EXPECT_EQ(op.GetErrorCode(), 13u);
    ASSERT_TRUE(op.SetSource((folder / "missing").c_str()));
    EXPECT_FALSE(op.CopyTree(false));
    EXPECT_EQ(op.GetErrorCode(), 14u);
    EXPECT_FALSE(op.DeleteTree(false));
    EXPECT_EQ(op.GetErrorCode(), 1u);
}

TEST_F(FileOperatorTest, DeleteTreeEmptiesTheFolderInsideOut) {
    // Files go first, then the folders, each after everything below it; the folder itself stays.
    const std::string root = folder / "root";
    MakeFile(root + "\\a.txt");
    MakeFile(root + "\\s\\b.txt");
    MakeFile(root + "\\s\\t\\c.txt");
    MakeFolder(root + "\\s\\t\\empty");
    ASSERT_TRUE(op.SetSource(root.c_str()));
    ASSERT_TRUE(op.DeleteTree(true));

    EXPECT_TRUE(FolderExists(root));
    op.ClearList();
    ASSERT_TRUE(op.CollectFiles(root.c_str(), true));
    EXPECT_TRUE(op.GetFileList().empty());
    const Lines lines = recorder.Lines();
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].rfind("DeleteFile ", 0), 0u) << lines[i];
    const auto position = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(position("DeleteDirectory " + root + "\\s\\t\\empty"),
              position("DeleteDirectory " + root + "\\s\\t"));
    EXPECT_LT(position("DeleteDirectory " + root + "\\s\\t"),
              position("DeleteDirectory " + root + "\\s"));
}

TEST_F(FileOperatorTest, DeleteTreeGoesOnPastAReadOnlyFile) {
    // Without stopOnError the read-only file fails with 19 ("DeleteFile" then "Error"), then
    // again as a folder with 20 ("DeleteDirectory" then "Error"); everything else is removed
    // and the result is false with code 20. With stopOnError the first failure ends it.
    const std::string root = folder / "root";
    const std::string readOnly = root + "\\ro.txt";
    MakeFile(readOnly);
    MakeFile(root + "\\sub\\b.txt");
    ASSERT_TRUE(SetPathAttributes(readOnly, FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(op.SetSource(root.c_str()));

    EXPECT_FALSE(op.DeleteTree(false));
    EXPECT_EQ(op.GetErrorCode(), 20u);
    EXPECT_TRUE(FileExists(readOnly));
    EXPECT_FALSE(FolderExists(root + "\\sub"));
    // The files come in listing order, which Wine does not fix; the folder pass runs over the
    // second listing, left in the file list, from its end.
    const Lines lines = recorder.Lines();
    const std::string other = root + "\\sub\\b.txt";
    const Lines failure = {"DeleteFile " + readOnly, "Error " + readOnly};
    Lines files(failure);
    files.push_back("DeleteFile " + other);
    Lines filesOtherFirst = {"DeleteFile " + other};
    filesOtherFirst.insert(filesOtherFirst.end(), failure.begin(), failure.end());
    ASSERT_GE(lines.size(), 3u);
    const Lines filePass(lines.begin(), lines.begin() + 3);
    EXPECT_TRUE(filePass == files || filePass == filesOtherFirst)
        << ::testing::PrintToString(lines);

    Lines folderPass;
    const Lines& secondListing = op.GetFileList();
    EXPECT_EQ(secondListing.size(), 2u);
    for (auto entry = secondListing.rbegin(); entry != secondListing.rend(); ++entry) {
        folderPass.push_back("DeleteDirectory " + *entry);
        if (*entry == readOnly)
            folderPass.push_back("Error " + readOnly);
    }
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()), folderPass);

    MakeFile(root + "\\sub\\b.txt");
    recorder.Clear();
    EXPECT_FALSE(op.DeleteTree(true));
    EXPECT_EQ(op.GetErrorCode(), 19u);
    EXPECT_EQ(recorder.Lines().back(), "Error " + readOnly);
    EXPECT_EQ(recorder.Lines({"DeleteDirectory"}), Lines());
}

} // namespace
