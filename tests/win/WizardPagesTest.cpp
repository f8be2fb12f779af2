// The five wizard pages in a live sheet under Wine: their texts, the button convention, the
// choices they hand on through InstallSettings, and the status page's log and endings. The
// install worker is replaced by scripted procedures; the real worker needs the engine.
#include "InstallEngineTestKit.h"
#include "MessageBoxWatcher.h"
#include "SheetTestSupport.h"
#include "app/CInstallerApp.h"
#include "app/CMainWizardWnd.h"
#include "engine/InstallNotify.h"
#include "fileops/OperationNotice.h"
#include "text/WideText.h"
#include "pages/CFinishPage.h"
#include "pages/CInstallStatusPage.h"
#include "pages/CInstalldirectoryPage.h"
#include "pages/CLicencePage.h"
#include "pages/CNoteRelay.h"
#include "pages/CWelcomePage.h"
#include "res/resource.h"
#include "winlib/CBitmapStatic.h"
#include "winlib/CButton.h"
#include "winlib/CEdit.h"
#include "winlib/UniqueHandle.h"
#include "support/BitmapPixels.h"
#include "support/SecurityView.h"
#include "support/TempFolder.h"

#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- Scripted install workers ----

// What the worker saw, and a script for what it then does (nothing by default).
struct WorkerScript {
    std::atomic<int> runs{0};
    void* parameter = nullptr;
    DWORD threadId = 0;
    InstallSettings seen;
    std::function<void(const InstallSettings&)> body;
    std::atomic<bool> finished{false};
};
WorkerScript* script = nullptr;

unsigned ScriptedWorker(void* parameter) {
    script->parameter = parameter;
    script->threadId = ::GetCurrentThreadId();
    std::memcpy(&script->seen, parameter, sizeof(InstallSettings));
    ++script->runs;
    if (script->body)
        script->body(*static_cast<const InstallSettings*>(parameter));
    script->finished = true;
    return 0;
}

bool FailingStart(CWorkerThread::Procedure, void*, DWORD* errorCode) {
    *errorCode = ERROR_NOT_ENOUGH_MEMORY;
    return false;
}

void SendNote(HWND page, const char* operation, const char* path) {
    OperationNotice notice{operation, path};
    ::SendMessageA(page, WM_INSTALL_NOTIFY, kNotifyOperation, reinterpret_cast<LPARAM>(&notice));
}

// The text of a window each time a message box is made on this thread, read by a CBT hook as
// the box is created: what the user finds behind the box when it appears.
class TextAtBoxes {
public:
    explicit TextAtBoxes(HWND window)
        : window_(window),
          hook_(::SetWindowsHookExA(WH_CBT, Hook, nullptr, ::GetCurrentThreadId())) {
        current_ = this;
    }
    ~TextAtBoxes() {
        current_ = nullptr;
        if (hook_ != nullptr)
            ::UnhookWindowsHookEx(hook_);
    }
    TextAtBoxes(const TextAtBoxes&) = delete;
    TextAtBoxes& operator=(const TextAtBoxes&) = delete;

    bool IsHooked() const { return hook_ != nullptr; }
    std::vector<std::string> texts;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND && current_ != nullptr) {
            const auto* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
            char className[16] = {};
            ::GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof(className));
            // A box is a top-level dialog; the pages are child dialogs.
            if (std::strcmp(className, "#32770") == 0 && (create->lpcs->style & WS_CHILD) == 0)
                current_->texts.push_back(WindowText(current_->window_));
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static TextAtBoxes* current_;
    HWND window_;
    HHOOK hook_;
};
TextAtBoxes* TextAtBoxes::current_ = nullptr;

// ---- The wizard, as start-up builds it, but modeless on the test's thread ----

// Prepares the pages and adds them to the sheet as start-up does (no Help buttons; the status
// page may be left out), and makes the sheet, modeless; null when it cannot be made.
HWND MakeModelessWizard(CMainWizardWnd& sheetObject, CWelcomePage& welcome, CLicencePage& licence,
                        CInstalldirectoryPage& directory, CFinishPage& finish,
                        CInstallStatusPage* status) {
    std::vector<CPropertyPage*> pages = {&welcome, &licence, &directory, &finish};
    if (status != nullptr)
        pages.push_back(status);
    for (CPropertyPage* page : pages)
        page->SetPageFlags(page->GetPageFlags() & ~PSP_HASHELP);
    welcome.PrepareTexts();
    licence.PrepareTexts();
    directory.PrepareTexts();
    finish.PrepareTexts();
    for (CPropertyPage* page : pages)
        sheetObject.AddPage(page);
    sheetObject.SetHeaderFlags(sheetObject.GetHeaderFlags() | PSH_WIZARD);
    HWND sheet = sheetObject.Create();
    PumpMessages(sheet);
    return sheet;
}

class WizardTest : public ::testing::Test {
protected:
    explicit WizardTest(CInstallStatusPage::StartFunction start = CWorkerThread::Start)
        : status(ScriptedWorker, start) {
        script = &worker;
    }

    void SetUp() override {
        sheet = MakeModelessWizard(sheetObject, welcome, licence, directory, finish, &status);
        ASSERT_NE(sheet, nullptr);
    }

    void TearDown() override {
        // A worker still sending to the page must be let finish before the page goes.
        PumpUntil([this] { return worker.runs == 0 || worker.finished; }, sheet);
        if (::IsWindow(sheet))
            ::DestroyWindow(sheet);
        PumpMessages();
        script = nullptr;
    }

    HWND Button(int id) const { return ::GetDlgItem(sheet, id); }
    void Press(int button) { PressSheetButton(sheet, button); }
    void Click(CPropertyPage& page, int id) {
        CButton(page.GetItem(id)).Click();
        PumpMessages(sheet);
    }

    void GoToLicence() { Press(PSBTN_NEXT); }
    void GoToDirectory() {
        GoToLicence();
        Click(licence, IDC_AGREE);
        Press(PSBTN_NEXT);
    }
    void GoToConfirmation() {
        GoToDirectory();
        Press(PSBTN_NEXT);
    }
    // Presses "インストール" and waits until the scripted worker has done its part.
    void Install() {
        Press(PSBTN_FINISH);
        ASSERT_TRUE(PumpUntil([this] { return worker.finished.load(); }, sheet));
        PumpMessages(sheet);
    }

    WorkerScript worker;
    CInstallerApp app{ScriptedWorker};
    MessageBoxWatcher boxes{app.GetTitle()};
    CMainWizardWnd sheetObject{"インストーラ"};
    CWelcomePage welcome;
    CLicencePage licence;
    CInstalldirectoryPage directory;
    CFinishPage finish;
    CInstallStatusPage status;
    HWND sheet = nullptr;
};

// The cases that check which control has the keyboard focus. A thread keeps its focus under
// Wine only while its window is X's active window, which a window of a test running beside it
// can take; the build runs this suite alone.
class WizardFocusTest : public WizardTest {};

// ---- Welcome page ----

TEST_F(WizardTest, OpensOnTheWelcomePageWithOnlyNextAndCancel) {
    // The first page offers Next and Cancel; Back is disabled and there is no Finish or Help.
    EXPECT_EQ(CurrentPage(sheet), welcome.GetHwnd());
    EXPECT_EQ(WindowText(sheet), "インストーラ");
    // The templates' captions, read back as Shift-JIS: a wizard keeps each page's caption in
    // its hidden tab control. Four pages carry "インストーラ", the last none.
    HWND tabs = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_EQ(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 5);
    for (int index = 0; index < 5; ++index) {
        wchar_t caption[64] = {};
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = caption;
        item.cchTextMax = 64;
        ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(WideFromShiftJis(index < 4 ? "インストーラ" : ""), caption) << "page " << index;
    }
    // Unicode windows, so that the templates' UTF-16 texts reach the controls whatever the
    // system's code page.
    EXPECT_TRUE(::IsWindowUnicode(sheet));
    EXPECT_TRUE(::IsWindowUnicode(welcome.GetHwnd()));
    EXPECT_TRUE(IsUsable(Button(kNextButton)));
    EXPECT_TRUE(IsUsable(Button(IDCANCEL)));
    EXPECT_FALSE(IsUsable(Button(kBackButton)));
    EXPECT_FALSE(IsUsable(Button(kFinishButton)));
    EXPECT_FALSE(IsUsable(Button(IDHELP)));
}

