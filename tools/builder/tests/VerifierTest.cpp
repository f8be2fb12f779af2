// quendo-builder --verify: a finished installer checked against the files it should carry.
#include "BuilderTestSupport.h"
#include "CInstallerBuilder.h"
#include "CInstallerVerifier.h"
#include "payload/PayloadCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using builder_test::MakeFakeStub;
using builder_test::ReadBytes;
using builder_test::ScratchFolder;
using builder_test::WriteBytes;

// One way of altering a built installer or its input folder, with the verdict and report text
// expected afterwards.
struct VerifyCase {
    // Becomes the test name's suffix through the generator at the end of the suite, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; all they need comes in
    // as the installer's bytes in memory and the input folder on disk.
    void (*change)(std::vector<unsigned char>& installer, const fs::path& input);
    bool matches;
    // Looked for as a substring, in matching cases too, so that a case cannot pass with the right
    // verdict for the wrong reason.
    const char* reportHolds;
};

class InstallerVerifierTest : public testing::TestWithParam<VerifyCase> {};

TEST_P(InstallerVerifierTest, MatchesOnlyTheSoundInstallerOfTheSameFiles) {
    // The built installer matches its folder; a changed file, a damaged or cut installer, or one
    // with bytes appended does not, and the report says why.
    ScratchFolder work;
    ASSERT_TRUE(WriteBytes(work / "stub.exe", MakeFakeStub(12288, 12288)));
    std::string text;
    // The numbers start over after 113 lines, which is 1020 bytes, so the text repeats itself
    // about 49 times before it reaches 50000 bytes.
    for (int i = 0; text.size() < 50000; ++i)
        text += "line " + std::to_string(i % 113) + "\r\n";
    ASSERT_TRUE(WriteBytes(work / "in/Quendo.exe", text));
    ASSERT_TRUE(WriteBytes(work / "in/Purgo.exe", std::string("purgo")));
    CInstallerBuilder builder;
    builder.SetStub(work / "stub.exe");
    ASSERT_TRUE(builder.AddFolder(work / "in"));
    ASSERT_TRUE(builder.Build(work / "Setup.exe")) << builder.GetErrorText();

    std::vector<unsigned char> installer = ReadBytes(work / "Setup.exe");
    // The change comes after the build, so the installer still carries the files as they were
    // before it.
    GetParam().change(installer, work / "in");
    ASSERT_TRUE(WriteBytes(work / "Checked.exe", std::string(installer.begin(), installer.end())));
    CInstallerVerifier verifier;
    EXPECT_EQ(verifier.Verify(work / "Checked.exe", work / "in"), GetParam().matches);
    EXPECT_NE(verifier.GetReport().find(GetParam().reportHolds), std::string::npos)
        << verifier.GetReport();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerVerifierTest,
    testing::Values(
        VerifyCase{"Sound", [](std::vector<unsigned char>&, const fs::path&) {}, true,
                   "checksum matches"},
        VerifyCase{"FileChanged",
                   [](std::vector<unsigned char>&, const fs::path& in) {
                       // The same length as "purgo", so comparing sizes alone would not notice the
                       // change.
                       WriteBytes(in / "Purgo.exe", std::string("purgO"));
                   },
                   false, "differs"},
        // The installer decodes the container its record names; a separator that the stub's
        // bytes happen to hold in front of it changes nothing.
        VerifyCase{"SeparatorInFrontOfTheContainer",
                   [](std::vector<unsigned char>& i, const fs::path&) {
                       // Offset 8192 lies inside the 12288-byte stub. The separator goes in after
                       // the build because a stub that already holds one is refused.
                       GetPayloadSeparator(i.data() + 8192);
                   },
                   true, "checksum matches"},
        VerifyCase{"ByteFlipped",
                   [](std::vector<unsigned char>& i, const fs::path&) { i[i.size() - 3000] ^= 1; },
                   false, "checksum does not match"},
        VerifyCase{"CutBy1000",
                   [](std::vector<unsigned char>& i, const fs::path&) { i.resize(i.size() - 1000); },
                   false, "missing"},
        VerifyCase{"Empty", [](std::vector<unsigned char>& i, const fs::path&) { i.clear(); },
                   false, "no payload"},
        VerifyCase{"JunkAppended",
                   [](std::vector<unsigned char>& i, const fs::path&) { i.resize(i.size() + 4096, 'j'); },
                   false, "missing"}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return info.param.name; });

} // namespace
