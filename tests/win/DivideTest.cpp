// CFileOperator::Divide splitting archives built with WriteArchive into a real folder under Wine.
#include "fileops/CFileOperator.h"
#include "fileops/PlatformPaths.h"

#include "payload/ArchiveFormat.h"
#include "support/EntryNameCases.h"
#include "support/NoteRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Content of the given size that differs from byte to byte and from entry to entry.
std::vector<unsigned char> Pattern(std::size_t size, unsigned seed) {
    std::vector<unsigned char> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return data;
}

std::string Text(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class DivideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        ASSERT_TRUE(op.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY, 1));
        destination = folder / "install";
        ASSERT_TRUE(op.SetDestination(destination.c_str()));
    }

    // Writes the archive of entries, cut to its first keep bytes when keep is given.
    std::string MakeArchive(const std::vector<ArchiveEntry>& entries,
                            std::size_t keep = std::string::npos) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(WriteArchive(entries, bytes));
        return MakeRaw(Text(bytes).substr(0, keep));
    }
    std::string MakeRaw(const std::string& bytes) {
        const std::string path = folder / "payload.mca";
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
    std::string Content(const std::string& path) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }
    // Everything in the temporary folder besides the archive.
    std::vector<std::string> Made() {
        CFileOperator lister;
        EXPECT_TRUE(lister.CollectFiles(folder.Path().c_str(), true));
        std::vector<std::string> made;
        for (const std::string& path : lister.GetFileList()) {
            if (path != folder / "payload.mca")
                made.push_back(path.substr(folder.Path().size() + 1));
        }
        return made;
    }

    TempFolder folder;
    NoteRecorder recorder;
    CFileOperator op;
    std::string destination;
};

TEST_F(DivideTest, AnEmptyArchiveMakesNothing) {
    // Entry count 0 succeeds without creating even the destination folder.
    EXPECT_TRUE(op.Divide(MakeArchive({}).c_str()));
    EXPECT_TRUE(Made().empty());
    EXPECT_TRUE(recorder.Records().empty());
}

TEST_F(DivideTest, EntryNamesFollowTheBuildersRule) {
    // A name the builder refuses is no entry of an archive of ours: the split refuses it (8)
    // before it makes anything; every other name is written as the file it names. One table
    // for the builder's tests and these.
    for (const EntryNameCase& c : kEntryNameCases) {
        CFileOperator split;
        ASSERT_TRUE(split.SetDestination(destination.c_str()));
        EXPECT_EQ(split.Divide(MakeArchive({{c.name, Bytes("content")}}).c_str()), !c.refused)
            << c.name;
        if (c.refused) {
            EXPECT_EQ(split.GetErrorCode(), CFileOperator::kErrorNotAnArchive) << c.name;
            EXPECT_TRUE(Made().empty()) << c.name;
        } else {
            EXPECT_EQ(Content(destination + "\\" + c.name), "content") << c.name;
            RemoveTree(destination);
        }
    }
}

TEST_F(DivideTest, EntriesAreWrittenWithExactlyTheirContent) {
    // Sizes around a 64-byte chunk and the 64 KiB copy buffer, and over many buffers, all come
    // out byte for byte, an empty entry as an empty file.
    const std::size_t sizes[] = {
        0, 1, 63, 64, 65, 128, 129, 65535, 65536, 65537, (1u << 20) + 1, 3 * (1u << 20) + 17};
    std::vector<ArchiveEntry> entries;
    for (std::size_t size : sizes)
        entries.push_back({"f" + std::to_string(size) + ".bin", Pattern(size, entries.size())});
    ASSERT_TRUE(op.Divide(MakeArchive(entries).c_str()));
    for (const ArchiveEntry& entry : entries)
        EXPECT_EQ(Content(destination + "\\" + entry.name), Text(entry.data)) << entry.name;
}

