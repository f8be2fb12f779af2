// The install engine's settings with their checks and codes, its error texts and its closing
// messages, under Wine.
#include "engine/CInstallEngine.h"

#include "engine/EngineErrorText.h"
#include "engine/InstallNotify.h"
#include "support/NoteRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A text of exactly length bytes.
std::string OfLength(std::size_t length, char fill = 'p') {
    return std::string(length, fill);
}
// A path of exactly length bytes below C:\.
std::string PathOfLength(std::size_t length) {
    return "C:\\" + OfLength(length - 3);
}

struct TextCase {
    WORD code;
    const char* text;
};
const TextCase kTexts[] = {
    {1, "内部エラーが発生しました。"},
    {2, "パラメータ異常が発生しました。"},
    {3, "必要なパラメータ（プログラムグループ）がありません。"},
    {4, "必要なパラメータ（インストール種別）がありません。"},
    {5, "必要なパラメータ（インストール元）がありません。"},
    {6, "必要なパラメータ（インストール先）がありません。"},
    {7, "メモリが足りません。"},
    {8, "ファイルの解凍に失敗しました。"},
    {9, "ファイルの展開に失敗しました。"},
    {10, "ファイルのコピーに失敗しました。"},
    {11, "ショートカットの作成に失敗しました。"},
    {12, "ディレクトリの削除に失敗しました。"},
    {13, "ファイルの削除に失敗しました。"},
    {14, "アンインストール情報の生成に失敗しました。"},
    {15, "処理プロセスの生成に失敗しました。"},
    {16, "アンインストール情報の読み込みに失敗しました。"},
    {17, "インストール先は管理者以外のユーザーも変更できます。"},
};

std::string TextOf(WORD code) {
    return kTexts[code - 1].text;
}

class InstallEngineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(recorder.Window(), nullptr); }

    NoteRecorder recorder;
    CInstallEngine engine;
};

// ---- Program group, type, source and destination ----

TEST_F(InstallEngineSettingsTest, ANewEngineInstallingAtOnceLacksItsProgramGroup) {
    // Before anything else is looked at, a new engine fails with code 3 and one failure message.
    ASSERT_TRUE(engine.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 3u);
    EXPECT_EQ(recorder.Lines(), Lines({"Failed " + TextOf(3)}));
}

TEST_F(InstallEngineSettingsTest, ProgramGroupsWithoutABackslashAreAccepted) {
    // An empty group and ソフト (whose ソ ends in the byte 0x5C) are one folder level and are
    // kept; Apps\Tools, an absent name and a 260-byte name are refused with 2 and change nothing.
    ASSERT_TRUE(engine.SetProgramGroup("Quendo"));
    EXPECT_FALSE(engine.SetProgramGroup("Apps\\Tools"));
    EXPECT_EQ(engine.GetErrorCode(), 2u);
    EXPECT_FALSE(engine.SetProgramGroup(nullptr));
    EXPECT_FALSE(engine.SetProgramGroup(OfLength(260).c_str()));
    EXPECT_EQ(engine.GetProgramGroup(), "Quendo");

    const char* accepted[] = {"", "ソフト", "表", "Quendo Tools"};
    for (const char* group : accepted) {
        EXPECT_TRUE(engine.SetProgramGroup(group)) << group;
        EXPECT_EQ(engine.GetProgramGroup(), group);
    }
    EXPECT_TRUE(engine.SetProgramGroup(OfLength(259).c_str()));
    EXPECT_EQ(engine.GetProgramGroup().size(), 259u);
}

TEST_F(InstallEngineSettingsTest, OnlyInstallTypesTwoToFourAreAccepted) {
    // Types 1, 5, 0 and -1 are refused with 2 and leave the type as it was; 2, 3 and 4 are kept.
    EXPECT_EQ(engine.GetInstallType(), 1);
    for (int type : {2, 3, 4}) {
        EXPECT_TRUE(engine.SetInstallType(type));
        EXPECT_EQ(engine.GetInstallType(), type);
    }
    for (int type : {1, 5, 0, -1}) {
        EXPECT_FALSE(engine.SetInstallType(type)) << type;
        EXPECT_EQ(engine.GetErrorCode(), 2u);
        EXPECT_EQ(engine.GetInstallType(), 4);
    }
}

