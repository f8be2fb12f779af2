// The install worker with the real engine under Wine: how it configures the job from
// InstallSettings, the boxes it shows for a refused setting, and where the shortcuts go.
#include "InstallEngineTestKit.h"
#include "MessageBoxWatcher.h"
#include "app/CInstallerApp.h"
#include "record/CUninstallEntry.h"
#include "payload/ArchiveFormat.h"
#include "payload/PayloadCodec.h"
#include "text/WideText.h"
#include "pages/InstallWorker.h"
#include "support/NoteRecorder.h"
#include "support/TempFolder.h"
#include "winlib/ComPtr.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shortcuts are read back from their item id lists, which hold Unicode names under any code
// page (the kit says why).
using engine_test::ReadLinkTarget;
using engine_test::SpecialFolder;

unsigned NoWorker(void*) {
    return 0;
}

// Runs InstallWorkerProc on a thread of its own, as the status page does, and dispatches the
// notes it sends to the recorder until it has returned.
bool RunWorker(InstallSettings& settings, NoteRecorder& recorder) {
    UniqueKernelHandle done(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    unsigned result = 99;
    std::thread worker([&] {
        result = InstallWorkerProc(&settings);
        ::SetEvent(done.Get());
    });
    bool ended = recorder.PumpUntilSignalled(done.Get(), 60000);
    worker.join();
    return ended && result == 0;
}

void Copy(char (&field)[MAX_PATH], const std::string& text) {
    ASSERT_LT(text.size(), sizeof(field));
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// An installer-like file: some image bytes, the separator and the compressed archive.
bool WriteInstaller(const std::string& path) {
    std::vector<ArchiveEntry> entries = {
        {"Quendo.exe", {'Q', 'E', 'X', 'E'}},
        {"Purgo.exe", {'P', 'E', 'X', 'E'}},
        {"data\\readme.txt", {'r', 'e', 'a', 'd'}},
    };
    std::vector<unsigned char> archive;
    if (!WriteArchive(entries, archive))
        return false;
    std::string bytes = "MZ image of the installer";
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    bytes.append(reinterpret_cast<const char*>(separator), kSeparatorSize);
    std::vector<unsigned char> container = EncodeContainer(archive.data(), archive.size());
    bytes.append(reinterpret_cast<const char*>(container.data()), container.size());
    return WriteWholeFile(path, bytes);
}

class InstallWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program group "Quendo" and the start-up link are shared by every test process
        // of the Wine session: the tests that make them run one at a time.
        lock_.Reset(::CreateMutexA(nullptr, FALSE, "Quendo-Tests-StartMenuUsers"));
        DWORD wait = ::WaitForSingleObject(lock_.Get(), 120000);
        ASSERT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED);
        RemoveShortcuts();
        settings.notifyWindow = recorder.Window();
        settings.notifyMessage = recorder.Message();
    }
    void TearDown() override {
        RemoveShortcuts();
        ::ReleaseMutex(lock_.Get());
    }
    static void RemoveShortcuts() {
        RemoveTree(SpecialFolder(CSIDL_PROGRAMS) + "\\Quendo");
        RemoveTree(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\Quendo");
        ::DeleteFileA((SpecialFolder(CSIDL_STARTUP) + "\\Quendo.lnk").c_str());
        ::DeleteFileA((SpecialFolder(CSIDL_COMMON_STARTUP) + "\\Quendo.lnk").c_str());
    }

    CInstallerApp app{NoWorker};
    MessageBoxWatcher boxes{app.GetTitle()};
    NoteRecorder recorder;
    TempFolder folder;
    InstallSettings settings;

private:
    UniqueKernelHandle lock_;
};

TEST_F(InstallWorkerTest, RefusedNotifyWindowShowsSystemErrorAndSendsNothing) {
    // A window without a message number is refused: the worker's own box, and no message,
    // the engine having no window to report to.
    settings.notifyMessage = 0;
    Copy(settings.sourcePath, folder / "setup.exe");
    Copy(settings.destinationFolder, folder / "Quendo");
    ASSERT_TRUE(RunWorker(settings, recorder));
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "インストールシステムエラー");
    EXPECT_EQ(shown[0].caption, "win_tests");
    EXPECT_TRUE(recorder.Records().empty());
}