TEST_F(DivideTest, FoldersComeFirstThenEachFileAfterItsNote) {
    // The missing destination with its missing parent and every subfolder are created and
    // reported outermost first before the first "Divide"; each file is reported right before it
    // is written. A second split reports no folder, all of them existing.
    destination = folder / "out\\inst";
    ASSERT_TRUE(op.SetDestination(destination.c_str()));
    const std::string archive = MakeArchive({{"a.txt", Bytes("a")},
                                             {"sub\\b.txt", Bytes("b")},
                                             {"sub\\deep\\c.txt", Bytes("c")},
                                             {"d.txt", Bytes("d")}});
    ASSERT_TRUE(op.Divide(archive.c_str()));
    const std::string d = destination + "\\";
    const Lines divides = {"Divide " + d + "a.txt", "Divide " + d + "sub\\b.txt",
                           "Divide " + d + "sub\\deep\\c.txt", "Divide " + d + "d.txt"};
    Lines expected = {"CreateDirectory " + (folder / "out"), "CreateDirectory " + destination,
                      "CreateDirectory " + d + "sub", "CreateDirectory " + d + "sub\\deep"};
    expected.insert(expected.end(), divides.begin(), divides.end());
    EXPECT_EQ(recorder.Lines(), expected);
    EXPECT_EQ(Content(d + "sub\\deep\\c.txt"), "c");

    recorder.Clear();
    ASSERT_TRUE(op.Divide(archive.c_str()));
    EXPECT_EQ(recorder.Lines(), divides);
}