TEST_F(InstallEngineSettingsTest, PathsHoldAtMost259Bytes) {
    // Source and destination of 259 bytes are kept, of 260 bytes or absent refused with 2,
    // leaving the earlier value.
    ASSERT_TRUE(engine.SetSourcePath(PathOfLength(259).c_str()));
    EXPECT_EQ(engine.GetSourcePath(), PathOfLength(259));
    ASSERT_TRUE(engine.SetDestinationPath(PathOfLength(259).c_str()));
    EXPECT_EQ(engine.GetDestinationPath(), PathOfLength(259));

    ASSERT_TRUE(engine.SetSourcePath("C:\\Setup\\setup.exe"));
    ASSERT_TRUE(engine.SetDestinationPath("C:\\Apps\\Quendo"));
    const std::string tooLong = PathOfLength(260);
    for (const char* refused : {static_cast<const char*>(nullptr), tooLong.c_str()}) {
        EXPECT_FALSE(engine.SetSourcePath(refused));
        EXPECT_EQ(engine.GetErrorCode(), 2u);
        EXPECT_FALSE(engine.SetDestinationPath(refused));
        EXPECT_EQ(engine.GetErrorCode(), 2u);
    }
    EXPECT_EQ(engine.GetSourcePath(), "C:\\Setup\\setup.exe");
    EXPECT_EQ(engine.GetDestinationPath(), "C:\\Apps\\Quendo");
    // Empty paths are accepted here; the run refuses them.
    EXPECT_TRUE(engine.SetSourcePath(""));
    EXPECT_TRUE(engine.SetDestinationPath(""));
    EXPECT_EQ(engine.GetDestinationPath(), "");
}

TEST_F(InstallEngineSettingsTest, TheDestinationLosesOneTrailingBackslash) {
    // One real trailing backslash goes; a drive root keeps its own, and a final ソ, whose trail
    // byte is 0x5C, is no backslash.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"C:\\Apps\\Quendo\\", "C:\\Apps\\Quendo"},
        {"C:\\Apps\\Quendo", "C:\\Apps\\Quendo"},
        {"C:\\", "C:\\"},
        {"C:\\Apps\\ソ", "C:\\Apps\\ソ"},
        {"C:\\Apps\\ソ\\", "C:\\Apps\\ソ"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.SetDestinationPath(c.given)) << c.given;
        EXPECT_EQ(engine.GetDestinationPath(), c.stored) << c.given;
    }
}

// ---- Shortcuts ----