TEST_F(WizardTest, WelcomePageShowsTitleInItsOwnFontAndTheWelcomeText) {
    // The title is drawn in the bold italic title font, the text keeps the dialog font, and
    // the text is the five paragraphs exactly.
    HWND title = welcome.GetItem(IDC_WELCOME_TITLE);
    HWND text = welcome.GetItem(IDC_WELCOME_TEXT);
    EXPECT_EQ(WindowText(title), "アプリケーションインストーラ");
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(title, WM_GETFONT, 0, 0)),
              welcome.GetTitleFont());
    EXPECT_NE(reinterpret_cast<HFONT>(::SendMessageA(text, WM_GETFONT, 0, 0)),
              welcome.GetTitleFont());
    LOGFONTA font = {};
    ASSERT_TRUE(::GetObjectA(welcome.GetTitleFont(), sizeof(font), &font));
    EXPECT_EQ(font.lfHeight, -24);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfItalic);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);

    EXPECT_EQ(
        WindowText(text),
        "●このプログラムは実行されたコンピュータにQuendoアプリケーションをインストールします。"
        "\r\n"
        "●このインストーラでは、Wizard形式で必要項目を選択します。[インストール]ボタンをクリッ"
        "クするまでは、何度でも前のページに戻って設定を変更する事が出来ます。\r\n"
        "●もし、インストールをキャンセルする時には、[キャンセル]ボタンをクリックし、インストー"
        "ラを終了することが出来ます。\r\n"
        "●必要項目を全て選択し終えたら、[インストール]ボタンをクリックしてインストールを完了しま"
        "す。\r\n"
        "●もし、Quendoアプリケーションが起動しているなら、終了させてください。");
}

TEST_F(WizardFocusTest, TitleNeverKeepsTheFocus) {
    // Focusing the title moves the focus on at once, so it never shows a caret.
    HWND title = welcome.GetItem(IDC_WELCOME_TITLE);
    ::SetFocus(title);
    PumpMessages(sheet);
    EXPECT_NE(::GetFocus(), title);
}

TEST_F(WizardTest, ReturningToTheWelcomePageOffersOnlyNextAgain) {
    // Back from the licence page shows the same texts and again only Next.
    GoToLicence();
    Press(PSBTN_BACK);
    EXPECT_EQ(CurrentPage(sheet), welcome.GetHwnd());
    EXPECT_FALSE(IsUsable(Button(kBackButton)));
    EXPECT_TRUE(IsUsable(Button(kNextButton)));
    EXPECT_EQ(WindowText(welcome.GetItem(IDC_WELCOME_TITLE)), "アプリケーションインストーラ");
    EXPECT_EQ(WindowText(welcome.GetItem(IDC_WELCOME_TEXT)), welcome.GetWelcomeText());
}

// ---- Licence page ----