TEST_F(InstallWorkerTest, RefusedPathsShowTheirBoxThenTheFailureMessage) {
    // A source or destination the engine refuses (no terminator within MAX_PATH bytes) brings
    // the matching box, then one failure message with the engine's text, and no installation.
    struct Case {
        bool badSource;
        const char* box;
    } cases[] = {{true, "コピー元パスが不正です。"}, {false, "コピー先パスが不正です。"}};
    for (const Case& c : cases) {
        InstallSettings job = settings;
        Copy(job.sourcePath, folder / "setup.exe");
        Copy(job.destinationFolder, folder / "Quendo");
        char* bad = c.badSource ? job.sourcePath : job.destinationFolder;
        std::memset(bad, 'a', MAX_PATH);
        recorder.Clear();
        size_t before = boxes.Boxes().size();
        ASSERT_TRUE(RunWorker(job, recorder));
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), before + 1) << c.box;
        EXPECT_EQ(shown.back().text, c.box);
        EXPECT_EQ(recorder.Lines(),
                  std::vector<std::string>{"Failed パラメータ異常が発生しました。"});
        EXPECT_FALSE(FolderExists(folder / "Quendo"));
    }
}

TEST_F(InstallWorkerTest, SourceWithoutPayloadFailsInsideTheEngineWithoutAWorkerBox) {
    // A failure of the run itself is the engine's to report: one failure message, no box.
    ASSERT_TRUE(WriteWholeFile(folder / "setup.exe", "no payload here"));
    Copy(settings.sourcePath, folder / "setup.exe");
    Copy(settings.destinationFolder, folder / "Quendo");
    ASSERT_TRUE(RunWorker(settings, recorder));
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_FALSE(recorder.Records().empty());
    EXPECT_EQ(recorder.Records().back().code, kNotifyFailed);
    for (std::size_t index = 0; index + 1 < recorder.Records().size(); ++index)
        EXPECT_EQ(recorder.Records()[index].code, kNotifyOperation);
}

class ShortcutPlacementTest : public InstallWorkerTest,
                              public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(ShortcutPlacementTest, ChoicesDecideWhichShortcutsAreMadeWhere) {
    // Program and uninstaller links always, in the user's or (with all users) the common
    // program group; a start-up link only when asked for, in the matching Startup folder.
    auto [startup, allUsers] = GetParam();
    ASSERT_TRUE(WriteInstaller(folder / "setup.exe"));
    const std::string destination = folder / "Quendo";
    Copy(settings.sourcePath, folder / "setup.exe");
    Copy(settings.destinationFolder, destination);
    settings.startupShortcut = startup;
    settings.allUsers = allUsers;
    ASSERT_TRUE(RunWorker(settings, recorder));

    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_FALSE(recorder.Records().empty());
    EXPECT_EQ(recorder.Records().back().code, kNotifyCompleted) << recorder.Lines().back();
    EXPECT_TRUE(FileExists(destination + "\\Quendo.exe"));
    EXPECT_TRUE(FileExists(destination + "\\data\\readme.txt"));

    const std::string programs = SpecialFolder(allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
    const std::string otherPrograms =
        SpecialFolder(allUsers ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS);
    EXPECT_EQ(ReadLinkTarget(programs + "\\Quendo\\Quendo.lnk"), destination + "\\Quendo.exe");
    EXPECT_EQ(ReadLinkTarget(programs + "\\Quendo\\アンインストール.lnk"), destination + "\\Purgo.exe");
    EXPECT_FALSE(FolderExists(otherPrograms + "\\Quendo"));

    const std::string startupLink =
        SpecialFolder(allUsers ? CSIDL_COMMON_STARTUP : CSIDL_STARTUP) + "\\Quendo.lnk";
    if (startup)
        EXPECT_EQ(ReadLinkTarget(startupLink), destination + "\\Quendo.exe");
    else
        EXPECT_FALSE(FileExists(startupLink));
    EXPECT_FALSE(FileExists(SpecialFolder(allUsers ? CSIDL_STARTUP : CSIDL_COMMON_STARTUP) +
                            "\\Quendo.lnk"));
    EXPECT_EQ(recorder.Lines({"CreateShortCut"}).size(), startup ? 3u : 2u);

    // The Apps & features entry goes with the shortcuts: for all users in HKLM.
    const char* root = CUninstallEntry::RootName(allUsers);
    const char* otherRoot = CUninstallEntry::RootName(!allUsers);
    EXPECT_TRUE(CUninstallEntry::Exists(root, "Quendo"));
    EXPECT_FALSE(CUninstallEntry::Exists(otherRoot, "Quendo"));
    CUninstallEntry::Remove(root, "Quendo");
}

// The confirmation page never sets all users without start-up.
INSTANTIATE_TEST_SUITE_P(Choices, ShortcutPlacementTest,
                         ::testing::Values(std::make_tuple(false, false),
                                           std::make_tuple(true, false),
                                           std::make_tuple(true, true)));

} // namespace
