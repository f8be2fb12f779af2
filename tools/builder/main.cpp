// quendo-builder: builds a finished installer from the installer program (the stub) and a folder
// of files or a list file.
#include "CInstallerBuilder.h"
#include "CInstallerVerifier.h"

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Progress lines on standard error, only for inputs large enough to take a while, and only
// every tenth of a step, so that logs stay short.
class ConsoleProgress : public CBuildProgress {
public:
    void OnProgress(const char* step, std::uint64_t done, std::uint64_t total) override {
        // This also keeps a total of 0 away from the division below.
        if (total < kWorthShowing)
            return;
        // Rounds down: 5 MiB of 20 MiB gives 2, printed as 20%, and 10 is reached only when done
        // equals total.
        const int tenth = static_cast<int>(done * 10 / total);
        // Compares the text, not the pointer, because step_ is a std::string. Resetting shown_
        // lets a new step print its first line even when the previous one stopped at the same
        // tenth.
        if (step != step_) {
            step_ = step;
            shown_ = -1;
        }
        if (tenth == shown_)
            return;
        shown_ = tenth;
        std::fprintf(stderr, "%-9s %3d%%  (%llu of %llu bytes)\n", step, tenth * 10,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    }

private:
    static constexpr std::uint64_t kWorthShowing = 8u << 20;
    std::string step_;
    // -1 equals no real tenth, so the first report is printed even at 0%.
    int shown_ = -1;
};

// Shown below the options by --help: one command that builds an installer, and what the files
// should hold for the installer's shortcuts to work.
const char kHelpExample[] =
    u8"Example: build the 32-bit installer (the one that ships) from a folder of files:\n"
    u8"  quendo-builder --stub build/win32/QuendoSetup.exe --folder MyApp --output MySetup.exe\n"
    u8"MyApp holds the files to install, sub-folders included; its top should hold Quendo.exe\n"
    u8"and Purgo.exe, which the shortcuts \"Quendo\" and \"アンインストール\" start (a warning\n"
    u8"names a missing one; --strict makes it an error). Check the finished installer, signed\n"
    u8"or not, against the folder:\n"
    u8"  quendo-builder --verify MySetup.exe MyApp\n";

void PrintSummary(const BuildSummary& summary, const std::string& output) {
    // The payload counts everything behind the stub, separator included, so a very small archive
    // can give more than 100%. An empty archive shows 0.0 instead of dividing by zero.
    const double ratio = summary.archiveBytes == 0
                             ? 0.0
                             : 100.0 * static_cast<double>(summary.payloadBytes) /
                                   static_cast<double>(summary.archiveBytes);
    std::printf("%s\n", output.c_str());
    std::printf("  entries:   %zu (%llu bytes of content)\n", summary.entries,
                static_cast<unsigned long long>(summary.contentBytes));
    std::printf("  archive:   %llu bytes\n", static_cast<unsigned long long>(summary.archiveBytes));
    std::printf("  payload:   %llu bytes (%.1f%% of the archive)\n",
                static_cast<unsigned long long>(summary.payloadBytes), ratio);
    std::printf("  installer: %llu bytes (stub %llu)\n",
                static_cast<unsigned long long>(summary.installerBytes),
                static_cast<unsigned long long>(summary.stubBytes));
    // A time of zero would make the rate a division by zero, so the line is left out. MB here
    // means 1,000,000 bytes.
    if (summary.encodeSeconds > 0)
        std::printf("  encoding:  %.3f s, %.1f MB/s of archive (%u threads; reading and "
                    "writing included)\n",
                    summary.encodeSeconds,
                    static_cast<double>(summary.archiveBytes) / 1e6 / summary.encodeSeconds,
                    summary.threads);
}

// Returns the exit code of the process: 0 for success, 1 for a failed build or a failed
// verification, 2 when needed options are absent. Parse errors return the code that CLI11 chooses.
int Run(int argc, const char* const* argv) {
    CLI::App app{"Builds a Quendo installer: the stub, then the separator and the compressed "
                 "archive of the given files."};
    std::string stub;
    std::string folder;
    std::string list;
    std::string output;
    bool quiet = false;
    bool strict = false;
    std::vector<std::string> verify;
    unsigned threads = 0;
    app.add_option("-s,--stub", stub, "the installer program (QuendoSetup.exe)");
    auto* folderOption =
        app.add_option("-f,--folder", folder, "every file below this folder becomes an entry");
    auto* listOption = app.add_option(
        "-l,--list", list, "a UTF-8 list of files, one a line, relative to the list's folder");
    // Giving both is a parse error, so the choice between AddFolder and AddListFile further down
    // never has to drop one silently.
    folderOption->excludes(listOption);
    app.add_option("-o,--output", output, "the installer to write");
    // Exactly two values are demanded, so a non-empty verify can be indexed at 0 and 1 without
    // another check.
    app.add_option("--verify", verify,
                   "INSTALLER FOLDER: check a finished installer, signed or not, against the "
                   "files of FOLDER instead of building")
        ->expected(2);
    app.add_flag("-q,--quiet", quiet, "no progress and no summary (warnings are still shown)");
    app.add_flag("--strict", strict,
                 "treat warnings as errors: nothing is written when there is one");
    app.add_option("-j,--threads", threads,
                   "encoding threads; 0, the default, is one per processor (same output)");
    app.footer(kHelpExample);
    try {
        // CLI11 reports --help through an exception as well; app.exit prints the help or the error
        // and returns the matching code, 0 for help.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    // Comes before the checks for stub, output and files, since verifying needs none of them. For
    // the same reason those options are not marked as required in the parser.
    if (!verify.empty()) {
        CInstallerVerifier verifier;
        const bool matches = verifier.Verify(std::filesystem::u8path(verify[0]),
                                             std::filesystem::u8path(verify[1]));
        std::fputs(verifier.GetReport().c_str(), matches ? stdout : stderr);
        return matches ? 0 : 1;
    }
    if (stub.empty() || output.empty()) {
        std::fprintf(stderr, "error: give the stub with --stub and the installer with --output\n");
        return 2;
    }
    if (folder.empty() && list.empty()) {
        std::fprintf(stderr, "error: give the files with --folder or --list\n");
        return 2;
    }

    // Arguments are UTF-8 here on every platform; u8path turns them into the disk's names.
    CInstallerBuilder builder;
    // The builder gets a pointer to this object, so it has to stay alive until Build has returned.
    ConsoleProgress progress;
    if (!quiet)
        builder.SetProgress(&progress);
    builder.SetStub(std::filesystem::u8path(stub));
    builder.SetThreads(threads);
    builder.SetStrict(strict);
    const bool added = folder.empty() ? builder.AddListFile(std::filesystem::u8path(list))
                                      : builder.AddFolder(std::filesystem::u8path(folder));
    // Build runs only when the files were added; otherwise the error text below is the one left by
    // AddFolder or AddListFile.
    const bool built = added && builder.Build(std::filesystem::u8path(output));
    // Under --strict the warnings are the error itself.
    if (builder.GetErrorCode() != CInstallerBuilder::kStrictWarnings) {
        // Not tied to quiet, and also reached after a failed build, so warnings come out ahead of
        // the errors.
        for (const std::string& warning : builder.GetWarnings())
            std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }
    if (!built) {
        // One problem a line, each marked.
        const std::string& text = builder.GetErrorText();
        // Splits at line feeds. For "a\nb" the passes start at 0 and 2, then start becomes 4, past
        // the size of 3, and the loop ends. Because of the <=, an empty text still prints one
        // "error:" line.
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::fprintf(stderr, "error: %s\n", text.substr(start, end - start).c_str());
            start = end + 1;
        }
        if (builder.GetErrorCode() == CInstallerBuilder::kStrictWarnings)
            std::fprintf(stderr, "error: --strict: nothing was written\n");
        return 1;
    }
    if (!quiet)
        PrintSummary(builder.GetSummary(), output);
    return 0;
}

} // namespace

