// What the builder writes is what the installer reads: its own decoder (CPayloadDecoder, with
// CreateFileA and 4096-byte chunks) turns a built installer back into the archive.
#include "../BuilderTestSupport.h"
#include "CInstallerBuilder.h"
#include "payload/ArchiveFormat.h"
#include "fileops/CPayloadDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using builder_test::MakeFakeStub;
using builder_test::ReadBytes;
using builder_test::ScratchFolder;
using builder_test::WriteBytes;

// Files of several sizes, one spanning many blocks and chunks, with a Japanese name in a
// subfolder, come back from the installer's decoder byte for byte and in archive order.
TEST(InstallerDecoder, DecodesWhatTheBuilderWrote) {
    ScratchFolder work;
    ASSERT_TRUE(WriteBytes(work / "stub.exe", MakeFakeStub(12288, 12288)));
    std::string mixed;
    for (int i = 0; mixed.size() < 300000; ++i)
        mixed += static_cast<char>(i % 7 == 0 ? i * 31 : 'a' + i % 3);
    ASSERT_TRUE(WriteBytes(work / "in/Quendo.exe", mixed));
    // Runs of zeros and spaces at odd offsets, reached through byte literals, and stretches
    // with nothing repeated, written as plain literal blocks.
    std::string oddRuns;
    for (int i = 0; oddRuns.size() < 50000; ++i) {
        oddRuns += std::string(1 + i % 4, static_cast<char>('A' + i % 26));
        oddRuns += std::string(3 + i % 37, i % 2 == 0 ? ' ' : '\0');
    }
    for (int i = 0; i < 9000; ++i)
        oddRuns += static_cast<char>(i * 2654435761u >> 24);
    ASSERT_TRUE(WriteBytes(work / "in/odd-runs.bin", oddRuns));
    ASSERT_TRUE(WriteBytes(work / "in/odd.txt", std::string("odd length")));
    ASSERT_TRUE(WriteBytes(work / "in/empty.txt", std::string()));
    ASSERT_TRUE(WriteBytes(work.Path() / fs::u8path(u8"in/文書/ヘルプ.txt"), std::string("help")));

    CInstallerBuilder builder;
    builder.SetStub(work / "stub.exe");
    ASSERT_TRUE(builder.AddFolder(work / "in"));
    ASSERT_TRUE(builder.Build(work / "Setup.exe")) << builder.GetErrorText();

    CPayloadDecoder decoder;
    const std::string installer = (work / "Setup.exe").string();
    const std::string archivePath = (work / "archive.bin").string();
    ASSERT_TRUE(decoder.Decode(installer.c_str(), archivePath.c_str())) << decoder.GetErrorCode();
    const std::vector<unsigned char> archive = ReadBytes(work / "archive.bin");
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(ReadArchive(archive.data(), archive.size(), entries));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "Quendo.exe");
    EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()), mixed);
    EXPECT_EQ(entries[1].name, "empty.txt");
    EXPECT_TRUE(entries[1].data.empty());
    EXPECT_EQ(entries[2].name, "odd-runs.bin");
    EXPECT_EQ(std::string(entries[2].data.begin(), entries[2].data.end()), oddRuns);
    EXPECT_EQ(entries[3].name, "odd.txt");
    EXPECT_EQ(entries[4].name, "\x95\xB6\x8F\x91\\\x83\x77\x83\x8B\x83\x76.txt"); // 文書\ヘルプ.txt
    EXPECT_EQ(std::string(entries[4].data.begin(), entries[4].data.end()), "help");
    EXPECT_EQ(archive.size(), builder.GetSummary().archiveBytes);
}

} // namespace
