// The class-library layer: application title and message boxes, property pages and their
// notification conventions, data exchange, control wrappers and the worker thread.
#include "MessageBoxWatcher.h"
#include "SheetTestSupport.h"
#include "res/resource.h"
#include "winlib/CApplication.h"
#include "winlib/CButton.h"
#include "winlib/CEdit.h"
#include "winlib/CPropertyPage.h"
#include "winlib/CPropertySheet.h"
#include "winlib/CWorkerThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// ---- Application object ----

TEST(Application, TitleIsTheProgramFileNameWithoutExtension) {
    // The title is the text after the last real backslash, up to its last dot.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"C:\\Setup\\QuendoSetup.exe", "QuendoSetup"},
        {"C:\\Setup\\setup.v2.exe", "setup.v2"},
        {"C:\\Setup\\setup", "setup"},
        {"setup.exe", "setup"},
        // ソ is 83 5C: its trail byte is no backslash.
        {"C:\\ソフト\\導入ソ.exe", "導入ソ"},
        {"C:\\My.Folder\\setup", "setup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CApplication::TitleFromPath(c.path), c.title) << c.path;
}

TEST(Application, CurrentApplicationIsTheLatestLivingOne) {
    // GetApplication finds the object while it lives and nothing after it is gone.
    EXPECT_EQ(GetApplication(), nullptr);
    {
        CApplication application;
        EXPECT_EQ(GetApplication(), &application);
        EXPECT_EQ(application.GetTitle(), "win_tests");
        EXPECT_FALSE(application.InitInstance());
    }
    EXPECT_EQ(GetApplication(), nullptr);
}

TEST(Application, MessageBoxesCarryTheApplicationTitle) {
    // AppMessageBox shows the text with the title as caption and the icon asked for.
    CApplication application;
    MessageBoxWatcher watcher(application.GetTitle());
    EXPECT_EQ(AppMessageBox(nullptr, "テスト表示", MB_ICONERROR | MB_OK), IDOK);
    auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "win_tests");
    EXPECT_EQ(boxes[0].text, "テスト表示");
    EXPECT_EQ(boxes[0].icon, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32513))); // IDI_ERROR
}

// ---- Property pages ----

// A page whose overridables answer as the test says, over the directory page's template
// (edit 1013, button 1002).
class ScriptedPage : public CPropertyPage {
public:
    explicit ScriptedPage(UINT templateId = IDD_INSTALLDIRECTORY) : CPropertyPage(templateId) {}

    std::string text = "初期値";
    CButton button;
    bool bindMissingControl = false;
    bool acceptActivation = true;
    bool allowLeaving = true;
    LRESULT backResult = 0;
    LRESULT nextResult = 0;
    bool finishResult = true;
    bool throwOnCommand = false;
    int setActiveCount = 0;
    int commandCount = 0; // commands from the button 1002

protected:
    void DoDataExchange(CDataExchange& exchange) override {
        exchange.Text(IDC_FOLDER, text);
        exchange.Control(IDC_BROWSE, button);
        if (bindMissingControl) {
            std::string unused;
            exchange.Text(4242, unused);
        }
    }
    bool OnSetActive() override {
        ++setActiveCount;
        PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_FINISH);
        return acceptActivation;
    }
    bool OnKillActive() override { return CPropertyPage::OnKillActive() && allowLeaving; }
    LRESULT OnWizardBack() override { return backResult; }
    LRESULT OnWizardNext() override { return nextResult; }
    bool OnWizardFinish() override { return finishResult; }
    bool OnCommand(WORD notifyCode, WORD id, HWND control) override {
        if (id != IDC_BROWSE)
            return CPropertyPage::OnCommand(notifyCode, id, control);
        ++commandCount;
        if (throwOnCommand)
            throw std::runtime_error("handler failure");
        return CPropertyPage::OnCommand(notifyCode, id, control);
    }
};

