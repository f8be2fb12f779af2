// The installer builder end to end: from a stub and files on the disk to a finished installer
// that decodes back to the archive, and every refusal before anything is written.
#include "BuilderTestSupport.h"
#include "CInstallerBuilder.h"
#include "CParallelEncoder.h"
#include "payload/ArchiveFormat.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "tests/support/EntryNameCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using builder_test::DecodeInstaller;
using builder_test::ListFolder;
using builder_test::MakeFakeStub;
using builder_test::ReadBytes;
using builder_test::ScratchFolder;
using builder_test::Separator;
using builder_test::WriteBytes;

const std::size_t kStubSize = 16384;

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteBytes(work_ / "QuendoSetup.exe", MakeFakeStub(kStubSize, kStubSize)));
        fs::create_directories(input_);
        fs::create_directories(out_);
    }

    // Builds from the input folder (or from the list file when one is given) into out/.
    bool BuildFolder(CInstallerBuilder& builder, const fs::path& output) {
        builder.SetStub(work_ / "QuendoSetup.exe");
        return builder.AddFolder(input_) && builder.Build(output);
    }
    bool BuildList(CInstallerBuilder& builder, const std::string& list, const fs::path& output) {
        if (!WriteBytes(input_ / "files.lst", list))
            return false;
        builder.SetStub(work_ / "QuendoSetup.exe");
        return builder.AddListFile(input_ / "files.lst") && builder.Build(output);
    }

    // A file of the input folder from its UTF-8 name. Appending a narrow string to a path takes
    // it in the ANSI code page on Windows, not as UTF-8.
    fs::path Input(const std::string& utf8) const { return input_ / fs::u8path(utf8); }

    // The entries that the installer at path carries, in archive order.
    static std::vector<ArchiveEntry> Unpack(const fs::path& path) {
        std::vector<unsigned char> decoded;
        std::vector<ArchiveEntry> entries;
        EXPECT_EQ(DecodeInstaller(ReadBytes(path), decoded), PayloadStatus::Decoded);
        EXPECT_TRUE(ReadArchive(decoded.data(), decoded.size(), entries));
        return entries;
    }

    ScratchFolder work_;
    fs::path input_ = work_ / "input";
    fs::path out_ = work_ / "out";
    fs::path output_ = work_ / "out/Setup.exe";
};

// The installer is the stub (unchanged but for the mark of a record in the DOS header), the
// separator at the stub's end, then a container that decodes to an archive of every file,
// sorted by name, with Japanese names in Shift-JIS and folders separated by backslashes.
TEST_F(BuilderTest, InstallerDecodesToTheSortedArchive) {
    std::string large;
    for (int i = 0; large.size() < 2500000; ++i)
        large += "line " + std::to_string(i * 7919 % 100003) + " of the release notes\r\n";
    ASSERT_TRUE(WriteBytes(Input(u8"ソフト.txt"), std::string("soft")));
    ASSERT_TRUE(WriteBytes(Input(u8"表.txt"), std::string("")));
    ASSERT_TRUE(WriteBytes(Input(u8"sub/ソ.txt"), large));
    ASSERT_TRUE(WriteBytes(input_ / "Quendo.exe", std::string("MZ\x90\x00", 4)));

    CInstallerBuilder builder;
    ASSERT_TRUE(BuildFolder(builder, output_)) << builder.GetErrorText();

    const std::vector<unsigned char> installer = ReadBytes(output_);
    std::vector<unsigned char> stub = ReadBytes(work_ / "QuendoSetup.exe");
    EXPECT_FALSE(CPayloadIntegrityRecord::IsRequired(stub.data(), stub.size()));
    CPayloadIntegrityRecord::MarkRequired(stub);
    ASSERT_GT(installer.size(), kStubSize + kSeparatorSize + kContainerHeaderSize);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), installer.begin()));
    const std::vector<unsigned char> separator = Separator();
    EXPECT_TRUE(std::equal(separator.begin(), separator.end(), installer.begin() + kStubSize));
    const unsigned char header[] = {'M', 'C', 'F', 0, 2, 0, 0x00, 0x10}; // block size 4096
    EXPECT_TRUE(std::equal(header, header + 8, installer.begin() + kStubSize + kSeparatorSize));
    // Signing appends its table without padding only behind a length that is a multiple of 8.
    EXPECT_EQ(installer.size() % 8, 0u);

    const std::vector<ArchiveEntry> entries = Unpack(output_);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Quendo.exe");
    EXPECT_EQ(entries[1].name, "sub\\\x83\x5C.txt");
    EXPECT_EQ(entries[2].name, "\x83\x5C\x83\x74\x83\x67.txt");
    EXPECT_EQ(entries[3].name, "\x95\x5C.txt");
    EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()),
              std::string("MZ\x90\x00", 4));
    EXPECT_EQ(std::string(entries[1].data.begin(), entries[1].data.end()), large);
    EXPECT_EQ(std::string(entries[2].data.begin(), entries[2].data.end()), "soft");
    EXPECT_TRUE(entries[3].data.empty());

    const BuildSummary& summary = builder.GetSummary();
    EXPECT_EQ(summary.entries, 4u);
    EXPECT_EQ(summary.stubBytes, kStubSize);
    EXPECT_EQ(summary.contentBytes, large.size() + 4 + 4);
    EXPECT_EQ(summary.installerBytes, installer.size());
    EXPECT_EQ(summary.payloadBytes, installer.size() - kStubSize);
    EXPECT_LT(summary.payloadBytes, summary.archiveBytes);
}