TEST_F(WizardFocusTest, LicencePageStartsNotAgreedAndNextFollowsTheChoice) {
    // Entering shows "同意しない" and no Next; "同意する" enables Next, "同意しない" disables
    // it again, also when clicked while already chosen.
    GoToLicence();
    EXPECT_EQ(CurrentPage(sheet), licence.GetHwnd());
    CButton agree(licence.GetItem(IDC_AGREE)), disagree(licence.GetItem(IDC_DISAGREE));
    EXPECT_EQ(disagree.GetCheck(), BST_CHECKED);
    EXPECT_EQ(agree.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(IsUsable(Button(kBackButton)));
    EXPECT_FALSE(IsUsable(Button(kNextButton)));
    EXPECT_EQ(::GetFocus(), licence.GetItem(IDC_LICENCE_TEXT));

    Click(licence, IDC_AGREE);
    EXPECT_EQ(disagree.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(IsUsable(Button(kNextButton)));
    EXPECT_TRUE(IsUsable(Button(kBackButton)));

    Click(licence, IDC_DISAGREE);
    EXPECT_FALSE(IsUsable(Button(kNextButton)));
    Click(licence, IDC_DISAGREE);
    EXPECT_FALSE(IsUsable(Button(kNextButton)));
    EXPECT_TRUE(IsUsable(Button(kBackButton)));
}

TEST_F(WizardTest, LicenceChoiceIsResetOnEveryEntry) {
    // Agreeing, going on and coming back finds "同意しない" chosen and Next disabled.
    GoToDirectory();
    EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
    Press(PSBTN_BACK);
    EXPECT_EQ(CurrentPage(sheet), licence.GetHwnd());
    EXPECT_EQ(CButton(licence.GetItem(IDC_DISAGREE)).GetCheck(), BST_CHECKED);
    EXPECT_EQ(CButton(licence.GetItem(IDC_AGREE)).GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(IsUsable(Button(kNextButton)));
}

TEST_F(WizardTest, LicenceTextIsReadOnlyAndOpensAtItsFirstLine) {
    // The licence shows in full, starting at its first line, and cannot be edited.
    GoToLicence();
    HWND text = licence.GetItem(IDC_LICENCE_TEXT);
    EXPECT_EQ(WindowText(text), licence.GetLicenceText());
    EXPECT_EQ(licence.GetLicenceText().rfind("！！重要　－必ずお読み下さい－\r\n", 0), 0u);
    EXPECT_EQ(::SendMessageA(text, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_TRUE(::GetWindowLongA(text, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(::GetWindowLongA(text, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(WizardTest, LicenceTextHasItsTwentyNineItemsInOrder) {
    // The fixed items are exact; our own items (copyright, holder, contact) sit in their
    // places with their indents.
    const std::string& text = licence.GetLicenceText();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every item ends in CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "！！重要　－必ずお読み下さい－");
    EXPECT_EQ(lines[2], "Quendo アプリケーション　使用許諾について");
    EXPECT_EQ(lines[3].rfind("　　　　Copyright (C) 2026 ", 0), 0u);
    EXPECT_EQ(lines[6], "同意できない場合は本ソフトウェアを使用することはできません。");
    EXPECT_EQ(lines[9], "１、使用許諾");
    EXPECT_EQ(lines[12], "２、著作権");
    EXPECT_EQ(lines[13].rfind("　・", 0), 0u);
    EXPECT_NE(lines[13].find("（Quendo Project）"), std::string::npos);
    EXPECT_EQ(lines[14], "　・本ソフトウエアは日本国および国際条例に保護されています。");
    EXPECT_EQ(lines[16], "３、禁止事項");
    EXPECT_EQ(lines[22], "４、その他");
    EXPECT_EQ(lines[25].rfind("　・", 0), 0u);
    const std::string address = "support@quendo-project.example";
    EXPECT_EQ(lines[25].compare(lines[25].size() - address.size(), address.size(), address), 0);
    EXPECT_EQ(lines[27],
              "上記条項のうち１つでも同意できない項目がある場合は、直ちにインストールを中断し、"
              "本ソフトウエアを全てを破棄して下さい。");
    EXPECT_EQ(lines[28], "");
}

// ---- Directory page ----

TEST(DirectoryPage, DefaultFolderIsOnTheDriveOfTheWindowsFolder) {
    // The drive is what precedes the first real backslash; without one, the fallback's drive
    // is taken, and C: when that fails too.
    struct Case {
        const char* windowsFolder;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"C:\\WINDOWS", "C:\\WINDOWS", "C:\\Program Files\\Quendo"},
        {"D:\\WINNT", "C:\\WINDOWS", "D:\\Program Files\\Quendo"},
        {"E:\\", "C:\\WINDOWS", "E:\\Program Files\\Quendo"},
        // ソ ends in the byte 5C, which is no backslash.
        {"ソフト\\WINDOWS", "C:\\WINDOWS", "ソフト\\Program Files\\Quendo"},
        {"%windir%", "F:\\Windows", "F:\\Program Files\\Quendo"},
        {"D:", "G:\\Windows", "G:\\Program Files\\Quendo"},
        {"", "", "C:\\Program Files\\Quendo"},
        {"\\\\server\\share\\windows", "", "C:\\Program Files\\Quendo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInstalldirectoryPage::DefaultFolderFor(c.windowsFolder, c.fallback), c.expected)
            << c.windowsFolder << " / " << c.fallback;
}

TEST(DirectoryPage, PrepareTextsReadsWindirFromTheEnvironment) {
    // The proposal follows %windir% as the process sees it, not where the system really is.
    char saved[MAX_PATH] = {};
    DWORD savedLength = ::GetEnvironmentVariableA("windir", saved, sizeof(saved));
    ASSERT_TRUE(::SetEnvironmentVariableA("windir", "D:\\WINNT"));
    CInstalldirectoryPage page;
    page.PrepareTexts();
    EXPECT_EQ(page.GetFolder(), "D:\\Program Files\\Quendo");
    EXPECT_EQ(page.GetDescription(),
              "アプリケーションをインストールするディレクトリを選択します。\r\n"
              "選択したディレクトリが存在しなければ自動的に作成されます。");

    ASSERT_TRUE(::SetEnvironmentVariableA("windir", nullptr));
    char windows[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryA(windows, sizeof(windows)), 2u);
    page.PrepareTexts();
    EXPECT_EQ(page.GetFolder(), std::string(windows, 2) + "\\Program Files\\Quendo");
    ::SetEnvironmentVariableA("windir", savedLength != 0 ? saved : nullptr);
}

TEST_F(WizardTest, DirectoryPageProposesTheDefaultAndOffersBackAndNext) {
    // The edit shows the proposal and the description; Back and Next are usable.
    GoToDirectory();
    EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
    EXPECT_EQ(WindowText(directory.GetItem(IDC_FOLDER)), directory.GetFolder());
    EXPECT_NE(directory.GetFolder().find("\\Program Files\\Quendo"), std::string::npos);
    EXPECT_EQ(WindowText(directory.GetItem(IDC_FOLDER_DESCRIPTION)), directory.GetDescription());
    EXPECT_TRUE(IsUsable(Button(kBackButton)));
    EXPECT_TRUE(IsUsable(Button(kNextButton)));
    EXPECT_TRUE(IsUsable(directory.GetItem(IDC_BROWSE)));
    EXPECT_EQ(WindowText(directory.GetItem(IDC_BROWSE)), "参照.....");
}

TEST_F(WizardTest, DirectoryNextHandsOnTheFolderExactlyAsTyped) {
    // Trailing backslash, surrounding spaces and Shift-JIS bytes all reach the settings.
    GoToDirectory();
    const char* typed = "  D:\\ソフト\\表計算\\ ";
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), typed);
    // With its leading blanks the text is a path relative to the current folder, whose folders
    // the page asks who may change them. The test runs where ctest starts it, a build folder
    // that may lie below a folder every user may write to (/tmp, which Wine shows as such); from
    // the Windows folder, which only administrators may change, the page lets it through.
    wchar_t saved[MAX_PATH] = {};
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(windows));
    Press(PSBTN_NEXT);
    ::SetCurrentDirectoryW(saved);
    EXPECT_EQ(CurrentPage(sheet), finish.GetHwnd());
    EXPECT_STREQ(app.installSettings.destinationFolder, typed);
}

TEST_F(WizardTest, DirectoryNextWithEmptyFolderStaysSilently) {
    // An emptied edit keeps the user on the page without a message, and stores nothing.
    GoToDirectory();
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), "");
    Press(PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
    EXPECT_STREQ(app.installSettings.destinationFolder, "");
    EXPECT_TRUE(boxes.Boxes().empty());
}

std::string FolderOfLength(std::size_t length, const char* tail = "") {
    std::string folder = "C:\\";
    while (folder.size() + 2 + std::strlen(tail) <= length)
        folder += "表";
    while (folder.size() + std::strlen(tail) < length)
        folder += "a";
    return folder + tail;
}

std::string TooLongMessage(std::size_t limit) {
    return "インストール先のディレクトリ名が長すぎます。\r\n半角" + std::to_string(limit) +
           "文字（全角" + std::to_string(limit / 2) + "文字）以内で指定して下さい。";
}

struct FolderLimitCase {
    const char* name;
    std::string longestPayloadName; // "" for an installer without a payload
    std::size_t limit;
};

class DirectoryLimitTest : public WizardTest,
                           public ::testing::WithParamInterface<FolderLimitCase> {};

TEST_P(DirectoryLimitTest, TheLongestFolderThatFitsIsAcceptedAndOneByteMoreRefused) {
    // The folder must hold the record ("\UinstInf.ini") and the payload's longest name with its
    // backslash within 259 bytes. A trailing backslash is not counted (the engine drops it); a
    // folder one byte longer is refused with the real limit in the message.
    const FolderLimitCase& c = GetParam();
    TempFolder files;
    std::string installer = files / "setup.exe";
    if (c.longestPayloadName.empty()) {
        ASSERT_TRUE(WriteWholeFile(installer, "MZ no payload"));
    } else {
        const std::vector<ArchiveEntry> entries = {{"Quendo.exe", {'q'}},
                                                   {c.longestPayloadName, {'l'}},
                                                   {"Purgo.exe", {'p'}}};
        ASSERT_TRUE(WriteWholeFile(
            installer, engine_test::InstallerBytes(engine_test::ArchiveBytes(entries))));
    }
    directory.SetInstallerPath(installer);
    EXPECT_EQ(CInstalldirectoryPage::FolderLimitFor(c.longestPayloadName.size()), c.limit);
    GoToDirectory();

    for (const char* tail : {"", "\\"}) {
        SCOPED_TRACE(tail);
        const std::string longest = FolderOfLength(c.limit, tail);
        SetWindowShiftJis(directory.GetItem(IDC_FOLDER), longest);
        Press(PSBTN_NEXT);
        EXPECT_EQ(CurrentPage(sheet), finish.GetHwnd());
        EXPECT_EQ(app.installSettings.destinationFolder, longest);
        Press(PSBTN_BACK);
    }
    const std::string tooLong = FolderOfLength(c.limit + 1);
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), tooLong);
    Press(PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
    EXPECT_EQ(app.installSettings.destinationFolder, FolderOfLength(c.limit, "\\"))
        << "the earlier folder stays";
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "win_tests");
    EXPECT_EQ(shown[0].text, TooLongMessage(c.limit));
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, DirectoryLimitTest,
    ::testing::Values(
        // The record is the longest name: 259 - 13.
        FolderLimitCase{"NoPayload", "", 246},
        FolderLimitCase{"ShortNames", "Help.txt", 246},
        FolderLimitCase{"ANameAsLongAsTheRecord", "docs\\Hlp.txt", 246},
        FolderLimitCase{"ALongerName", "docs\\manual\\ReleaseNotes.txt", 259 - 1 - 28}),
    [](const ::testing::TestParamInfo<FolderLimitCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(WizardTest, DirectoryNextRefusesADriveRoot) {
    // However a drive root is typed, it is refused with a message and nothing is stored.
    GoToDirectory();
    for (const char* root : {"D:\\", "D:", "c:\\.", "C:\\\\"}) {
        SCOPED_TRACE(root);
        SetWindowShiftJis(directory.GetItem(IDC_FOLDER), root);
        Press(PSBTN_NEXT);
        EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
        EXPECT_STREQ(app.installSettings.destinationFolder, "");
    }
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 4u);
    for (const ShownBox& box : shown)
        EXPECT_EQ(box.text, "ドライブのルートにはインストールできません。\r\n"
                            "フォルダを指定して下さい。");
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), "D:\\Quendo");
    Press(PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), finish.GetHwnd());
}

TEST_F(WizardTest, DirectoryNextRefusesAFolderOthersCanChange) {
    // An existing folder whose DACL lets Users change it is refused as the destination, and so
    // is a folder to be made inside it (it could be moved aside): each time a message names the
    // folder and the user stays on the page. A new folder beside it is taken.
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string shared = folder / "Shared";
    ASSERT_TRUE(CreateFolderAt(shared));
    ASSERT_TRUE(SetDacl(shared, kOpenToUsers));
    GoToDirectory();
    for (const std::string& typed : {shared, shared + "\\Quendo"}) {
        SCOPED_TRACE(typed);
        SetWindowShiftJis(directory.GetItem(IDC_FOLDER), typed.c_str());
        Press(PSBTN_NEXT);
        EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
        EXPECT_STREQ(app.installSettings.destinationFolder, "");
    }
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    for (const ShownBox& box : shown) {
        EXPECT_EQ(box.text, "次のディレクトリは管理者以外のユーザーも変更できるため、その中には"
                            "インストールできません。\r\n" +
                                shared + "\r\n別のディレクトリを指定して下さい。");
        EXPECT_EQ(box.icon, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32513))); // IDI_ERROR
    }
    const std::string own = folder / "Quendo";
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), own.c_str());
    Press(PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), finish.GetHwnd());
    EXPECT_EQ(std::string(app.installSettings.destinationFolder), own);
}