class PropertyPageTest : public ::testing::Test {
protected:
    void Open(std::initializer_list<ScriptedPage*> pages, DWORD flags = PSH_WIZARD) {
        sheetObject = std::make_unique<CPropertySheet>("シート");
        for (ScriptedPage* page : pages)
            sheetObject->AddPage(page);
        sheetObject->SetHeaderFlags(flags);
        sheet = sheetObject->Create();
        ASSERT_NE(sheet, nullptr);
        PumpMessages(sheet);
    }
    void TearDown() override {
        if (::IsWindow(sheet))
            ::DestroyWindow(sheet);
        PumpMessages();
    }

    ScriptedPage first, second, third;
    std::unique_ptr<CPropertySheet> sheetObject;
    HWND sheet = nullptr;
};

TEST_F(PropertyPageTest, DataExchangeFillsControlsAndTakesThemBack) {
    // Opening puts the member into its edit and attaches the control wrapper; UpdateData(true)
    // reads the edit back, Shift-JIS bytes intact.
    Open({&first});
    EXPECT_EQ(WindowText(first.GetItem(IDC_FOLDER)), "初期値");
    EXPECT_EQ(first.button.GetHwnd(), first.GetItem(IDC_BROWSE));

    SetWindowShiftJis(first.GetItem(IDC_FOLDER), "C:\\ソフト\\表示");
    EXPECT_TRUE(first.UpdateData(true));
    EXPECT_EQ(first.text, "C:\\ソフト\\表示");

    first.text = "D:\\Apps";
    EXPECT_TRUE(first.UpdateData(false));
    EXPECT_EQ(WindowText(first.GetItem(IDC_FOLDER)), "D:\\Apps");
}

TEST_F(PropertyPageTest, DataExchangeKeepsTheMemberWhenTheTextHasNoShiftJisForm) {
    // A typed "é" is not taken as "?" or a look-alike: the member keeps its last value.
    Open({&first});
    ASSERT_TRUE(::SetWindowTextW(first.GetItem(IDC_FOLDER), L"C:\\caf\u00E9"));
    EXPECT_TRUE(first.UpdateData(true));
    EXPECT_EQ(first.text, "初期値");
}

TEST_F(PropertyPageTest, DataExchangeWithMissingControlFailsButExchangesTheRest) {
    // A binding to a control the template lacks makes UpdateData false; the others still work.
    Open({&first});
    first.bindMissingControl = true;
    SetWindowShiftJis(first.GetItem(IDC_FOLDER), "changed");
    EXPECT_FALSE(first.UpdateData(true));
    EXPECT_EQ(first.text, "changed");
}

TEST_F(PropertyPageTest, UpdateDataWithoutWindowFails) {
    // Before the sheet exists a page has no controls to exchange with.
    EXPECT_FALSE(first.UpdateData(false));
}

TEST_F(PropertyPageTest, LeavingAPageTakesItsEditsIntoTheMembers) {
    // Next and Back both leave a page through PSN_KILLACTIVE, which runs UpdateData(true).
    Open({&first, &second});
    SetWindowShiftJis(first.GetItem(IDC_FOLDER), "typed on the first page");
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), second.GetHwnd());
    EXPECT_EQ(first.text, "typed on the first page");

    SetWindowShiftJis(second.GetItem(IDC_FOLDER), "typed on the second page");
    PressSheetButton(sheet, PSBTN_BACK);
    EXPECT_EQ(CurrentPage(sheet), first.GetHwnd());
    EXPECT_EQ(second.text, "typed on the second page");
}

TEST_F(PropertyPageTest, WizardNextAndBackResultsDecideTheMove) {
    // 0 moves on, -1 stays.
    Open({&first, &second, &third});
    first.nextResult = -1;
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), first.GetHwnd());

    first.nextResult = 0;
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), second.GetHwnd());

    second.backResult = -1;
    PressSheetButton(sheet, PSBTN_BACK);
    EXPECT_EQ(CurrentPage(sheet), second.GetHwnd());

    second.backResult = 0;
    PressSheetButton(sheet, PSBTN_BACK);
    EXPECT_EQ(CurrentPage(sheet), first.GetHwnd());
}