// A folder without files, or a list that names none, would make an installer of nothing: it is
// refused, naming what was given, and nothing is written.
TEST_F(BuilderTest, NoEntriesIsAnErrorAndWritesNothing) {
    fs::create_directories(input_ / "only/folders");
    CInstallerBuilder fromFolder;
    EXPECT_FALSE(BuildFolder(fromFolder, output_));
    EXPECT_EQ(fromFolder.GetErrorCode(), CInstallerBuilder::kNoEntries);
    EXPECT_NE(fromFolder.GetErrorText().find("no file to install in \"" + input_.u8string() + "\""),
              std::string::npos)
        << fromFolder.GetErrorText();
    EXPECT_TRUE(fromFolder.GetWarnings().empty());

    CInstallerBuilder fromList;
    EXPECT_FALSE(BuildList(fromList, "# nothing yet\r\n\r\n", output_));
    EXPECT_EQ(fromList.GetErrorCode(), CInstallerBuilder::kNoEntries);
    EXPECT_NE(fromList.GetErrorText().find("files.lst\""), std::string::npos)
        << fromList.GetErrorText();
    EXPECT_TRUE(ListFolder(out_).empty());
}

struct ShortcutTargetCase {
    std::vector<const char*> files;
    std::vector<const char*> missing; // the programs a warning names, in this order
};

// The installer's shortcuts start Quendo.exe and Purgo.exe in the installation folder's top;
// each one missing there gives a warning that names it and what will point at it, and the
// installer is still built. Windows finds a program whatever its name's case.
TEST_F(BuilderTest, MissingShortcutTargetsAreWarnedAbout) {
    const ShortcutTargetCase cases[] = {
        {{"Quendo.exe", "Purgo.exe", "Help.txt"}, {}},
        {{"quendo.EXE", "PURGO.exe"}, {}},
        {{"Help.txt"}, {"Quendo.exe", "Purgo.exe"}},
        {{"Purgo.exe"}, {"Quendo.exe"}},
        {{"Quendo.exe", "bin/Purgo.exe"}, {"Purgo.exe"}},
    };
    for (const ShortcutTargetCase& test : cases) {
        SCOPED_TRACE(test.files.front());
        fs::remove_all(input_);
        fs::remove_all(out_);
        fs::create_directories(out_);
        for (const char* file : test.files)
            ASSERT_TRUE(WriteBytes(input_ / file, std::string(file)));
        CInstallerBuilder builder;
        ASSERT_TRUE(BuildFolder(builder, output_)) << builder.GetErrorText();
        EXPECT_EQ(Unpack(output_).size(), test.files.size());
        const std::vector<std::string>& warnings = builder.GetWarnings();
        ASSERT_EQ(warnings.size(), test.missing.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            const std::string program = test.missing[i];
            EXPECT_EQ(warnings[i].find("no " + program + " at the top of the files: "), 0u)
                << warnings[i];
            EXPECT_NE(warnings[i].find("<installation folder>\\" + program), std::string::npos)
                << warnings[i];
            const char* pointer = program == "Purgo.exe" ? u8"\"アンインストール\"" : "\"Quendo\"";
            EXPECT_NE(warnings[i].find(pointer), std::string::npos) << warnings[i];
        }
    }
}