TEST_F(WizardTest, DirectoryNextRefusesAFolderThatShiftJisCannotHold) {
    // Typed into the Unicode edit, a name with a character that code page 932 has no form for
    // is refused with a message, never taken with "?" in its place; the user stays on the page.
    GoToDirectory();
    const wchar_t* unholdable[] = {L"C:\\caf\u00E9", L"D:\\\uD55C\uAD6D\uC5B4\\Quendo",
                                   L"E:\\\u8868\\\u00E9t\u00E9"};
    for (const wchar_t* folder : unholdable) {
        ASSERT_TRUE(::SetWindowTextW(directory.GetItem(IDC_FOLDER), folder));
        Press(PSBTN_NEXT);
        EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
        EXPECT_STREQ(app.installSettings.destinationFolder, "");
    }
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 3u);
    for (const ShownBox& box : shown) {
        EXPECT_EQ(box.caption, "win_tests");
        EXPECT_EQ(box.text, "インストール先のディレクトリ名に使用できない文字が含まれています。\r\n"
                            "別のディレクトリを指定して下さい。");
        EXPECT_EQ(box.icon, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32513))); // IDI_ERROR
    }
    // Japanese typed the same way goes on.
    ASSERT_TRUE(::SetWindowTextW(directory.GetItem(IDC_FOLDER), L"E:\\\u8868\u30BD"));
    Press(PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), finish.GetHwnd());
    EXPECT_STREQ(app.installSettings.destinationFolder, "E:\\表ソ");
}

// Answers the shell's folder browser from another thread while it runs modally on the test's
// thread, as a user would: with Cancel, or by selecting a folder and pressing OK. The browser is
// found as this process's top-level dialog with a tree in it: its caption is the system's and
// follows the user-interface language ("フォルダーの参照" on Japanese Windows).
class BrowserAnswer {
public:
    // folder: the folder to choose; empty presses Cancel.
    explicit BrowserAnswer(std::wstring folder) : folder_(std::move(folder)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~BrowserAnswer() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Answered() const { return answered_; }
    // The browser's static texts, read when it was answered.
    const std::string& Texts() const { return texts_; }

private:
    static HWND FindBrowser(HWND* tree) {
        for (HWND window = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr);
             window != nullptr; window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) {
            DWORD processId = 0;
            ::GetWindowThreadProcessId(window, &processId);
            *tree = ::FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
            if (processId == ::GetCurrentProcessId() && *tree != nullptr &&
                ::IsWindowVisible(window))
                return window;
        }
        return nullptr;
    }

    static BOOL CALLBACK CollectStatic(HWND child, LPARAM lParam) {
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, 16);
        if (::lstrcmpiW(className, L"Static") == 0)
            *reinterpret_cast<std::string*>(lParam) += WindowText(child);
        return TRUE;
    }

    // The selection is asked for until the tree shows it: the browser fills its tree after it
    // has appeared, and on a busy machine that takes a while.
    bool Selected(HWND browser, HWND tree) const {
        ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE,
                       reinterpret_cast<LPARAM>(folder_.c_str()));
        wchar_t text[MAX_PATH] = {};
        TVITEMW item = {};
        item.mask = TVIF_TEXT;
        item.hItem = TreeView_GetSelection(tree);
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        return item.hItem != nullptr &&
               ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) &&
               folder_.compare(folder_.rfind(L'\\') + 1, std::wstring::npos, text) == 0;
    }

    void Run() {
        while (!stop_) {
            HWND tree = nullptr;
            HWND browser = FindBrowser(&tree);
            if (browser != nullptr && (folder_.empty() || Selected(browser, tree))) {
                ::EnumChildWindows(browser, CollectStatic, reinterpret_cast<LPARAM>(&texts_));
                answered_ = true;
                ::PostMessageW(browser, WM_COMMAND, folder_.empty() ? IDCANCEL : IDOK, 0);
                return;
            }
            ::Sleep(50);
        }
    }

    std::wstring folder_;
    std::string texts_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

TEST_F(WizardTest, CancelledBrowserPutsTheFolderMemberBackIntoTheEdit) {
    // Text typed but not yet taken over is replaced by the folder member when the browser is
    // closed without a choice. The browser shows the page's "インストール先".
    GoToDirectory();
    const std::string proposed = directory.GetFolder();
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), "E:\\Typed");
    BrowserAnswer browser(L"");
    Click(directory, IDC_BROWSE);
    browser.Stop();
    ASSERT_TRUE(browser.Answered());
    EXPECT_NE(browser.Texts().find("インストール先"), std::string::npos) << browser.Texts();
    EXPECT_EQ(WindowText(directory.GetItem(IDC_FOLDER)), proposed);
    EXPECT_EQ(directory.GetFolder(), proposed);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WizardTest, AFolderChosenInTheBrowserReplacesTheEditsText) {
    // A folder selected in the browser and accepted with OK becomes the folder member and the
    // edit's text, as its full path: typed text is replaced and "Quendo" is not appended.
    TempFolder chosen;
    GoToDirectory();
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), "E:\\Typed");
    BrowserAnswer browser(WideFromShiftJis(chosen.Path()));
    Click(directory, IDC_BROWSE);
    browser.Stop();
    ASSERT_TRUE(browser.Answered());
    EXPECT_EQ(WindowText(directory.GetItem(IDC_FOLDER)), chosen.Path());
    EXPECT_EQ(directory.GetFolder(), chosen.Path());
    Press(PSBTN_NEXT);
    EXPECT_EQ(app.installSettings.destinationFolder, chosen.Path());
}

TEST_F(WizardTest, AFolderChosenInTheBrowserThatShiftJisCannotHoldIsRefused) {
    // A Hangul folder name from the browser is refused with the message; the folder member and
    // the edit keep the folder that was there.
    TempFolder parent;
    const std::wstring hangul = WideFromShiftJis(parent.Path()) + L"\\\uD55C\uAD6D\uC5B4";
    ASSERT_TRUE(::CreateDirectoryW(hangul.c_str(), nullptr));
    GoToDirectory();
    const std::string proposed = directory.GetFolder();
    BrowserAnswer browser(hangul);
    Click(directory, IDC_BROWSE);
    browser.Stop();
    ::RemoveDirectoryW(hangul.c_str());
    ASSERT_TRUE(browser.Answered());
    EXPECT_EQ(directory.GetFolder(), proposed);
    EXPECT_EQ(WindowText(directory.GetItem(IDC_FOLDER)), proposed);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "インストール先のディレクトリ名に使用できない文字が含まれています。\r\n"
                             "別のディレクトリを指定して下さい。");
}

TEST_F(WizardTest, DirectoryEntryIsKeptAcrossBackAndNext) {
    // Leaving the page by Back takes the typed folder in; coming back shows it again.
    GoToDirectory();
    SetWindowShiftJis(directory.GetItem(IDC_FOLDER), "E:\\Tools\\Quendo");
    Press(PSBTN_BACK);
    EXPECT_EQ(directory.GetFolder(), "E:\\Tools\\Quendo");
    Click(licence, IDC_AGREE);
    Press(PSBTN_NEXT);
    EXPECT_EQ(WindowText(directory.GetItem(IDC_FOLDER)), "E:\\Tools\\Quendo");
}

// ---- Confirmation page ----

TEST_F(WizardTest, ConfirmationPageRenamesFinishAndStillOffersBack) {
    // "インストール" replaces Next; Back stays usable, as the welcome text promises.
    GoToConfirmation();
    EXPECT_EQ(CurrentPage(sheet), finish.GetHwnd());
    EXPECT_TRUE(IsUsable(Button(kFinishButton)));
    EXPECT_EQ(WindowText(Button(kFinishButton)), "インストール");
    EXPECT_TRUE(IsUsable(Button(kBackButton)));
    EXPECT_FALSE(IsUsable(Button(kNextButton)));
    EXPECT_TRUE(IsUsable(Button(IDCANCEL)));
    EXPECT_EQ(WindowText(finish.GetItem(IDC_SUMMARY)),
              "インストールするために必要な情報が全て集まりました。\r\n"
              "選択した内容に問題がなければ、[インストール]をクリックしてインストールして下さい。"
              "\r\n");

    // The button itself, as the user presses it.
    ::SendMessageA(Button(kBackButton), BM_CLICK, 0, 0);
    PumpMessages(sheet);
    EXPECT_EQ(CurrentPage(sheet), directory.GetHwnd());
    EXPECT_TRUE(IsUsable(Button(kNextButton)));
    EXPECT_TRUE(IsUsable(Button(kBackButton)));
    EXPECT_FALSE(IsUsable(Button(kFinishButton)));
}