TEST_F(PropertyPageTest, WizardNextCanJumpToAPageByTemplateId) {
    // Returning a template id from OnWizardNext skips the pages in between.
    ScriptedPage target(IDD_FINISH);
    sheetObject = std::make_unique<CPropertySheet>("シート");
    sheetObject->AddPage(&first);
    sheetObject->AddPage(&second);
    sheetObject->AddPage(&target);
    sheetObject->SetHeaderFlags(PSH_WIZARD);
    sheet = sheetObject->Create();
    ASSERT_NE(sheet, nullptr);
    PumpMessages(sheet);

    first.nextResult = IDD_FINISH;
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), target.GetHwnd());
    EXPECT_EQ(second.setActiveCount, 0);
}

TEST_F(PropertyPageTest, RefusedActivationSkipsThePage) {
    // A page whose OnSetActive answers false is passed over.
    second.acceptActivation = false;
    Open({&first, &second, &third});
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), third.GetHwnd());
}

TEST_F(PropertyPageTest, RefusedKillActiveKeepsThePage) {
    // A page whose OnKillActive answers false cannot be left.
    Open({&first, &second});
    first.allowLeaving = false;
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(CurrentPage(sheet), first.GetHwnd());
}

TEST_F(PropertyPageTest, WizardFinishResultDecidesWhetherTheSheetCloses) {
    // false keeps the sheet open on its page; true ends it (no current page any more).
    Open({&first});
    first.finishResult = false;
    PressSheetButton(sheet, PSBTN_FINISH);
    EXPECT_EQ(CurrentPage(sheet), first.GetHwnd());

    first.finishResult = true;
    PressSheetButton(sheet, PSBTN_FINISH);
    EXPECT_EQ(CurrentPage(sheet), nullptr);
}

TEST_F(PropertyPageTest, ExceptionInAHandlerStaysInsideTheDialogProcedure) {
    // A throwing handler costs that one message its handling; the page keeps working.
    Open({&first});
    first.throwOnCommand = true;
    ::SendMessageA(first.GetHwnd(), WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(first.GetItem(IDC_BROWSE)));
    EXPECT_EQ(first.commandCount, 1);
    first.throwOnCommand = false;
    ::SendMessageA(first.GetHwnd(), WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(first.GetItem(IDC_BROWSE)));
    EXPECT_EQ(first.commandCount, 2);
}

TEST_F(PropertyPageTest, HelpButtonFollowsThePageFlags) {
    // PSP_HASHELP on the current page shows the sheet's Help button; without it there is none.
    first.SetPageFlags(first.GetPageFlags() | PSP_HASHELP);
    Open({&first, &second});
    EXPECT_TRUE(IsUsable(::GetDlgItem(sheet, IDHELP)));
    PressSheetButton(sheet, PSBTN_NEXT);
    EXPECT_FALSE(IsUsable(::GetDlgItem(sheet, IDHELP)));
}

TEST_F(PropertyPageTest, PageWindowIsForgottenWhenDestroyed) {
    // Once the sheet is gone the page holds no stale window handle.
    Open({&first});
    EXPECT_TRUE(first.IsAttached());
    ::DestroyWindow(sheet);
    EXPECT_FALSE(first.IsAttached());
}

// ---- Control wrappers ----

TEST(Controls, ButtonAndEditWrappersReachTheirControls) {
    // Check state, enabling, showing, text and selection act on the real controls.
    // Unicode windows, as the sheet's controls are: an ANSI one would keep only what the
    // system's code page holds.
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                    nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    CButton check(::CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                                    0, 0, 50, 20, parent, nullptr, nullptr, nullptr));
    // Without ES_AUTOVSCROLL an edit refuses lines beyond its height.
    CEdit edit(::CreateWindowExW(0, L"EDIT", L"",
                                 WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 30, 100,
                                 60, parent, nullptr, nullptr, nullptr));
    ::ShowWindow(parent, SW_SHOW);

    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.Click();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.Enable(false);
    EXPECT_FALSE(check.IsEnabled());
    check.Show(false);
    EXPECT_FALSE(check.IsVisible());

    EXPECT_TRUE(edit.SetText("一行目\r\n二行目\r\n三行目"));
    EXPECT_EQ(edit.GetText(), "一行目\r\n二行目\r\n三行目");
    EXPECT_EQ(edit.GetLineCount(), 3);
    edit.SetSelection(0, 3);
    DWORD start = 0, end = 0;
    edit.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // The control holds UTF-16: the wrapper's Shift-JIS went in through the W function.
    wchar_t wide[32] = {};
    ::GetWindowTextW(edit.GetHwnd(), wide, 32);
    EXPECT_STREQ(wide, L"\u4E00\u884C\u76EE\r\n\u4E8C\u884C\u76EE\r\n\u4E09\u884C\u76EE");

    edit.AppendKeepingView("\r\n表ソ");
    EXPECT_EQ(edit.GetText(), "一行目\r\n二行目\r\n三行目\r\n表ソ");

    // A text that Shift-JIS cannot hold (a Unicode window takes any) is not read: no "?" in
    // place of what is missing.
    for (const wchar_t* unholdable : {L"C:\\caf\u00E9", L"D:\\\uD55C\uAD6D\uC5B4"}) {
        ASSERT_TRUE(::SetWindowTextW(edit.GetHwnd(), unholdable));
        std::string text = "unchanged";
        EXPECT_FALSE(edit.GetText(text));
        EXPECT_EQ(text, "");
    }

    ::DestroyWindow(parent);
    std::string text = "unchanged";
    EXPECT_FALSE(edit.GetText(text));
    EXPECT_EQ(text, "");
}

