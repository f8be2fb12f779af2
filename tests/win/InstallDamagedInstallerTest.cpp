// Install runs on installers that the builder made and that were then damaged as a download
// can be: each is refused while decoding, before anything is split into the destination.
#include "engine/CInstallEngine.h"

#include "CInstallerBuilder.h"
#include "InstallEngineTestKit.h"
#include "support/SecurityView.h"
#include "tools/builder/tests/BuilderTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine_test {
namespace {

constexpr std::size_t kStubSize = 12288;

enum class Damage { None, CutBy1, CutBy1000, CutAfterSeparator, ByteFlippedMidPayload, JunkAppended };

struct DamageCase {
    const char* name;
    Damage damage;
};

class InstallDamagedInstallerTest : public InstallFixture,
                                    public testing::WithParamInterface<DamageCase> {
protected:
    // A builder-made installer of three files large enough to span many blocks.
    std::string Build() {
        const std::filesystem::path work = folder.Path();
        EXPECT_TRUE(builder_test::WriteBytes(work / "stub.exe",
                                             builder_test::MakeFakeStub(kStubSize, kStubSize)));
        for (int i = 0; i < 3; ++i) {
            std::string content;
            for (int k = 0; content.size() < 40000; ++k)
                content += "file " + std::to_string(i) + " line " + std::to_string(k * 7 % 97) + "\r\n";
            contents_.push_back(content);
            EXPECT_TRUE(builder_test::WriteBytes(work / "in" / Name(i), content));
        }
        CInstallerBuilder builder;
        builder.SetStub(work / "stub.exe");
        EXPECT_TRUE(builder.AddFolder(work / "in"));
        EXPECT_TRUE(builder.Build(work / "built.exe")) << builder.GetErrorText();
        const std::vector<unsigned char> bytes = builder_test::ReadBytes(work / "built.exe");
        return std::string(bytes.begin(), bytes.end());
    }

    static std::string Name(int i) { return "file" + std::to_string(i) + ".txt"; }

    std::vector<std::string> contents_;
};

TEST_P(InstallDamagedInstallerTest, RefusedWithCode8BeforeTheSplit) {
    // The intact installer installs every file; each damaged one ends with code 8, with no
    // destination folder and no temporary file left. Run as the unelevated user, whose private
    // temporary folder lies in the test's TEMP, where it can be watched.
    UnelevatedScope unelevated;
    ASSERT_TRUE(unelevated.Active());
    std::string installer = Build();
    switch (GetParam().damage) {
    case Damage::None:
        break;
    case Damage::CutBy1:
        installer.resize(installer.size() - 1);
        break;
    case Damage::CutBy1000:
        installer.resize(installer.size() - 1000);
        break;
    case Damage::CutAfterSeparator:
        installer.resize(kStubSize + 16);
        break;
    case Damage::ByteFlippedMidPayload:
        installer[(kStubSize + installer.size()) / 2] ^= 0x10;
        break;
    case Damage::JunkAppended:
        installer += std::string(4096, '\x5A');
        break;
    }
    CInstallEngine engine;
    Configure(engine, WriteFile("setup.exe", installer));
    AddProgramShortcuts(engine);
    if (GetParam().damage == Damage::None) {
        ASSERT_TRUE(InstallAsUnelevatedUser(engine)) << engine.GetErrorCode();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Content(destination + "\\" + Name(i)), contents_[i]) << i;
    } else {
        EXPECT_FALSE(InstallAsUnelevatedUser(engine));
        EXPECT_EQ(engine.GetErrorCode(), 8u);
        EXPECT_FALSE(FolderExists(destination));
        EXPECT_TRUE(recorder.Lines({"Divide", "CreateDirectory"}).empty());
    }
    // Neither the temporary file nor its private folder is left.
    EXPECT_TRUE(TreeOf(temporary).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, InstallDamagedInstallerTest,
    testing::Values(DamageCase{"Intact", Damage::None}, DamageCase{"CutBy1", Damage::CutBy1},
                    DamageCase{"CutBy1000", Damage::CutBy1000},
                    DamageCase{"CutAfterSeparator", Damage::CutAfterSeparator},
                    DamageCase{"ByteFlippedMidPayload", Damage::ByteFlippedMidPayload},
                    DamageCase{"JunkAppended", Damage::JunkAppended}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

} // namespace
} // namespace engine_test