TEST_F(WizardTest, AllUsersBoxFollowsTheStartupBox) {
    // Unchecked start-up: all-users cleared and disabled; checked: all-users enabled.
    GoToConfirmation();
    CButton startup(finish.GetItem(IDC_STARTUP)), allUsers(finish.GetItem(IDC_ALL_USERS));
    EXPECT_EQ(WindowText(startup.GetHwnd()), "スタートアップにショートカットを登録");
    EXPECT_EQ(WindowText(allUsers.GetHwnd()), "All Users のスタートアップに登録");
    EXPECT_EQ(startup.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(allUsers.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(allUsers.IsEnabled());

    Click(finish, IDC_STARTUP);
    EXPECT_TRUE(allUsers.IsEnabled());
    Click(finish, IDC_ALL_USERS);
    EXPECT_EQ(allUsers.GetCheck(), BST_CHECKED);

    Click(finish, IDC_STARTUP);
    EXPECT_FALSE(allUsers.IsEnabled());
    EXPECT_EQ(allUsers.GetCheck(), BST_UNCHECKED);
}

TEST_F(WizardTest, CheckBoxesKeepTheirStateAcrossBackAndNext) {
    // The boxes keep their marks while the wizard runs; re-entry matches all-users to start-up.
    GoToConfirmation();
    Click(finish, IDC_STARTUP);
    Click(finish, IDC_ALL_USERS);
    Press(PSBTN_BACK);
    Press(PSBTN_NEXT);
    EXPECT_EQ(CButton(finish.GetItem(IDC_STARTUP)).GetCheck(), BST_CHECKED);
    EXPECT_EQ(CButton(finish.GetItem(IDC_ALL_USERS)).GetCheck(), BST_CHECKED);
    EXPECT_TRUE(CButton(finish.GetItem(IDC_ALL_USERS)).IsEnabled());
}

class InstallChoiceTest : public WizardTest,
                          public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(InstallChoiceTest, InstallStoresTheChoicesAndMovesToTheStatusPage) {
    // "インストール" stores start-up and all-users (all-users only with start-up) and shows
    // the status page instead of closing the wizard.
    auto [checkStartup, checkAllUsers] = GetParam();
    GoToConfirmation();
    // Set all-users while it is enabled, then set start-up as asked.
    Click(finish, IDC_STARTUP);
    if (checkAllUsers)
        Click(finish, IDC_ALL_USERS);
    if (!checkStartup)
        Click(finish, IDC_STARTUP);
    Install();

    EXPECT_EQ(CurrentPage(sheet), status.GetHwnd());
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(worker.seen.startupShortcut, checkStartup);
    EXPECT_EQ(worker.seen.allUsers, checkStartup && checkAllUsers);
    EXPECT_EQ(finish.GetStartupChoice(), checkStartup);
    EXPECT_EQ(finish.GetAllUsersChoice(), checkStartup && checkAllUsers);
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, InstallChoiceTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// ---- Status page ----

TEST_F(WizardTest, StatusPageLocksTheButtonsAndStartsTheWorkerWithTheSettings) {
    // Finish reads "完了" and is disabled, Cancel is disabled, Back is not offered; the worker
    // runs on its own thread with the settings' address, complete with source and window.
    GoToConfirmation();
    Install();
    EXPECT_TRUE(::IsWindowVisible(Button(kFinishButton)));
    EXPECT_FALSE(::IsWindowEnabled(Button(kFinishButton)));
    EXPECT_EQ(WindowText(Button(kFinishButton)), "完了");
    EXPECT_FALSE(IsUsable(Button(IDCANCEL)));
    EXPECT_FALSE(IsUsable(Button(kBackButton)));
    EXPECT_FALSE(IsUsable(Button(kNextButton)));
    EXPECT_EQ(WindowText(status.GetHwnd()), "");

    EXPECT_EQ(worker.parameter, &app.installSettings);
    EXPECT_NE(worker.threadId, ::GetCurrentThreadId());
    EXPECT_EQ(worker.seen.notifyWindow, status.GetHwnd());
    EXPECT_EQ(worker.seen.notifyMessage, 0x8064u);
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, module, sizeof(module));
    EXPECT_EQ(::lstrcmpiA(worker.seen.sourcePath, module), 0)
        << worker.seen.sourcePath << " vs " << module;
    EXPECT_STREQ(worker.seen.destinationFolder, directory.GetFolder().c_str());
}

TEST_F(WizardTest, StatusLogHasAHeaderWheneverTheOperationChanges) {
    // Steps of one operation share a "name:" header; a new name starts a new header; the name
    // comparison is case-sensitive; each update replaces the edit's whole text.
    GoToConfirmation();
    Install();
    HWND page = status.GetHwnd();
    SendNote(page, "CreateDirectory", "C:\\Quendo");
    SendNote(page, "CreateDirectory", "C:\\Quendo\\data");
    SendNote(page, "Divide", "C:\\Quendo\\Quendo.exe");
    SendNote(page, "divide", "C:\\Quendo\\ソフト.txt");
    SendNote(page, "CreateDirectory", "C:\\Quendo\\more");
    const char* expected = "CreateDirectory:\r\n"
                           "C:\\Quendo\r\n"
                           "C:\\Quendo\\data\r\n"
                           "Divide:\r\n"
                           "C:\\Quendo\\Quendo.exe\r\n"
                           "divide:\r\n"
                           "C:\\Quendo\\ソフト.txt\r\n"
                           "CreateDirectory:\r\n"
                           "C:\\Quendo\\more\r\n";
    EXPECT_EQ(status.GetLog(), expected);
    EXPECT_EQ(WindowText(status.GetItem(IDC_PROGRESS)), expected);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(::IsWindowEnabled(Button(kFinishButton))) << "notes do not end the run";
}

TEST_F(WizardTest, LongLogIsShownWholeWithoutScrolling) {
    // However long the log grows (here past an edit's default limit of 32767 characters), the
    // edit holds all of it and the page does not scroll it: the view stays at the first line,
    // or where the user has scrolled it, and a selection made by the user stays.
    GoToConfirmation();
    Install();
    HWND page = status.GetHwnd();
    CEdit edit(status.GetItem(IDC_PROGRESS));
    const std::string folder = "C:\\Quendo\\" + std::string(230, 'd') + "\\ソフト";
    for (int index = 0; index < 140; ++index)
        SendNote(page, "Divide", (folder + std::to_string(index)).c_str());
    ASSERT_GT(status.GetLog().size(), 32767u);
    EXPECT_EQ(edit.GetText(), status.GetLog());
    EXPECT_EQ(edit.GetFirstVisibleLine(), 0);

    // Selecting first: Wine's EM_SETSEL scrolls the caret into view.
    edit.SetSelection(3, 8);
    edit.Send(EM_LINESCROLL, 0, 20);
    ASSERT_EQ(edit.GetFirstVisibleLine(), 20);
    SendNote(page, "CreateShortCut", "C:\\Start Menu\\Quendo.lnk");
    EXPECT_EQ(edit.GetText(), status.GetLog());
    EXPECT_EQ(edit.GetFirstVisibleLine(), 20);
    DWORD start = 0, end = 0;
    edit.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 8u);
}

TEST_F(WizardTest, StatusNoteWithoutRecordAddsAnEmptyLine) {
    // lParam 0 counts as an empty name and text: after a named step it brings a ":" header.
    GoToConfirmation();
    Install();
    HWND page = status.GetHwnd();
    ::SendMessageA(page, WM_INSTALL_NOTIFY, kNotifyOperation, 0);
    SendNote(page, "Divide", "a");
    ::SendMessageA(page, WM_INSTALL_NOTIFY, kNotifyOperation, 0);
    OperationNotice nulls{nullptr, nullptr};
    ::SendMessageA(page, WM_INSTALL_NOTIFY, kNotifyOperation, reinterpret_cast<LPARAM>(&nulls));
    EXPECT_EQ(status.GetLog(), "\r\nDivide:\r\na\r\n:\r\n\r\n\r\n");
}

TEST_F(WizardTest, CompletionEndsTheLogAndOnlyThenEnablesFinish) {
    // Code 2 logs "インストール終了", shows the information box with the application title,
    // and afterwards enables "完了", which closes the wizard. Cancel stays disabled.
    GoToConfirmation();
    Install();
    HWND page = status.GetHwnd();
    SendNote(page, "Divide", "C:\\Quendo\\Quendo.exe");
    ::SendMessageA(page, WM_INSTALL_NOTIFY, kNotifyCompleted, 0);
    EXPECT_EQ(status.GetLog(), "Divide:\r\nC:\\Quendo\\Quendo.exe\r\nインストール終了\r\n");
    EXPECT_EQ(WindowText(status.GetItem(IDC_PROGRESS)), status.GetLog());
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "インストールが完了しました。");
    EXPECT_EQ(shown[0].caption, "win_tests");
    EXPECT_EQ(shown[0].icon, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32516))); // IDI_INFORMATION

    PumpMessages(sheet);
    EXPECT_TRUE(IsUsable(Button(kFinishButton)));
    EXPECT_EQ(WindowText(Button(kFinishButton)), "完了");
    EXPECT_FALSE(IsUsable(Button(IDCANCEL)));
    EXPECT_FALSE(IsUsable(Button(kBackButton)));

    Press(PSBTN_FINISH);
    EXPECT_EQ(CurrentPage(sheet), nullptr) << "Finish closes the sheet";
}