TEST_F(DivideTest, EachFileIsWrittenRightAfterItsNote) {
    // At an entry's "Divide" note every folder exists, its own file does not exist yet, and the
    // earlier entries' files are complete.
    const std::vector<ArchiveEntry> entries = {
        {"one.txt", Bytes("1")}, {"sub\\two.txt", Bytes("22")}, {"three.txt", Pattern(200, 3)}};
    std::vector<std::string> seen;
    recorder.SetObserver([&](const NoteRecord& note) {
        if (note.operation != "Divide")
            return;
        EXPECT_TRUE(FolderExists(destination + "\\sub"));
        EXPECT_FALSE(FileExists(note.path)) << note.path;
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(Content(seen[i]), Text(entries[i].data)) << seen[i];
        seen.push_back(note.path);
    });
    ASSERT_TRUE(op.Divide(MakeArchive(entries).c_str()));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(DivideTest, NamesWithDoubleByteCharactersKeepTheirBackslashTrailBytes) {
    // ソ and 表 hold the byte 0x5C as trail bytes; only the real backslash makes a folder.
    ASSERT_TRUE(op.Divide(MakeArchive({{"新ソフト\\図表.txt", Bytes("hyo")}}).c_str()));
    EXPECT_EQ(recorder.Lines(), Lines({"CreateDirectory " + destination,
                                       "CreateDirectory " + destination + "\\新ソフト",
                                       "Divide " + destination + "\\新ソフト\\図表.txt"}));
    EXPECT_EQ(Content(destination + "\\新ソフト\\図表.txt"), "hyo");
}

TEST_F(DivideTest, LaterEntriesReplaceEarlierAndExistingFiles) {
    // A name given twice ends with the later content, and a file already in the destination is
    // replaced, a longer old content included.
    ASSERT_TRUE(CreateFolderAt(destination));
    ASSERT_TRUE(WriteWholeFile(destination + "\\old.txt", std::string(5000, 'o')));
    ASSERT_TRUE(op.Divide(MakeArchive({{"twice.txt", Bytes("first, longer")},
                                       {"old.txt", Bytes("new")},
                                       {"twice.txt", Bytes("second")}})
                              .c_str()));
    EXPECT_EQ(Content(destination + "\\twice.txt"), "second");
    EXPECT_EQ(Content(destination + "\\old.txt"), "new");
}

TEST_F(DivideTest, ANameEndsAtItsFirstNul) {
    // The bytes after a NUL in a name are consumed without becoming part of the file name.
    const std::string name("a.txt\0junk\\x", 12);
    ASSERT_TRUE(op.Divide(MakeArchive({{name, Bytes("A")}, {"b.txt", Bytes("B")}}).c_str()));
    EXPECT_EQ(Content(destination + "\\a.txt"), "A");
    EXPECT_EQ(Content(destination + "\\b.txt"), "B");
    EXPECT_EQ(Made(), Lines({"install", "install\\a.txt", "install\\b.txt"}));
}

TEST_F(DivideTest, NamesLeadingOutOfTheDestinationAreRefused) {
    // A ".." component, also behind "/" or as a run of dots and spaces that the system's path
    // normalisation turns into "..", fails with code 8 before any folder is made for it.
    const char* names[] = {"..\\evil\\x.txt",  "sub\\..\\..\\evil\\x.txt", "sub/../../evil/x.txt",
                           "...\\evil\\x.txt", ".. \\evil\\x.txt",         "..",
                           "sub\\.."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        recorder.Clear();
        EXPECT_FALSE(op.Divide(MakeArchive({{name, Bytes("x")}}).c_str()));
        EXPECT_EQ(op.GetErrorCode(), 8u);
        EXPECT_TRUE(Made().empty()) << ::testing::PrintToString(Made());
        EXPECT_TRUE(recorder.Records().empty());
    }
    // Below an earlier entry's folder: that folder stays, nothing is made for the bad name.
    EXPECT_FALSE(op.Divide(
        MakeArchive({{"ok\\a.txt", Bytes("a")}, {"ok\\..\\..\\evil\\b.txt", Bytes("b")}}).c_str()));
    EXPECT_EQ(op.GetErrorCode(), 8u);
    EXPECT_EQ(Made(), Lines({"install", "install\\ok"}));
    // Names that only look similar are ordinary names.
    ASSERT_TRUE(op.Divide(MakeArchive({{"..a\\.b\\c..d", Bytes("c")}}).c_str()));
    EXPECT_EQ(Content(destination + "\\..a\\.b\\c..d"), "c");
}

TEST_F(DivideTest, DataCutOffInTheThirdEntryLeavesItPartlyWritten) {
    // The first two files are complete, the third holds exactly the bytes that were there, and
    // the split fails with code 9 - also when the cut lies beyond the first copy buffer.
    for (std::size_t third : {std::size_t{5000}, std::size_t{3} << 20}) {
        SCOPED_TRACE(third);
        TempFolder fresh;
        ASSERT_TRUE(op.SetDestination(fresh.Path().c_str()));
        const std::vector<ArchiveEntry> entries = {
            {"a.bin", Pattern(100, 1)}, {"b.bin", Pattern(70000, 2)}, {"c.bin", Pattern(third, 3)}};
        std::vector<unsigned char> whole;
        ASSERT_TRUE(WriteArchive(entries, whole));
        const std::size_t missing = third - third / 2 - 3;
        EXPECT_FALSE(op.Divide(MakeArchive(entries, whole.size() - missing).c_str()));
        EXPECT_EQ(op.GetErrorCode(), 9u);
        EXPECT_EQ(Content(fresh / "a.bin"), Text(entries[0].data));
        EXPECT_EQ(Content(fresh / "b.bin"), Text(entries[1].data));
        EXPECT_EQ(Content(fresh / "c.bin"), Text(entries[2].data).substr(0, third - missing));
    }
}

TEST_F(DivideTest, ACutNameTableIsNotAnArchive) {
    // A name table that ends in a length field or inside a name fails with code 8; the complete
    // first name has its folder, the partial name makes nothing, and no file is written.
    const std::vector<ArchiveEntry> entries = {{"first\\a.txt", Bytes("a")},
                                               {"second\\b.txt", Bytes("b")}};
    const std::size_t secondLength = 4 + 2 + 11; // header, then the first name record
    for (std::size_t keep : {secondLength + 1, secondLength + 2 + 3, secondLength + 2 + 11}) {
        SCOPED_TRACE(keep);
        TempFolder fresh;
        ASSERT_TRUE(op.SetDestination(fresh.Path().c_str()));
        recorder.Clear();
        EXPECT_FALSE(op.Divide(MakeArchive(entries, keep).c_str()));
        EXPECT_EQ(op.GetErrorCode(), 8u);
        CFileOperator lister;
        ASSERT_TRUE(lister.CollectFiles(fresh.Path().c_str(), true));
        EXPECT_EQ(lister.GetFileList(), Lines({fresh / "first"}));
        EXPECT_EQ(recorder.Lines({"Divide"}), Lines());
    }
}

TEST_F(DivideTest, ACutSizeFieldFailsWithCode9) {
    // A data section that ends inside the second entry's size field fails with code 9 after the
    // first file is complete; the second file has been created and stays empty.
    const std::vector<ArchiveEntry> entries = {{"a.txt", Bytes("aaaa")}, {"b.txt", Bytes("bb")}};
    const std::size_t names = 4 + (2 + 5) * 2;
    EXPECT_FALSE(op.Divide(MakeArchive(entries, names + 4 + 4 + 2).c_str()));
    EXPECT_EQ(op.GetErrorCode(), 9u);
    EXPECT_EQ(Content(destination + "\\a.txt"), "aaaa");
    EXPECT_EQ(Content(destination + "\\b.txt"), "");
}

TEST_F(DivideTest, FilesThatAreNoArchiveAreRefused) {
    // An empty file, a short one, and one with another magic ("MCF", the compressed container)
    // fail with code 8 and make nothing.
    for (const std::string& bytes :
         {std::string(), std::string("MC"), std::string("MCF\x01", 4), std::string("mca\x00", 4)}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(op.Divide(MakeRaw(bytes).c_str()));
        EXPECT_EQ(op.GetErrorCode(), 8u);
        EXPECT_TRUE(Made().empty());
    }
    EXPECT_TRUE(recorder.Records().empty());
}

TEST_F(DivideTest, ADestinationIsNeeded) {
    // Without a destination, never set or refused by SetDestination, the split fails with 14.
    const std::string archive = MakeArchive({{"a.txt", Bytes("a")}});
    CFileOperator fresh;
    EXPECT_FALSE(fresh.Divide(archive.c_str()));
    EXPECT_EQ(fresh.GetErrorCode(), 14u);
    EXPECT_FALSE(op.SetDestination("R:\\install"));
    EXPECT_FALSE(op.Divide(archive.c_str()));
    EXPECT_EQ(op.GetErrorCode(), 14u);
    EXPECT_TRUE(Made().empty());
}

TEST_F(DivideTest, AnArchiveThatCannotBeOpenedGives16) {
    // A missing file, a folder, and a file that another handle holds without sharing cannot be
    // opened for reading.
    const std::string archive = MakeArchive({{"a.txt", Bytes("a")}});
    UniqueFile exclusive(::CreateFileA(archive.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(exclusive.IsValid());
    for (const std::string& path : {folder / "missing.mca", folder.Path(), archive}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(op.Divide(path.c_str()));
        EXPECT_EQ(op.GetErrorCode(), 16u);
    }
    exclusive.Reset();
    EXPECT_TRUE(Made().empty());
}

TEST_F(DivideTest, AnOutputThatCannotBeCreatedGives17) {
    // An entry whose name is an existing folder, or a file that another handle holds without
    // sharing, stops the split with code 17; the earlier entries' files are written, the later
    // ones are not. (A read-only file would not do here: the tests run as root under Wine, which
    // keeps the read-only attribute as Unix permission bits, and root opens such a file for
    // writing all the same.)
    for (const bool asFolder : {true, false}) {
        SCOPED_TRACE(asFolder ? "folder" : "file held open");
        TempFolder fresh;
        ASSERT_TRUE(op.SetDestination(fresh.Path().c_str()));
        const std::string blocked = fresh / "blocked";
        UniqueFile holder;
        if (asFolder) {
            ASSERT_TRUE(CreateFolderAt(blocked));
        } else {
            ASSERT_TRUE(WriteWholeFile(blocked, "keep"));
            holder.Reset(::CreateFileA(blocked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(holder.IsValid());
        }
        recorder.Clear();
        EXPECT_FALSE(op.Divide(
            MakeArchive(
                {{"before.txt", Bytes("1")}, {"blocked", Bytes("2")}, {"after.txt", Bytes("3")}})
                .c_str()));
        EXPECT_EQ(op.GetErrorCode(), 17u);
        EXPECT_EQ(Content(fresh / "before.txt"), "1");
        EXPECT_FALSE(FileExists(fresh / "after.txt"));
        EXPECT_EQ(recorder.Lines(),
                  Lines({"Divide " + (fresh / "before.txt"), "Divide " + blocked}));
        holder.Reset();
        if (!asFolder) {
            EXPECT_EQ(Content(blocked), "keep");
        }
    }
}

TEST_F(DivideTest, AFailedWriteIsAFailure) {
    // Writing to a full disk fails: Wine's Z:\dev\full is the host's /dev/full, which opens for
    // writing and refuses every write with ERROR_DISK_FULL (112). The split reports code 17
    // instead of a success with a short file.
    if (!UniqueFile(::CreateFileA("Z:\\dev\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)))
        GTEST_SKIP() << "no /dev/full on this host";
    ASSERT_TRUE(op.SetDestination("Z:\\dev"));
    EXPECT_FALSE(op.Divide(MakeArchive({{"full", Bytes("data")}}).c_str()));
    EXPECT_EQ(op.GetErrorCode(), 17u);
}

TEST_F(DivideTest, OutputPathsAndArchivePathsMustFitMaxPath) {
    // An output path of 260 bytes fails with code 10 in CreatePath before anything is made for
    // it; an archive path of 260 bytes fails with code 10 before it is opened.
    const std::size_t room = 259 - (destination.size() + 1);
    const std::string fits(room, 'n');
    ASSERT_TRUE(op.Divide(MakeArchive({{fits, Bytes("ok")}}).c_str()));
    EXPECT_EQ(Content(destination + "\\" + fits), "ok");

    const std::string tooLong = "sub\\" + std::string(room - 3, 'n');
    EXPECT_FALSE(op.Divide(MakeArchive({{tooLong, Bytes("x")}}).c_str()));
    EXPECT_EQ(op.GetErrorCode(), 10u);
    EXPECT_FALSE(FolderExists(destination + "\\sub"));

    std::string longArchive = folder.Path() + "\\";
    longArchive.append(260 - longArchive.size(), 'a');
    EXPECT_FALSE(op.Divide(longArchive.c_str()));
    EXPECT_EQ(op.GetErrorCode(), 10u);
    EXPECT_FALSE(op.Divide(nullptr));
    EXPECT_EQ(op.GetErrorCode(), 10u);
}

TEST_F(DivideTest, TheSourcePathAndFileListAreLeftAlone) {
    // A split uses only the destination: the source path and the scratch list are unchanged.
    ASSERT_TRUE(op.SetSource(folder.Path().c_str()));
    ASSERT_TRUE(op.CollectFiles(folder.Path().c_str(), false));
    const Lines list = op.GetFileList();
    ASSERT_TRUE(op.Divide(MakeArchive({{"a.txt", Bytes("a")}}).c_str()));
    EXPECT_EQ(op.GetSourcePath(), folder.Path());
    EXPECT_EQ(op.GetFileList(), list);
}

} // namespace
