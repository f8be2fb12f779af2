// quendo-builder as a user runs it: the messages and exit codes for inputs that build nothing or
// a doubtful installer, and the example that --help prints, run as printed.
#include "../BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using builder_test::ListFolder;
using builder_test::MakeFakeStub;
using builder_test::ScratchFolder;
using builder_test::WriteBytes;

struct Outcome {
    int exitCode = -1;
    std::string output; // standard output and standard error
};

// Runs the builder with arguments (a shell command line's rest) in folder.
Outcome RunBuilder(const fs::path& folder, const std::string& arguments) {
    const std::string command =
        "cd '" + folder.string() + "' && '" QUENDO_BUILDER_PATH "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, got);
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::vector<std::string> Lines(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, start.size(), start) == 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteBytes(work_ / "stub.exe", MakeFakeStub(16384, 16384)));
        fs::create_directories(work_ / "in");
        fs::create_directories(work_ / "out");
    }
    Outcome Build(const std::string& options = "") {
        return RunBuilder(work_.Path(),
                          "--stub stub.exe --folder in --output out/Setup.exe " + options);
    }
    ScratchFolder work_;
};

// An empty folder: one error line naming the folder, exit code 1, nothing written.
TEST_F(CommandLineTest, EmptyFolderIsAnError) {
    const Outcome outcome = Build();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(Lines(outcome.output, "error: "),
              std::vector<std::string>{"error: no file to install in \"in\"; an installer needs "
                                       "at least one, nothing was written"})
        << outcome.output;
    EXPECT_TRUE(ListFolder(work_ / "out").empty());
}

// Without the two programs the installer is built, with a warning for each; --strict makes
// the same warnings errors and writes nothing.
TEST_F(CommandLineTest, MissingProgramsAreWarningsOrUnderStrictErrors) {
    ASSERT_TRUE(WriteBytes(work_ / "in/Help.txt", std::string("help")));
    const Outcome warned = Build("--quiet");
    EXPECT_EQ(warned.exitCode, 0) << warned.output;
    const std::vector<std::string> warnings = Lines(warned.output, "warning: ");
    ASSERT_EQ(warnings.size(), 2u) << warned.output;
    EXPECT_EQ(warnings[0].find("warning: no Quendo.exe at the top of the files: the shortcut "
                               "\"Quendo\""),
              0u);
    EXPECT_NE(warnings[0].find("<installation folder>\\Quendo.exe"), std::string::npos);
    EXPECT_EQ(warnings[1].find(u8"warning: no Purgo.exe at the top of the files: the shortcut "
                               u8"\"アンインストール\""),
              0u);
    EXPECT_EQ(ListFolder(work_ / "out"), std::vector<std::string>{"Setup.exe"});

    fs::remove(work_ / "out/Setup.exe");
    const Outcome refused = Build("--strict");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Lines(refused.output, "warning: ").empty()) << refused.output;
    const std::vector<std::string> errors = Lines(refused.output, "error: ");
    ASSERT_EQ(errors.size(), 3u) << refused.output;
    EXPECT_EQ(errors[0], "error: " + warnings[0].substr(9));
    EXPECT_EQ(errors[1], "error: " + warnings[1].substr(9));
    EXPECT_EQ(errors[2], "error: --strict: nothing was written");
    EXPECT_TRUE(ListFolder(work_ / "out").empty());
}

// The example that --help shows works as printed, from a folder laid out as it assumes: it
// builds without a warning, and its check of the result passes.
TEST_F(CommandLineTest, HelpExampleRunsAsPrinted) {
    const Outcome help = RunBuilder(work_.Path(), "--help");
    EXPECT_EQ(help.exitCode, 0);
    const std::vector<std::string> examples = Lines(help.output, "  quendo-builder ");
    ASSERT_EQ(examples.size(), 2u) << help.output;
    ASSERT_NE(examples[0].find("--stub build/win32/QuendoSetup.exe"), std::string::npos);

    ASSERT_TRUE(WriteBytes(work_ / "build/win32/QuendoSetup.exe", MakeFakeStub(16384, 16384)));
    ASSERT_TRUE(WriteBytes(work_ / "MyApp/Quendo.exe", std::string("quendo")));
    ASSERT_TRUE(WriteBytes(work_ / "MyApp/Purgo.exe", std::string("purgo")));
    ASSERT_TRUE(WriteBytes(work_ / "MyApp/docs/Help.txt", std::string("help")));
    for (const std::string& example : examples) {
        const std::string arguments = example.substr(std::string("  quendo-builder ").size());
        const Outcome run = RunBuilder(work_.Path(), arguments);
        EXPECT_EQ(run.exitCode, 0) << example << "\n" << run.output;
        EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    }
}

} // namespace