TEST_F(WizardTest, FailureCodesEndTheLogWithErrorAndEnableFinish) {
    // Code 3 and any unknown code log "エラー発生", show the failure box with the error icon,
    // then enable "完了". The code is the low word of wParam.
    GoToConfirmation();
    Install();
    HWND page = status.GetHwnd();
    ::SendMessageA(page, WM_INSTALL_NOTIFY, kNotifyFailed, reinterpret_cast<LPARAM>("理由"));
    ::SendMessageA(page, WM_INSTALL_NOTIFY, 0x10007, 0);
    ::SendMessageA(page, WM_INSTALL_NOTIFY, 0x10002, 0); // low word 2: completed
    EXPECT_EQ(status.GetLog(), "エラー発生\r\nエラー発生\r\nインストール終了\r\n");
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "インストールに失敗しました。");
    EXPECT_EQ(shown[0].icon, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32513))); // IDI_ERROR
    EXPECT_EQ(shown[1].text, "インストールに失敗しました。");
    EXPECT_EQ(shown[2].text, "インストールが完了しました。");
    PumpMessages(sheet);
    EXPECT_TRUE(IsUsable(Button(kFinishButton)));
}

TEST_F(WizardTest, WorkerNotesArriveInOrderWhileTheWorkerWaits) {
    // A worker that sends notes and the end message from its own thread fills the log in
    // order; it is still inside its send while the end box is open.
    worker.body = [](const InstallSettings& settings) {
        for (const char* path : {"C:\\a", "C:\\b", "C:\\c"}) {
            OperationNotice notice{"Divide", path};
            ::SendMessageA(settings.notifyWindow, settings.notifyMessage, kNotifyOperation,
                           reinterpret_cast<LPARAM>(&notice));
        }
        ::SendMessageA(settings.notifyWindow, settings.notifyMessage, kNotifyCompleted, 0);
    };
    GoToConfirmation();
    Install();
    EXPECT_EQ(status.GetLog(), "Divide:\r\nC:\\a\r\nC:\\b\r\nC:\\c\r\nインストール終了\r\n");
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].threadId, ::GetCurrentThreadId()) << "the page's box, on its own thread";
    EXPECT_TRUE(IsUsable(Button(kFinishButton)));
}

struct RelayedEnd {
    WPARAM code;
    const char* lastLine;
    const char* box;
};

class RelayedNotesTest : public WizardTest, public ::testing::WithParamInterface<RelayedEnd> {};

TEST_P(RelayedNotesTest, WorkerNeverWaitsForThePageAndTheEndBoxFindsTheWholeLog) {
    // Through the worker's relay, 500 notes are handed over while the page's thread takes no
    // message at all: the worker does not wait for the page. A note sent straight to the page
    // (as the relay does when it cannot post) and the end come after them. The log holds
    // every note in order, and the edit holds all of it, closing line included, when the end
    // box is made; then "完了" is the only usable button, as before.
    const RelayedEnd& end = GetParam();
    constexpr int kNotes = 500;
    auto pathOf = [](int index) {
        return "C:\\Program Files\\Quendo\\data\\file" + std::to_string(index) + ".dat";
    };
    UniqueKernelHandle relayMade(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle go(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle handedOver(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> relayed{false};
    worker.body = [&](const InstallSettings& settings) {
        CNoteRelay relay(settings.notifyWindow, settings.notifyMessage);
        relayed = relay.GetWindow() != settings.notifyWindow;
        ::SetEvent(relayMade.Get());
        ::WaitForSingleObject(go.Get(), 30000);
        for (int index = 0; index < kNotes; ++index) {
            std::string path = pathOf(index);
            OperationNotice notice{index < 10 ? "CreateDirectory" : "Divide", path.c_str()};
            ::SendMessageA(relay.GetWindow(), settings.notifyMessage, kNotifyOperation,
                           reinterpret_cast<LPARAM>(&notice));
        }
        ::SetEvent(handedOver.Get());
        OperationNotice direct{"CreateShortCut", "C:\\Start Menu\\Quendo.lnk"};
        ::SendMessageA(settings.notifyWindow, settings.notifyMessage, kNotifyOperation,
                       reinterpret_cast<LPARAM>(&direct));
        ::SendMessageA(relay.GetWindow(), settings.notifyMessage, end.code,
                       end.code == kNotifyFailed ? reinterpret_cast<LPARAM>("理由") : 0);
    };
    GoToConfirmation();
    Press(PSBTN_FINISH);
    bool made = PumpUntil(
        [&] { return ::WaitForSingleObject(relayMade.Get(), 0) == WAIT_OBJECT_0; }, sheet);
    // The page's edit exists from its first activation on.
    TextAtBoxes behindBoxes(status.GetItem(IDC_PROGRESS));
    ::SetEvent(go.Get());
    ASSERT_TRUE(made);
    ASSERT_TRUE(behindBoxes.IsHooked());
    EXPECT_TRUE(relayed) << "the page takes posted notes";
    EXPECT_EQ(::WaitForSingleObject(handedOver.Get(), 30000), WAIT_OBJECT_0)
        << "the worker waited for the page";
    ASSERT_TRUE(PumpUntil([this] { return worker.finished.load(); }, sheet, 60000));
    PumpMessages(sheet);

    std::string expected = "CreateDirectory:\r\n";
    for (int index = 0; index < kNotes; ++index) {
        if (index == 10)
            expected += "Divide:\r\n";
        expected += pathOf(index) + "\r\n";
    }
    expected += "CreateShortCut:\r\nC:\\Start Menu\\Quendo.lnk\r\n";
    expected += std::string(end.lastLine) + "\r\n";
    EXPECT_EQ(status.GetLog(), expected);
    EXPECT_EQ(WindowText(status.GetItem(IDC_PROGRESS)), expected);
    ASSERT_EQ(behindBoxes.texts.size(), 1u);
    EXPECT_EQ(behindBoxes.texts[0], expected);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, end.box);

    EXPECT_TRUE(IsUsable(Button(kFinishButton)));
    EXPECT_FALSE(IsUsable(Button(IDCANCEL)));
    EXPECT_FALSE(status.IsInstalling());
    Press(PSBTN_FINISH);
    EXPECT_EQ(CurrentPage(sheet), nullptr) << "Finish closes the sheet";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RelayedNotesTest,
    ::testing::Values(RelayedEnd{kNotifyCompleted, "インストール終了", "インストールが完了しました。"},
                      RelayedEnd{kNotifyFailed, "エラー発生", "インストールに失敗しました。"}),
    [](const ::testing::TestParamInfo<RelayedEnd>& info) {
        return info.param.code == kNotifyCompleted ? "Completed" : "Failed";
    });

TEST(StatusLogInterval, GrowsWithSlowUpdatesWithinItsBounds) {
    // 50 ms while an update takes at most a third of that; three times the update's duration
    // beyond, never more than a second however slow the update was.
    const struct {
        ULONGLONG updateMilliseconds;
        UINT interval;
    } cases[] = {{0, 50},      {16, 50},   {17, 51},         {20, 60},
                 {100, 300},   {333, 999}, {334, 1000},      {5000, 1000},
                 {0xFFFFFFFFu, 1000},      {0x100000000ull, 1000}};
    for (const auto& item : cases)
        EXPECT_EQ(CInstallStatusPage::NextLogInterval(item.updateMilliseconds), item.interval)
            << "an update of " << item.updateMilliseconds << " ms";
}

TEST_F(WizardTest, CancelIsRefusedWhileTheWorkerRunsAndAllowedAfterTheEnd) {
    // Escape or the close box must not end the process in the middle of an installation.
    GoToConfirmation();
    Install();
    ::SendMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages(sheet);
    EXPECT_EQ(CurrentPage(sheet), status.GetHwnd());
    EXPECT_TRUE(status.IsInstalling());

    ::SendMessageA(status.GetHwnd(), WM_INSTALL_NOTIFY, kNotifyFailed, 0);
    PumpMessages(sheet);
    EXPECT_FALSE(status.IsInstalling());
    ::SendMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages(sheet);
    EXPECT_EQ(CurrentPage(sheet), nullptr);
}

class WorkerStartFailureTest : public WizardTest {
protected:
    WorkerStartFailureTest() : WizardTest(FailingStart) {}
};

TEST_F(WorkerStartFailureTest, ThreadThatCannotStartEndsInTheFailureState) {
    // Without a worker the page tells a system error, logs "エラー発生", shows the failure box
    // and offers Finish: never every button disabled.
    GoToConfirmation();
    Press(PSBTN_FINISH);
    ASSERT_TRUE(PumpUntil([this] { return boxes.Boxes().size() == 2; }, sheet));
    PumpMessages(sheet);
    EXPECT_EQ(CurrentPage(sheet), status.GetHwnd());
    auto shown = boxes.Boxes();
    EXPECT_EQ(shown[0].text, "インストールシステムエラー");
    EXPECT_EQ(shown[1].text, "インストールに失敗しました。");
    EXPECT_EQ(status.GetLog(), "エラー発生\r\n");
    EXPECT_TRUE(IsUsable(Button(kFinishButton)));
    EXPECT_EQ(worker.runs, 0);
}

// ---- At the display's DPI ----
//
// These run with the others at 96 DPI, and again at 144 and 192 DPI in prefixes whose
// LogPixels is set (tests/win/run-at-dpi.sh: the WizardDpi.* tests, which name the DPI in
// QUENDO_EXPECTED_DPI). Under Wine a program gets the DPI of its prefix and nothing is
// stretched, as for a per-monitor aware program on Windows.

// The wizard picture's size at 96 DPI: the bitmap's own.
constexpr int kPictureWidth = 130;
constexpr int kPictureHeight = 164;

// Undeclared for a program that starts on Windows 7 (WINVER 0x0601).
constexpr UINT kWmDpiChangedAfterParent = 0x02E3;

int Scaled(int value, UINT dpi) {
    return ::MulDiv(value, static_cast<int>(dpi), 96);
}

struct Picture {
    HWND control = nullptr;
    RECT place = {};  // in the page's client coordinates
    SIZE client = {}; // the control's client area
    BitmapPixels pixels;
};

Picture PictureOf(HWND page) {
    Picture picture;
    picture.control = CBitmapStatic::FindIn(page);
    if (picture.control == nullptr)
        return picture;
    ::GetWindowRect(picture.control, &picture.place);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&picture.place), 2);
    RECT client;
    ::GetClientRect(picture.control, &client);
    picture.client = {client.right, client.bottom};
    picture.pixels = ReadBitmapPixels(
        reinterpret_cast<HBITMAP>(::SendMessageW(picture.control, STM_GETIMAGE, IMAGE_BITMAP, 0)));
    return picture;
}