// Strict, a warning refuses the build before anything is written; without one it builds.
TEST_F(BuilderTest, StrictTurnsWarningsIntoAnError) {
    ASSERT_TRUE(WriteBytes(input_ / "Quendo.exe", std::string("quendo")));
    CInstallerBuilder refused;
    refused.SetStrict(true);
    EXPECT_FALSE(BuildFolder(refused, output_));
    EXPECT_EQ(refused.GetErrorCode(), CInstallerBuilder::kStrictWarnings);
    EXPECT_EQ(refused.GetErrorText(), refused.GetWarnings().at(0));
    EXPECT_TRUE(ListFolder(out_).empty());

    ASSERT_TRUE(WriteBytes(input_ / "Purgo.exe", std::string("purgo")));
    CInstallerBuilder built;
    built.SetStrict(true);
    EXPECT_TRUE(BuildFolder(built, output_)) << built.GetErrorText();
    EXPECT_EQ(Unpack(output_).size(), 2u);
}

// The same files give the same bytes, whatever order the files were made in and whatever the
// output is called.
TEST_F(BuilderTest, OutputIsDeterministic) {
    const char* names[] = {"b.txt", "a.txt", "c/d.txt", "Z.txt", "c/a.txt"};
    for (const char* name : names)
        ASSERT_TRUE(WriteBytes(input_ / name, std::string(name) + " content"));
    ScratchFolder other;
    for (int i = 4; i >= 0; --i)
        ASSERT_TRUE(WriteBytes(other / names[i], std::string(names[i]) + " content"));

    CInstallerBuilder first;
    ASSERT_TRUE(BuildFolder(first, output_)) << first.GetErrorText();
    CInstallerBuilder second;
    second.SetStub(work_ / "QuendoSetup.exe");
    ASSERT_TRUE(second.AddFolder(other.Path()));
    ASSERT_TRUE(second.Build(out_ / "Other.exe")) << second.GetErrorText();
    EXPECT_EQ(ReadBytes(output_), ReadBytes(out_ / "Other.exe"));
}

// The bytes do not depend on the number of encoding threads, for a payload of many batches.
TEST_F(BuilderTest, OutputIsTheSameForAnyThreadCount) {
    std::string content;
    for (unsigned i = 0; content.size() < (5u << 20); ++i)
        content += std::to_string(i * 7919u % 100003u) + (i % 5 == 0 ? std::string(40, '\0') : " ");
    ASSERT_TRUE(WriteBytes(input_ / "big.bin", content));
    ASSERT_TRUE(WriteBytes(input_ / "small.txt", std::string("small")));
    std::vector<unsigned char> first;
    for (unsigned threads : {1u, 2u, 4u}) {
        CInstallerBuilder builder;
        builder.SetThreads(threads);
        const fs::path output = out_ / ("Setup" + std::to_string(threads) + ".exe");
        ASSERT_TRUE(BuildFolder(builder, output)) << builder.GetErrorText();
        EXPECT_EQ(builder.GetSummary().threads, threads);
        if (first.empty())
            first = ReadBytes(output);
        else
            EXPECT_EQ(ReadBytes(output), first) << threads << " threads";
    }
    const std::vector<ArchiveEntry> entries = Unpack(out_ / "Setup1.exe");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()), content);
}

