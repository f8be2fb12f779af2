// What the install engine's tests share: real installer files with a payload built by the
// encoder, a private temporary folder for the engine's temporary file, the special folders and
// the read-back of shortcut files.
#pragma once

#include "engine/CInstallEngine.h"
#include "payload/ArchiveFormat.h"
#include "support/NoteRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace engine_test {

// The six members of the Quendo archive, with distinct contents.
std::vector<ArchiveEntry> QuendoArchive();
std::string ArchiveBytes(const std::vector<ArchiveEntry>& entries);

// An installer file: a program-like image of imageSize bytes (a multiple of 4096, so the
// separator starts on a 4096-byte boundary as behind the real stub), the separator and the
// compressed container of content.
std::string InstallerBytes(const std::string& content, std::size_t imageSize = 0x8000);
std::string Separator();
// Bytes that look like an image and never hold the separator.
std::string ImageLike(std::size_t size);

// The uninstall record that lists items, as the private-profile writer lays it out.
std::string RecordOf(const std::vector<std::string>& items);

// The folder a CSIDL names, without creating it; "" when the system has none.
std::string SpecialFolder(int csidl);
// A name no other test process uses at the same time: prefix, process id and a counter.
std::string UniqueName(const std::string& prefix);

// The target stored in a shortcut file, as its item id list names it, or "<unreadable>".
std::string ReadLinkTarget(const std::string& linkPath);

// The engine's temporary files (Tmp*.tmp) in folder or in a folder directly below it, as
// relative paths, sorted.
std::vector<std::string> TemporaryFiles(const std::string& folder);

// Every file and folder below folder, as paths relative to it, sorted; folders end in "\".
std::vector<std::string> TreeOf(const std::string& folder);

// Points the process's temporary folder (TMP and TEMP, which GetTempPathW reads at each call)
// at folder for its lifetime, so that a test sees only its own temporary files even while other
// test processes run.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::string& folder);
    ~TemporaryFolderOverride();
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    std::wstring oldTmp_;
    std::wstring oldTemp_;
    bool hadTmp_ = false;
    bool hadTemp_ = false;
};

// Removes, when it ends, what a test made in the shared Programs and Startup folders.
class ShellFolderCleanup {
public:
    ShellFolderCleanup() = default;
    ~ShellFolderCleanup();
    ShellFolderCleanup(const ShellFolderCleanup&) = delete;
    ShellFolderCleanup& operator=(const ShellFolderCleanup&) = delete;

    void AddTree(const std::string& folder) { trees_.push_back(folder); }
    void AddFile(const std::string& file) { files_.push_back(file); }

private:
    std::vector<std::string> trees_;
    std::vector<std::string> files_;
};

using Lines = std::vector<std::string>;

// One install run in its own temporary folder: the installer files, the destination, a private
// temporary folder for the engine's temporary file, a program group of its own under the current
// user's Programs folder, and the notes the run sends.
class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Writes bytes to name in the test's folder and returns the path.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    // An installer whose payload decodes to the archive of entries.
    std::string WriteInstaller(const std::vector<ArchiveEntry>& entries = QuendoArchive());
    // The settings the worker gives, with this test's group: notify window, source, destination,
    // install type and program group.
    void Configure(CInstallEngine& engine, const std::string& source, int type = 4);
    // The worker's two program-menu shortcuts in this test's group (kind 3).
    void AddProgramShortcuts(CInstallEngine& engine);
    // Runs engine.Install() on a thread of its own as the unelevated user, whose private
    // temporary folder lies in the test's TEMP (temporary), where it can be watched: an elevated
    // run's is in %SystemRoot%\Temp, shared by other test processes. The notes are pumped
    // meanwhile. False when the run fails, or when there is no unelevated user to run as.
    bool InstallAsUnelevatedUser(CInstallEngine& engine);

    std::string GroupFolder() const { return programs + "\\" + group; }
    std::string Content(const std::string& path) const;
    std::string RecordInDestination() const;
    // The notes of removals: "DeleteFile", "DeleteDirectory" and "Error".
    Lines Removals() const { return recorder.Lines({"DeleteFile", "DeleteDirectory", "Error"}); }
    // How many closing messages (wParam 2 or 3) were sent.
    int ClosingMessages() const;

    TempFolder folder;
    NoteRecorder recorder;
    ShellFolderCleanup cleanup;
    std::string temporary;
    std::unique_ptr<TemporaryFolderOverride> temporaryOverride;
    std::string destination;
    std::string programs;
    std::string startup;
    std::string group;
};

} // namespace engine_test