// The template's picture, as the resource holds it.
BitmapPixels TemplatePicture() {
    UniqueBitmap bitmap(static_cast<HBITMAP>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_WIZARD), IMAGE_BITMAP, 0, 0, 0)));
    return ReadBitmapPixels(bitmap.Get());
}

LONG FontHeight(HFONT font) {
    LOGFONTW logFont = {};
    ::GetObjectW(font, sizeof(logFont), &logFont);
    return logFont.lfHeight;
}

// How far a control's text reaches beyond what the control shows, in pixels, across and down
// (0 or less: it fits). Measured are the texts a page shows as they are: read-only edits
// without scroll bars (their lines at the font's height against the formatting rectangle, or
// a single line's extent), text statics (drawn with word breaks at their width) and buttons
// (the size they ask for, BCM_GETIDEALSIZE, against their own). measured is false for the
// others.
struct TextOverflow {
    bool measured = false;
    int id = 0;
    LONG across = 0;
    LONG down = 0;
};

TextOverflow OverflowOf(HWND control) {
    TextOverflow overflow;
    overflow.id = ::GetDlgCtrlID(control);
    wchar_t className[16] = {};
    ::GetClassNameW(control, className, 16);
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    if (!(style & WS_VISIBLE))
        return overflow;
    RECT client;
    ::GetClientRect(control, &client);
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, &text[0], static_cast<int>(text.size()))));
    UniqueWindowDc dc(::GetDC(control));
    ::SelectObject(dc.Get(), reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc.Get(), &metrics);

    if (::lstrcmpiW(className, L"Edit") == 0) {
        if (!(style & ES_READONLY) || (style & (WS_VSCROLL | WS_HSCROLL)))
            return overflow;
        RECT format;
        ::SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        if (style & ES_MULTILINE) {
            const LONG lines = static_cast<LONG>(::SendMessageW(control, EM_GETLINECOUNT, 0, 0));
            overflow.down = lines * metrics.tmHeight - (format.bottom - format.top);
        } else {
            SIZE extent = {};
            ::GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
            overflow.across = extent.cx - (format.right - format.left);
            overflow.down = metrics.tmHeight - (format.bottom - format.top);
        }
    } else if (::lstrcmpiW(className, L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_BITMAP || text.empty())
            return overflow;
        RECT needed = client;
        ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        overflow.across = needed.right - client.right;
        overflow.down = needed.bottom - client.bottom;
    } else if (::lstrcmpiW(className, L"Button") == 0) {
        if ((style & BS_TYPEMASK) == BS_GROUPBOX)
            return overflow;
        SIZE ideal = {};
        if (!::SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
            return overflow;
        overflow.across = ideal.cx - client.right;
        overflow.down = ideal.cy - client.bottom;
    } else {
        return overflow;
    }
    overflow.measured = true;
    return overflow;
}

std::vector<TextOverflow> TextOverflows(HWND page) {
    std::vector<TextOverflow> result;
    for (HWND child = ::GetWindow(page, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const TextOverflow overflow = OverflowOf(child);
        if (overflow.measured)
            result.push_back(overflow);
    }
    return result;
}

using SetThreadDpiAwarenessContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);

SetThreadDpiAwarenessContextFunction SetThreadDpiAwarenessContextOrNull() {
    return reinterpret_cast<SetThreadDpiAwarenessContextFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
}

// The texts of the first four pages as the wizard shows them at 96 DPI, whatever the display's
// DPI: the pages made and measured while the thread is DPI unaware, for which the system lays
// windows out at 96 DPI (Windows 10 1607 and later). Probed under Wine 8 at 192 DPI: such a
// sheet's pages have LOGPIXELSY 96 and the very sizes of the same pages in a 96-DPI prefix, as
// long as the thread stays unaware while they are made (the sheet makes a page when it is
// first shown) and measured. dpi is the DPI the reference pages had.
std::vector<std::vector<TextOverflow>>
TextOverflowsAt96Dpi(SetThreadDpiAwarenessContextFunction setContext, UINT& dpi) {
    std::vector<std::vector<TextOverflow>> result;
    const DPI_AWARENESS_CONTEXT previous = setContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    {
        CMainWizardWnd sheetObject("インストーラ");
        CWelcomePage welcome;
        CLicencePage licence;
        CInstalldirectoryPage directory;
        CFinishPage finish;
        UniqueWindow sheet(
            MakeModelessWizard(sheetObject, welcome, licence, directory, finish, nullptr));
        {
            UniqueWindowDc dc(::GetDC(welcome.GetHwnd()));
            dpi = static_cast<UINT>(::GetDeviceCaps(dc.Get(), LOGPIXELSY));
        }
        for (int index = 0; sheet && index < 4; ++index) {
            ::SendMessageW(sheet.Get(), PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
            PumpMessages(sheet.Get());
            result.push_back(TextOverflows(CurrentPage(sheet.Get())));
        }
    }
    PumpMessages();
    setContext(previous);
    return result;
}

class WizardDpiTest : public WizardTest {
protected:
    // The DPI the pages are laid out at; the one the run was set up for, when it says.
    UINT PageDpi() {
        UniqueWindowDc dc(::GetDC(welcome.GetHwnd()));
        const UINT dpi = static_cast<UINT>(::GetDeviceCaps(dc.Get(), LOGPIXELSY));
        if (const char* expected = std::getenv("QUENDO_EXPECTED_DPI")) {
            EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(expected)));
        }
        return dpi;
    }

    // Shows each page in turn (the status page with the scripted worker, which does nothing)
    // and returns them in order.
    std::vector<HWND> VisitEveryPage() {
        std::vector<HWND> pages = {welcome.GetHwnd()};
        GoToLicence();
        pages.push_back(licence.GetHwnd());
        Click(licence, IDC_AGREE);
        Press(PSBTN_NEXT);
        pages.push_back(directory.GetHwnd());
        Press(PSBTN_NEXT);
        pages.push_back(finish.GetHwnd());
        Install();
        pages.push_back(status.GetHwnd());
        return pages;
    }

    // The picture of page is the wizard picture made for dpi, at the template's place, and
    // the control is the picture's size.
    void ExpectPictureFor(HWND page, UINT dpi, const RECT& place) {
        const Picture picture = PictureOf(page);
        ASSERT_NE(picture.control, nullptr);
        EXPECT_EQ(picture.pixels.width, Scaled(kPictureWidth, dpi));
        EXPECT_EQ(picture.pixels.height, Scaled(kPictureHeight, dpi));
        EXPECT_EQ(picture.client.cx, picture.pixels.width);
        EXPECT_EQ(picture.client.cy, picture.pixels.height);
        EXPECT_EQ(picture.place.left, place.left);
        EXPECT_EQ(picture.place.top, place.top);
        if (dpi == 96) {
            EXPECT_EQ(picture.pixels.bytes, templatePicture.bytes) << "not the template's bitmap";
        } else {
            // Resampled, the picture keeps its colours over the whole.
            const auto mean = MeanColour(picture.pixels);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(mean[channel], templateMean[channel], 1.0) << "channel " << channel;
        }
    }

    // Where the template puts the picture, (7, 7) in dialog units.
    static RECT TemplatePlace(HWND page) {
        RECT place = {7, 7, 7, 7};
        ::MapDialogRect(page, &place);
        return place;
    }

    const BitmapPixels templatePicture = TemplatePicture();
    const std::array<double, 3> templateMean = MeanColour(templatePicture);
};