// A list file names files relative to its folder, with '/' or '\' between folders; comments and
// empty lines are skipped and CRLF line ends are accepted.
TEST_F(BuilderTest, ListFileNamesTheEntries) {
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("a")));
    ASSERT_TRUE(WriteBytes(Input(u8"docs/ヘルプ.txt"), std::string("help")));
    ASSERT_TRUE(WriteBytes(input_ / "unlisted.txt", std::string("not wanted")));
    CInstallerBuilder builder;
    ASSERT_TRUE(
        BuildList(builder, u8"\xEF\xBB\xBF# demo\r\na.txt\r\n\r\ndocs\\ヘルプ.txt\r\n", output_))
        << builder.GetErrorText();
    const std::vector<ArchiveEntry> entries = Unpack(output_);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "docs\\\x83\x77\x83\x8B\x83\x76.txt");
}

struct BadNameCase {
    const char* listed;  // the line in the list file
    const char* message; // part of the error text, after the file's name
};

// Every bad entry is refused with a message that names the file and says why, before anything
// is written: no installer, no temporary file.
TEST_F(BuilderTest, BadNamesAreRefusedBeforeAnythingIsWritten) {
    const BadNameCase cases[] = {
        {"../outside.txt", "it has a '..' component"},
        {"sub/../../outside.txt", "it has a '..' component"},
        {"/etc/passwd", "it is an absolute name"},
        {"\\\\server\\share\\x.txt", "it is an absolute name"},
        {"C:/Windows/x.txt", "it names a drive"},
        {"a:b.txt", "it names a drive"},
        {"sub/a:b.txt", "it contains the character ':'"},
        {"CON", "it is a reserved device name"},
        {"nul.txt", "it is a reserved device name"},
        {"sub/Com1.log", "it is a reserved device name"},
        {"LPT9", "it is a reserved device name"},
        {"name.", "a component ends in a dot"},
        {"folder /x.txt", "a component ends in a space"},
        {"a//b.txt", "it has an empty folder name"},
        {"what?.txt", "it contains the character '?'"},
        {u8"😀.txt", "cannot be written in Shift-JIS"},
        {u8"sub/café.txt", "cannot be written in Shift-JIS"},
    };
    for (const BadNameCase& c : cases) {
        CInstallerBuilder builder;
        EXPECT_FALSE(BuildList(builder, std::string(c.listed) + "\n", output_)) << c.listed;
        EXPECT_EQ(builder.GetErrorCode(), CInstallerBuilder::kBadEntries) << c.listed;
        const std::string& text = builder.GetErrorText();
        EXPECT_NE(text.find(c.message), std::string::npos) << c.listed << ": " << text;
        // The message names the file as it was listed (its last part at least).
        const std::string listed = c.listed;
        const std::string last = listed.substr(listed.find_last_of("/\\") + 1);
        EXPECT_NE(text.find(last), std::string::npos) << c.listed << ": " << text;
        EXPECT_TRUE(ListFolder(out_).empty()) << c.listed;
    }
}

// The builder refuses exactly the names that the installer's split refuses: one table for both.
TEST_F(BuilderTest, EntryNamesFollowTheInstallersRule) {
    for (const EntryNameCase& c : kEntryNameCases) {
        std::string relative = c.name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (!c.refused) {
            ASSERT_TRUE(WriteBytes(input_ / relative, std::string("content"))) << c.name;
        }
        CInstallerBuilder builder;
        const bool built = BuildList(builder, std::string(c.name) + "\n", output_);
        EXPECT_EQ(built, !c.refused) << c.name << ": " << builder.GetErrorText();
        if (c.refused) {
            EXPECT_EQ(builder.GetErrorCode(), CInstallerBuilder::kBadEntries) << c.name;
        } else if (built) {
            const std::vector<ArchiveEntry> entries = Unpack(output_);
            ASSERT_EQ(entries.size(), 1u) << c.name;
            EXPECT_EQ(entries[0].name, c.name);
        }
    }
}