#if defined(_WIN32)
// The ANSI arguments of main would lose every character outside the machine's code page, so the
// wide command line is turned into UTF-8 instead.
int main() {
    int argc = 0;
    // CommandLineToArgvW returns the pointers and their strings as one block, so a single
    // LocalFree releases them all. The strings must be converted before wide goes out of scope.
    std::unique_ptr<wchar_t*, HLOCAL(WINAPI*)(HLOCAL)> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &argc), ::LocalFree);
    if (!wide)
        return 2;
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        // With -1 as the input length, the returned size includes the terminating null: "ab" gives
        // 3, and the resize below cuts the string back to 2.
        const int length =
            ::WideCharToMultiByte(CP_UTF8, 0, wide.get()[i], -1, nullptr, 0, nullptr, nullptr);
        // A failed conversion gives length 0; the one-byte string then shrinks to an empty
        // argument, which keeps the later arguments in their places.
        std::string utf8(length > 0 ? static_cast<std::size_t>(length) : 1, '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.get()[i], -1, &utf8[0], length, nullptr, nullptr);
        utf8.resize(utf8.size() - 1);
        arguments.push_back(utf8);
    }
    // Filled only after arguments is complete: a push_back there can move the strings and leave
    // earlier c_str() pointers dangling. For the same reason arguments must stay unchanged until
    // Run returns.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // Messages name files in UTF-8.
    ::SetConsoleOutputCP(CP_UTF8);
    return Run(argc, argv.data());
}
#else
int main(int argc, char** argv) {
    return Run(argc, argv);
}
#endif