TEST_F(WizardDpiTest, TitleFontIs24PixelsHighAt96DpiAndGrowsWithTheDpi) {
    // The title's character height is 24 pixels at 96 DPI and scales with the page's DPI
    // (36 at 144, 48 at 192); the title edit shows it.
    const UINT dpi = PageDpi();
    HWND title = welcome.GetItem(IDC_WELCOME_TITLE);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(title, WM_GETFONT, 0, 0)),
              welcome.GetTitleFont());
    EXPECT_EQ(FontHeight(welcome.GetTitleFont()), -Scaled(24, dpi));
}

TEST_F(WizardDpiTest, EveryPagesPictureFillsItsControlAtThePagesDpi) {
    // On each of the five pages the picture is 130 x 164 pixels scaled for the DPI, and the
    // control exactly that size at the template's place: at 96 DPI the template's own bitmap,
    // elsewhere the same picture resampled, not a small one in a large control.
    const UINT dpi = PageDpi();
    for (HWND page : VisitEveryPage()) {
        SCOPED_TRACE(::GetWindowLongW(page, GWL_ID));
        ExpectPictureFor(page, dpi, TemplatePlace(page));
        // Within the page.
        RECT pageClient;
        ::GetClientRect(page, &pageClient);
        EXPECT_LE(PictureOf(page).place.bottom, pageClient.bottom);
    }
}

TEST_F(WizardDpiTest, NoTextIsCutOffMoreThanAt96Dpi) {
    // Every text that fits its control at 96 DPI fits it here; a text that the machine's fonts
    // cut at 96 DPI already (Wine's fall-back for "ＭＳ Ｐゴシック" is wider) is cut here by no
    // more than the same share. The 96-DPI wizard is made beside this one, in this process.
    const UINT dpi = PageDpi();
    if (dpi == 96)
        GTEST_SKIP() << "at 96 DPI the wizard is its own reference: run at another DPI";
    const auto setContext = SetThreadDpiAwarenessContextOrNull();
    if (setContext == nullptr)
        GTEST_SKIP() << "no per-thread DPI awareness before Windows 10 1607";
    UINT referenceDpi = 0;
    const auto at96Dpi = TextOverflowsAt96Dpi(setContext, referenceDpi);
    ASSERT_EQ(referenceDpi, 96u) << "the reference is not at 96 DPI";
    ASSERT_EQ(at96Dpi.size(), 4u);

    const std::vector<HWND> pages = VisitEveryPage();
    std::size_t measured = 0;
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(testing::Message() << "page " << index);
        const std::vector<TextOverflow>& at96 = at96Dpi[static_cast<std::size_t>(index)];
        const std::vector<TextOverflow> here =
            TextOverflows(pages[static_cast<std::size_t>(index)]);
        ASSERT_EQ(here.size(), at96.size());
        for (std::size_t i = 0; i < here.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "control " << here[i].id);
            ASSERT_EQ(here[i].id, at96[i].id);
            // One pixel for the rounding of a share that is cut already.
            const auto allowed = [dpi](LONG cut) { return cut <= 0 ? 0 : Scaled(cut, dpi) + 1; };
            EXPECT_LE(here[i].across, allowed(at96[i].across)) << "96 DPI: " << at96[i].across;
            EXPECT_LE(here[i].down, allowed(at96[i].down)) << "96 DPI: " << at96[i].down;
        }
        measured += here.size();
    }
    // The title and the welcome text; the licence label and choices; the description and
    // the browse button; the summary and the check boxes.
    EXPECT_EQ(measured, 10u);
}

TEST_F(WizardDpiTest, TitleFontAndPicturesFollowADpiChange) {
    // When the wizard moves to a monitor of another DPI the system lays the pages out anew and
    // tells each page (WM_DPICHANGED_AFTERPARENT); the pages then make their title font and
    // picture for the new DPI. Wine shows no second monitor: the new DPI comes here as the
    // page's own message with the DPI given, and the return as the system's message, after
    // which the pages read their window's DPI again. The system's new layout gives every
    // control the dialog's font: the title gets its own back.
    const UINT dpi = PageDpi();
    const std::vector<HWND> pages = VisitEveryPage();
    const UINT other = dpi == 192 ? 144 : 192;
    std::vector<RECT> places;
    for (HWND page : pages) {
        places.push_back(PictureOf(page).place);
        ::PostMessageW(page, CPropertyPage::kDpiChangedMessage, other, 0);
    }
    HWND title = welcome.GetItem(IDC_WELCOME_TITLE);
    const auto expectMadeFor = [&](UINT expected) {
        SCOPED_TRACE(testing::Message() << "made for " << expected << " DPI");
        EXPECT_EQ(FontHeight(welcome.GetTitleFont()), -Scaled(24, expected));
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(title, WM_GETFONT, 0, 0)),
                  welcome.GetTitleFont());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i);
            ExpectPictureFor(pages[i], expected, places[i]);
        }
    };
    PumpMessages(sheet);
    expectMadeFor(other);

    ::SendMessageW(title, WM_SETFONT, ::SendMessageW(welcome.GetHwnd(), WM_GETFONT, 0, 0), TRUE);
    for (HWND page : pages)
        ::SendMessageW(page, kWmDpiChangedAfterParent, 0, 0);
    PumpMessages(sheet);
    expectMadeFor(dpi);
}

// ---- Source path ----

TEST(StatusPage, SourcePathJoinsFolderAndFileWithOneBackslash) {
    // Pairs of backslashes become one (left to right, no overlap); a UNC folder keeps its
    // leading pair; a double-byte character ending in 5C is never cut.
    struct Case {
        const char* folder;
        const char* file;
        const char* expected;
    } cases[] = {
        {"C:\\Setup", "setup.exe", "C:\\Setup\\setup.exe"},
        {"C:\\", "setup.exe", "C:\\setup.exe"},
        {"C:", "setup.exe", "C:\\setup.exe"},
        {"C:\\a\\\\b", "setup.exe", "C:\\a\\b\\setup.exe"},
        {"C:\\a\\\\\\b", "setup.exe", "C:\\a\\\\b\\setup.exe"},
        {"\\\\server\\share\\Setup", "setup.exe", "\\\\server\\share\\Setup\\setup.exe"},
        {"\\\\server\\share\\", "setup.exe", "\\\\server\\share\\setup.exe"},
        {"C:\\ソ", "setup.exe", "C:\\ソ\\setup.exe"},
        {"C:\\ソフト\\表", "導入.exe", "C:\\ソフト\\表\\導入.exe"},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_TRUE(CInstallStatusPage::BuildSourcePath(c.folder, c.file, path)) << c.folder;
        EXPECT_EQ(path, c.expected) << c.folder;
    }
}

TEST(StatusPage, SourcePathIsRefusedWithoutLaunchContextOrWhenTooLong) {
    // No folder, no file name, or a result of 260 bytes or more gives no source path.
    std::string path = "previous";
    EXPECT_FALSE(CInstallStatusPage::BuildSourcePath(nullptr, "setup.exe", path));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(CInstallStatusPage::BuildSourcePath("C:\\Setup", nullptr, path));
    EXPECT_FALSE(CInstallStatusPage::BuildSourcePath("C:\\Setup", "", path));

    std::string folder = "C:\\" + std::string(246, 'f'); // 249 bytes
    EXPECT_TRUE(CInstallStatusPage::BuildSourcePath(folder.c_str(), "setup.exe", path));
    EXPECT_EQ(path.size(), 259u);
    folder += "f";
    EXPECT_FALSE(CInstallStatusPage::BuildSourcePath(folder.c_str(), "setup.exe", path));
}

} // namespace