// All bad entries are reported at once, one line each.
TEST_F(BuilderTest, EveryBadEntryIsReported) {
    ASSERT_TRUE(WriteBytes(input_ / "good.txt", std::string("good")));
    CInstallerBuilder builder;
    EXPECT_FALSE(BuildList(builder, "../a.txt\nCON\ngood.txt\nb?.txt\n", output_));
    const std::string& text = builder.GetErrorText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("a.txt"), std::string::npos);
    EXPECT_NE(text.find("CON"), std::string::npos);
    EXPECT_NE(text.find("b?.txt"), std::string::npos);
}

// A file name with a character that Shift-JIS lacks is refused, naming the file.
TEST_F(BuilderTest, UnconvertibleFileNameOnDiskIsRefused) {
    ASSERT_TRUE(WriteBytes(Input(u8"ok.txt"), std::string("ok")));
    // Outside the assertion macros: their text of the expression is a plain literal, which has
    // to be Shift-JIS, and 😀 has no Shift-JIS form.
    const std::string emojiName = u8"smile😀.txt";
    ASSERT_TRUE(WriteBytes(Input(emojiName), std::string("x")));
    CInstallerBuilder builder;
    EXPECT_FALSE(BuildFolder(builder, output_));
    EXPECT_EQ(builder.GetErrorCode(), CInstallerBuilder::kBadEntries);
    EXPECT_NE(builder.GetErrorText().find(emojiName), std::string::npos) << builder.GetErrorText();
    EXPECT_TRUE(ListFolder(out_).empty());
}

// Two names that Windows takes for one file are refused: letter case, also of full-width
// letters.
TEST_F(BuilderTest, NamesThatWindowsWouldMergeAreRefused) {
    ASSERT_TRUE(WriteBytes(input_ / "readme.txt", std::string("a")));
    ASSERT_TRUE(WriteBytes(Input(u8"ａ.txt"), std::string("b")));
#if !defined(_WIN32)
    // Only Linux can hold both spellings on its disk; on Windows the list names one file twice.
    ASSERT_TRUE(WriteBytes(input_ / "README.TXT", std::string("c")));
    ASSERT_TRUE(WriteBytes(Input(u8"Ａ.txt"), std::string("d")));
#endif
    CInstallerBuilder builder;
    EXPECT_FALSE(BuildList(builder, u8"readme.txt\nREADME.TXT\nａ.txt\nＡ.txt\n", output_));
    EXPECT_EQ(builder.GetErrorCode(), CInstallerBuilder::kBadEntries);
    const std::string& text = builder.GetErrorText();
    EXPECT_NE(text.find("would be the same file as"), std::string::npos) << text;
    EXPECT_NE(text.find(u8"Ａ.txt"), std::string::npos) << text;
    EXPECT_TRUE(ListFolder(out_).empty());
}

#if !defined(_WIN32)
// A file may not stand where another entry needs a folder of the same name (in any case).
TEST_F(BuilderTest, FileWhereAFolderIsNeededIsRefused) {
    ASSERT_TRUE(WriteBytes(input_ / "data", std::string("a file")));
    ASSERT_TRUE(WriteBytes(input_ / "DATA/x.txt", std::string("in a folder")));
    CInstallerBuilder builder;
    EXPECT_FALSE(BuildFolder(builder, output_));
    EXPECT_NE(builder.GetErrorText().find("needs a folder"), std::string::npos)
        << builder.GetErrorText();
}
#endif

// 255 files fit; a 256th is refused.
TEST_F(BuilderTest, AtMost255Entries) {
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(WriteBytes(input_ / ("f" + std::to_string(i)), std::to_string(i)));
    CInstallerBuilder fits;
    ASSERT_TRUE(BuildFolder(fits, output_)) << fits.GetErrorText();
    EXPECT_EQ(Unpack(output_).size(), 255u);

    ASSERT_TRUE(WriteBytes(input_ / "f255", std::string("one too many")));
    CInstallerBuilder tooMany;
    EXPECT_FALSE(BuildFolder(tooMany, out_ / "Second.exe"));
    EXPECT_NE(tooMany.GetErrorText().find("256 files were given; an archive holds at most 255"),
              std::string::npos)
        << tooMany.GetErrorText();
    EXPECT_FALSE(fs::exists(out_ / "Second.exe"));
}

