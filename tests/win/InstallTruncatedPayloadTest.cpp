// Install runs on installers cut short anywhere in their payload, under Wine: every one fails,
// deletes its temporary file and touches nothing outside the destination.
#include "engine/CInstallEngine.h"

#include "InstallEngineTestKit.h"
#include "engine/EngineErrorText.h"
#include "payload/PayloadCodec.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace engine_test {
namespace {

using InstallTruncatedPayloadTest = InstallFixture;

TEST_F(InstallTruncatedPayloadTest, EveryCutFailsAndLeavesNothing) {
    // Cut at every byte across the separator and the container header, then at every 997th
    // byte of the blocks: a cut separator is not found, and nothing behind the separator or an
    // empty header decodes to nothing (9), a cut header is damaged (8), and a cut in the blocks
    // fails either the decoding or the split. No run gets as far as the shortcuts, and none
    // leaves anything behind: not its temporary file, not the destination it made.
    constexpr std::size_t kImageSize = 0x1000;
    const std::string full = InstallerBytes(ArchiveBytes(QuendoArchive()), kImageSize);
    const std::size_t headerEnd = kImageSize + kSeparatorSize + kContainerHeaderSize;
    std::vector<std::size_t> cuts;
    for (std::size_t cut = kImageSize; cut <= headerEnd; ++cut)
        cuts.push_back(cut);
    for (std::size_t cut = headerEnd + 997; cut < full.size(); cut += 997)
        cuts.push_back(cut);
    cuts.push_back(full.size() - 1);

    int decodingFailures = 0;
    int splitFailures = 0;
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        recorder.Clear();
        CInstallEngine engine;
        Configure(engine, WriteFile("setup.exe", full.substr(0, cut)));
        AddProgramShortcuts(engine);
        EXPECT_FALSE(InstallAsUnelevatedUser(engine));
        const WORD code = engine.GetErrorCode();
        if (cut <= kImageSize + kSeparatorSize || cut == headerEnd) {
            EXPECT_EQ(code, 9u);
        } else if (cut < headerEnd) {
            EXPECT_EQ(code, 8u);
        } else {
            EXPECT_TRUE(code == 8u || code == 9u) << code;
            decodingFailures += code == 8u;
            splitFailures += code == 9u;
        }

        EXPECT_EQ(recorder.Lines().back(), std::string("Failed ") + EngineErrorText(code));
        EXPECT_EQ(ClosingMessages(), 1);
        EXPECT_TRUE(recorder.Lines({"CreateShortCut"}).empty());
        EXPECT_TRUE(TemporaryFiles(temporary).empty());
        EXPECT_FALSE(FolderExists(GroupFolder()));
        EXPECT_EQ(TreeOf(folder.Path()), Lines({"setup.exe", "tmp\\"}));
    }
    // Both ways of failing occur among the cuts in the blocks.
    EXPECT_GT(decodingFailures, 0);
    EXPECT_GT(splitFailures, 0);
    std::printf("cuts in the blocks: %d decoding failures, %d split failures\n", decodingFailures,
                splitFailures);
}

} // namespace
} // namespace engine_test