TEST_F(InstallEngineSettingsTest, TheWorkersShortcutsGetTheirLinkNamesAndJoinedTargets) {
    // The worker's tuples are kept in order with ".lnk" added and the relative targets joined to
    // the destination with one backslash; a later destination changes none of them.
    ASSERT_TRUE(engine.SetDestinationPath("C:\\Apps\\Quendo\\"));
    ASSERT_TRUE(engine.AddShortcut(3, "Quendo", "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.AddShortcut(3, "Quendo", "アンインストール", "Purgo.exe"));
    ASSERT_TRUE(engine.AddShortcut(5, "Quendo", "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.SetDestinationPath("C:\\"));
    ASSERT_TRUE(engine.AddShortcut(2, "Quendo", "Quendo", "Quendo.exe"));
    ASSERT_TRUE(engine.SetDestinationPath("D:\\Other"));

    const auto& list = engine.GetShortcuts();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, 3);
    EXPECT_EQ(list[0].group, "Quendo");
    EXPECT_EQ(list[0].linkName, "Quendo.lnk");
    EXPECT_EQ(list[0].target, "C:\\Apps\\Quendo\\Quendo.exe");
    EXPECT_EQ(list[1].linkName, "アンインストール.lnk");
    EXPECT_EQ(list[1].target, "C:\\Apps\\Quendo\\Purgo.exe");
    EXPECT_EQ(list[2].kind, 5);
    EXPECT_EQ(list[2].group, "Quendo");
    EXPECT_EQ(list[3].target, "C:\\Quendo.exe");
}

TEST_F(InstallEngineSettingsTest, LinkNamesKeepAnyLnkAndTargetsWithADriveAreKept) {
    // ".lnk" anywhere in any letter case keeps the name as given; a target whose second
    // character is ':' is absolute, a one-character target is relative.
    ASSERT_TRUE(engine.SetDestinationPath("C:\\Apps\\ソ"));
    const struct {
        const char* linkName;
        const char* target;
        const char* storedName;
        const char* storedTarget;
    } cases[] = {
        {"Tool.LNK", "D:\\Tools\\x.exe", "Tool.LNK", "D:\\Tools\\x.exe"},
        {"Notes.lnk.txt", "d:x.exe", "Notes.lnk.txt", "d:x.exe"},
        {"A.Lnk", "x", "A.Lnk", "C:\\Apps\\ソ\\x"},
        {"表", "sub\\y.exe", "表.lnk", "C:\\Apps\\ソ\\sub\\y.exe"},
        {"", "", ".lnk", "C:\\Apps\\ソ\\"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.AddShortcut(4, "G", c.linkName, c.target)) << c.linkName;
        EXPECT_EQ(engine.GetShortcuts().back().linkName, c.storedName);
        EXPECT_EQ(engine.GetShortcuts().back().target, c.storedTarget);
    }
}

TEST_F(InstallEngineSettingsTest, RefusedShortcutsLeaveTheListUnchanged) {
    // Kinds outside 2-5, absent or 260-byte texts, a relative target before any destination and
    // a joined target over 259 bytes are refused with 2; a joined target of 259 bytes is kept.
    EXPECT_FALSE(engine.AddShortcut(3, "Quendo", "Quendo", "Quendo.exe"));
    EXPECT_EQ(engine.GetErrorCode(), 2u);
    EXPECT_TRUE(engine.GetShortcuts().empty());

    ASSERT_TRUE(engine.SetDestinationPath("C:\\Apps"));
    const std::string long260 = OfLength(260);
    const std::string joined260 = OfLength(260 - 8); // "C:\Apps\" + 252 bytes = 260
    const std::string joined259 = OfLength(259 - 8);
    const struct {
        int kind;
        const char* group;
        const char* linkName;
        const char* target;
    } refused[] = {
        {1, "G", "L", "x.exe"},
        {6, "G", "L", "x.exe"},
        {3, nullptr, "L", "x.exe"},
        {3, "G", nullptr, "x.exe"},
        {3, "G", "L", nullptr},
        {3, long260.c_str(), "L", "x.exe"},
        {3, "G", long260.c_str(), "x.exe"},
        {3, "G", "L", long260.c_str()},
        {3, "G", "L", joined260.c_str()},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(engine.AddShortcut(c.kind, c.group, c.linkName, c.target)) << c.kind;
        EXPECT_EQ(engine.GetErrorCode(), 2u);
    }
    EXPECT_TRUE(engine.GetShortcuts().empty());

    ASSERT_TRUE(engine.AddShortcut(3, "G", "L", joined259.c_str()));
    EXPECT_EQ(engine.GetShortcuts().back().target.size(), 259u);
}

// ---- Notify window ----

TEST_F(InstallEngineSettingsTest, AWindowNeedsAMessageNumberAndTheReverse) {
    // A window without a message number, or a number without a window, is refused with 2 and
    // keeps the earlier window; no window with no number is accepted and silences the run.
    ASSERT_TRUE(engine.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY));
    EXPECT_FALSE(engine.SetNotifyWindow(recorder.Window(), 0));
    EXPECT_EQ(engine.GetErrorCode(), 2u);
    EXPECT_FALSE(engine.SetNotifyWindow(nullptr, WM_INSTALL_NOTIFY));
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(recorder.Lines(), Lines({"Failed " + TextOf(3)}));

    recorder.Clear();
    ASSERT_TRUE(engine.SetNotifyWindow(nullptr, 0));
    EXPECT_FALSE(engine.Install());
    EXPECT_TRUE(recorder.Records().empty());
}

TEST_F(InstallEngineSettingsTest, CodesAreOverwrittenByFailuresOnly) {
    // Each refusal sets its code; a success after it leaves that code in place.
    EXPECT_EQ(engine.GetErrorCode(), 0u);
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 3u);
    EXPECT_FALSE(engine.SetInstallType(7));
    EXPECT_EQ(engine.GetErrorCode(), 2u);
    EXPECT_TRUE(engine.SetProgramGroup("Quendo"));
    EXPECT_TRUE(engine.SetInstallType(4));
    EXPECT_TRUE(engine.SetNotifyWindow(nullptr, 0));
    EXPECT_EQ(engine.GetErrorCode(), 2u);
    EXPECT_FALSE(engine.Install());
    EXPECT_EQ(engine.GetErrorCode(), 5u);
    EXPECT_TRUE(engine.SetSourcePath("C:\\s.exe"));
    EXPECT_EQ(engine.GetErrorCode(), 5u);
}

TEST_F(InstallEngineSettingsTest, NoSetterTouchesTheDiskOrSendsAMessage) {
    // Accepted and refused settings alike send nothing and make nothing, even for a destination
    // and shortcut targets that do not exist.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_TRUE(engine.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY));
    const std::string destination = folder / "missing\\dest\\";
    EXPECT_TRUE(engine.SetDestinationPath(destination.c_str()));
    EXPECT_TRUE(engine.SetSourcePath((folder / "none.exe").c_str()));
    EXPECT_TRUE(engine.SetProgramGroup("Quendo"));
    EXPECT_TRUE(engine.SetInstallType(4));
    EXPECT_TRUE(engine.AddShortcut(3, "Quendo", "Quendo", "Quendo.exe"));
    EXPECT_FALSE(engine.SetProgramGroup("a\\b"));
    EXPECT_FALSE(engine.AddShortcut(9, "Quendo", "Quendo", "Quendo.exe"));
    EXPECT_FALSE(engine.SetNotifyWindow(recorder.Window(), 0));
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_FALSE(FolderExists(folder / "missing"));
}

// ---- Error texts and closing messages ----

TEST(EngineErrorTextTest, EveryCodeHasItsText) {
    // Codes 1 to 17 give their Japanese texts; 0 and values above 17 give none.
    for (const TextCase& c : kTexts) {
        ASSERT_NE(EngineErrorText(c.code), nullptr) << c.code;
        EXPECT_STREQ(EngineErrorText(c.code), c.text) << c.code;
    }
    for (WORD code : {0, 18, 255, 0xFFFF})
        EXPECT_EQ(EngineErrorText(static_cast<WORD>(code)), nullptr) << code;
}

TEST_F(InstallEngineSettingsTest, TheMessageTextFollowsTheCurrentCode) {
    // A new engine's text is ""; each code reached through the engine yields its text at the
    // same address, which stays valid until the next call.
    EXPECT_STREQ(engine.GetErrorMessage(), "");
    engine.SetInstallType(0);
    const char* text = engine.GetErrorMessage();
    EXPECT_STREQ(text, TextOf(2).c_str());
    EXPECT_EQ(engine.GetMessageText(), TextOf(2));
    ASSERT_TRUE(engine.SetProgramGroup("Quendo"));
    engine.Install();
    EXPECT_STREQ(engine.GetErrorMessage(), TextOf(4).c_str());
    ASSERT_TRUE(engine.SetInstallType(4));
    engine.Install();
    EXPECT_STREQ(engine.GetErrorMessage(), TextOf(5).c_str());
    ASSERT_TRUE(engine.SetSourcePath("C:\\s.exe"));
    engine.Install();
    EXPECT_STREQ(engine.GetErrorMessage(), TextOf(6).c_str());
}

// Records wParam and lParam of each notify message as they arrive, for checking the addresses.
struct RawMessage {
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
};
std::vector<RawMessage> g_raw;

LRESULT CALLBACK RawProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INSTALL_NOTIFY) {
        const char* text = wParam == kNotifyFailed ? reinterpret_cast<const char*>(lParam) : "";
        g_raw.push_back({wParam, lParam, text != nullptr ? text : "<null>"});
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST(InstallEngineMessagesTest, ClosingMessagesCarryTheTextsAddressOrZero) {
    // NotifyError sends wParam 3 with the address of the engine's own text; NotifyDone sends
    // wParam 2 with 0.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RawProcedure;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QuendoEngineRawMessages";
    ASSERT_NE(::RegisterClassA(&windowClass), 0);
    HWND window = ::CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10,
                                    nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    g_raw.clear();

    CInstallEngine engine;
    ASSERT_TRUE(engine.SetNotifyWindow(window, WM_INSTALL_NOTIFY));
    engine.SetInstallType(9);
    engine.NotifyError();
    engine.NotifyDone();
    ::DestroyWindow(window);

    ASSERT_EQ(g_raw.size(), 2u);
    EXPECT_EQ(g_raw[0].wParam, kNotifyFailed);
    EXPECT_EQ(g_raw[0].lParam, reinterpret_cast<LPARAM>(engine.GetMessageText().c_str()));
    EXPECT_EQ(g_raw[0].text, TextOf(2));
    EXPECT_EQ(g_raw[1].wParam, kNotifyCompleted);
    EXPECT_EQ(g_raw[1].lParam, 0);
}

TEST_F(InstallEngineSettingsTest, WithoutAWindowNothingIsSentNorProduced) {
    // Without a notify window neither closing message is sent and the text is not produced;
    // with one, NotifyError produces it and sends it.
    engine.SetInstallType(0);
    engine.NotifyError();
    engine.NotifyDone();
    EXPECT_EQ(engine.GetMessageText(), "");
    EXPECT_TRUE(recorder.Records().empty());

    ASSERT_TRUE(engine.SetNotifyWindow(recorder.Window(), WM_INSTALL_NOTIFY));
    engine.NotifyError();
    engine.NotifyDone();
    EXPECT_EQ(engine.GetMessageText(), TextOf(2));
    EXPECT_EQ(recorder.Lines(), Lines({"Failed " + TextOf(2), "Done"}));
}

} // namespace