// A file of 4 GiB is refused by its size, without being read.
TEST_F(BuilderTest, FileOver4GiBIsRefused) {
    const fs::path huge = input_ / "huge.bin";
    ASSERT_TRUE(WriteBytes(huge, std::string()));
    std::error_code error;
    fs::resize_file(huge, 0x100000000ull, error); // sparse: takes no room on the disk
    if (error)
        GTEST_SKIP() << "no sparse file of 4 GiB here: " << error.message();
    CInstallerBuilder builder;
    EXPECT_FALSE(BuildFolder(builder, output_));
    EXPECT_NE(builder.GetErrorText().find("huge.bin"), std::string::npos);
    EXPECT_NE(builder.GetErrorText().find("4294967296 bytes; an archive entry holds at most"),
              std::string::npos)
        << builder.GetErrorText();
}

// A stub that cannot carry a payload, or none at all, is refused and nothing is written.
TEST_F(BuilderTest, BadStubsAreRefused) {
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("a")));
    const struct {
        std::vector<unsigned char> stub;
        std::uint16_t code;
        const char* message;
    } cases[] = {
        {MakeFakeStub(16384 + 100, 16384 + 100), CInstallerBuilder::kBadStub,
         "not a multiple of 4096"},
        {MakeFakeStub(20480, 16384), CInstallerBuilder::kBadStub, "follows the last section"},
        {std::vector<unsigned char>(8192, 0), CInstallerBuilder::kBadStub, "not a Windows program"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(work_ / "QuendoSetup.exe", c.stub));
        CInstallerBuilder builder;
        EXPECT_FALSE(BuildFolder(builder, output_));
        EXPECT_EQ(builder.GetErrorCode(), c.code);
        EXPECT_NE(builder.GetErrorText().find(c.message), std::string::npos)
            << builder.GetErrorText();
        EXPECT_NE(builder.GetErrorText().find("QuendoSetup.exe"), std::string::npos);
        EXPECT_TRUE(ListFolder(out_).empty());
    }

    CInstallerBuilder missing;
    missing.SetStub(work_ / "NoSuchStub.exe");
    ASSERT_TRUE(missing.AddFolder(input_));
    EXPECT_FALSE(missing.Build(output_));
    EXPECT_EQ(missing.GetErrorCode(), CInstallerBuilder::kStubUnreadable);
}

// A finished installer given as the stub is refused: it already holds the separator, and the
// installer would find the old payload first.
TEST_F(BuilderTest, FinishedInstallerIsRefusedAsStub) {
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("a")));
    CInstallerBuilder first;
    ASSERT_TRUE(BuildFolder(first, output_)) << first.GetErrorText();
    CInstallerBuilder again;
    again.SetStub(output_);
    ASSERT_TRUE(again.AddFolder(input_));
    EXPECT_FALSE(again.Build(out_ / "Again.exe"));
    EXPECT_EQ(again.GetErrorCode(), CInstallerBuilder::kBadStub);
    EXPECT_NE(again.GetErrorText().find("already holds the payload separator at offset 16384"),
              std::string::npos)
        << again.GetErrorText();
}

// The builder never overwrites its stub or one of its input files.
TEST_F(BuilderTest, OutputMayNotReplaceAnInput) {
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("a")));
    const std::vector<unsigned char> stub = ReadBytes(work_ / "QuendoSetup.exe");
    CInstallerBuilder overStub;
    EXPECT_FALSE(BuildFolder(overStub, work_ / "QuendoSetup.exe"));
    EXPECT_NE(overStub.GetErrorText().find("would replace the stub"), std::string::npos);
    EXPECT_EQ(ReadBytes(work_ / "QuendoSetup.exe"), stub);

    CInstallerBuilder overInput;
    EXPECT_FALSE(BuildFolder(overInput, input_ / "a.txt"));
    EXPECT_NE(overInput.GetErrorText().find("one of the input files"), std::string::npos);
    EXPECT_EQ(ReadBytes(input_ / "a.txt"), std::vector<unsigned char>{'a'});
}