// ---- Worker thread ----

struct ThreadProbe {
    void* seenParameter = nullptr;
    DWORD threadId = 0;
    int priority = 0;
    UniqueKernelHandle finished{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

unsigned RecordThread(void* parameter) {
    auto* probe = static_cast<ThreadProbe*>(parameter);
    probe->seenParameter = parameter;
    probe->threadId = ::GetCurrentThreadId();
    probe->priority = ::GetThreadPriority(::GetCurrentThread());
    ::SetEvent(probe->finished.Get());
    return 7;
}

TEST(WorkerThread, RunsTheProcedureOnItsOwnThreadWithTheParameter) {
    // The procedure runs at once on another thread, at normal priority, with the parameter.
    ThreadProbe probe;
    DWORD error = 12345;
    ASSERT_TRUE(CWorkerThread::Start(RecordThread, &probe, &error));
    EXPECT_EQ(error, 12345u) << "a successful start leaves the error code alone";
    ASSERT_EQ(::WaitForSingleObject(probe.finished.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.seenParameter, &probe);
    EXPECT_NE(probe.threadId, ::GetCurrentThreadId());
    EXPECT_EQ(probe.priority, THREAD_PRIORITY_NORMAL);
}

unsigned Signal(void* parameter) {
    ::SetEvent(static_cast<HANDLE>(parameter));
    return 0;
}

TEST(WorkerThread, EndedThreadsLeaveNoHandleBehind) {
    // Each thread object closes its handle and deletes itself when its procedure returns.
    UniqueKernelHandle done(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // Warm up: the first thread makes the run-time library's own lasting handles.
    ASSERT_TRUE(CWorkerThread::Start(Signal, done.Get()));
    ASSERT_EQ(::WaitForSingleObject(done.Get(), 5000), WAIT_OBJECT_0);
    ::Sleep(100);
    DWORD before = 0;
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &before));

    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(CWorkerThread::Start(Signal, done.Get()));
        ASSERT_EQ(::WaitForSingleObject(done.Get(), 5000), WAIT_OBJECT_0);
    }
    // The procedures have returned; the objects go away right after.
    DWORD after = 0;
    for (int wait = 0; wait < 100; ++wait) {
        ::GetProcessHandleCount(::GetCurrentProcess(), &after);
        if (after <= before)
            break;
        ::Sleep(20);
    }
    EXPECT_LE(after, before);
}

std::atomic<bool> thrown{false};

unsigned Throw(void*) {
    thrown = true;
    throw std::runtime_error("worker failure");
}

TEST(WorkerThread, ExceptionInTheProcedureEndsOnlyThatThread) {
    // An escaping exception would end the process; the thread object stops it at its edge.
    thrown = false;
    ASSERT_TRUE(CWorkerThread::Start(Throw, nullptr));
    for (int wait = 0; wait < 250 && !thrown; ++wait)
        ::Sleep(20);
    ::Sleep(100);
    EXPECT_TRUE(thrown);
}

} // namespace