// An existing output is replaced by a successful build and left as it was by a failed one.
TEST_F(BuilderTest, OutputIsReplacedOnlyBySuccess) {
    ASSERT_TRUE(WriteBytes(output_, std::string("previous installer")));
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("a")));
    CInstallerBuilder good;
    ASSERT_TRUE(BuildFolder(good, output_)) << good.GetErrorText();
    const std::vector<unsigned char> built = ReadBytes(output_);
    EXPECT_EQ(Unpack(output_).size(), 1u);

    const std::string unconvertible = u8"😀.txt";
    ASSERT_TRUE(WriteBytes(Input(unconvertible), std::string("bad")));
    CInstallerBuilder bad;
    EXPECT_FALSE(BuildFolder(bad, output_));
    EXPECT_EQ(ReadBytes(output_), built);
    EXPECT_EQ(ListFolder(out_), std::vector<std::string>{"Setup.exe"});
}

// An output in a folder that does not exist fails cleanly with the output's name.
TEST_F(BuilderTest, UnwritableOutputFails) {
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("a")));
    CInstallerBuilder builder;
    EXPECT_FALSE(BuildFolder(builder, work_ / "missing/Setup.exe"));
    EXPECT_EQ(builder.GetErrorCode(), CInstallerBuilder::kOutputFailed);
    EXPECT_NE(builder.GetErrorText().find("Setup.exe"), std::string::npos);
    EXPECT_FALSE(fs::exists(work_ / "missing"));
}

// An encoder that spoils its output is caught by the self-check, and nothing is written.
TEST_F(BuilderTest, SelfCheckCatchesABadEncoding) {
    class SpoilingBuilder : public CInstallerBuilder {
    protected:
        void EncodeBatch(CParallelEncoder& encoder, const unsigned char* data, std::size_t size,
                         std::vector<unsigned char>& blocks) override {
            CInstallerBuilder::EncodeBatch(encoder, data, size, blocks);
            blocks.back() ^= 0x01; // the last literal byte of the last block
        }
    };
    ASSERT_TRUE(WriteBytes(input_ / "a.txt", std::string("some text to encode")));
    SpoilingBuilder builder;
    EXPECT_FALSE(BuildFolder(builder, output_));
    EXPECT_EQ(builder.GetErrorCode(), CInstallerBuilder::kSelfCheckFailed);
    EXPECT_TRUE(ListFolder(out_).empty());
}

// Progress is reported for each step from 0 to its total.
TEST_F(BuilderTest, ProgressRunsFromZeroToTotal) {
    class Recorder : public CBuildProgress {
    public:
        void OnProgress(const char* step, std::uint64_t done, std::uint64_t total) override {
            calls.push_back({step, done, total});
        }
        struct Call {
            std::string step;
            std::uint64_t done;
            std::uint64_t total;
        };
        std::vector<Call> calls;
    };
    ASSERT_TRUE(WriteBytes(input_ / "big.bin", std::string(3u << 20, 'q')));
    Recorder recorder;
    CInstallerBuilder builder;
    builder.SetProgress(&recorder);
    builder.SetThreads(1); // batches of 1 MiB
    ASSERT_TRUE(BuildFolder(builder, output_)) << builder.GetErrorText();
    for (const char* step : {"encoding", "checking"}) {
        std::vector<Recorder::Call> calls;
        for (const auto& call : recorder.calls) {
            if (call.step == step)
                calls.push_back(call);
        }
        ASSERT_FALSE(calls.empty()) << step;
        EXPECT_EQ(calls.front().done, 0u) << step;
        EXPECT_EQ(calls.back().done, calls.back().total) << step;
        for (std::size_t i = 1; i < calls.size(); ++i)
            EXPECT_GE(calls[i].done, calls[i - 1].done) << step;
    }
    const auto encoding = std::count_if(recorder.calls.begin(), recorder.calls.end(),
                                        [](const Recorder::Call& call) {
                                            return call.step == "encoding";
                                        });
    EXPECT_GE(encoding, 5); // 0, then each of the 4 batches of the 3 MiB
}

} // namespace
