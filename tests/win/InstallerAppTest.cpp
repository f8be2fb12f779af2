// Start-up: the single-instance guard and the wizard that InitInstance runs modally.
#include "SheetTestSupport.h"
#include "app/CInstallerApp.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

const char* const kMutexName = "Quendo-Installer-Started";

unsigned NoWorker(void*) {
    return 0;
}

// ctest runs test processes side by side, and the instance mutex is shared by every process of
// the Wine session: the tests that take it run one at a time under a lock of their own.
class InstallerAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        lock_.Reset(::CreateMutexA(nullptr, FALSE, "Quendo-Tests-InstanceMutexUsers"));
        ASSERT_TRUE(lock_.IsValid());
        DWORD wait = ::WaitForSingleObject(lock_.Get(), 120000);
        ASSERT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED);
    }
    void TearDown() override { ::ReleaseMutex(lock_.Get()); }

private:
    UniqueKernelHandle lock_;
};

BOOL CALLBACK FindOwnSheet(HWND window, LPARAM lParam) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof(className));
    if (processId == ::GetCurrentProcessId() && std::string(className) == "#32770" &&
        WindowText(window) == "インストーラ" && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(lParam) = window;
        return FALSE;
    }
    return TRUE;
}

// The visible wizard sheet of this process, if any (other test processes may show theirs).
HWND SheetOfThisProcess() {
    HWND found = nullptr;
    ::EnumWindows(FindOwnSheet, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FindSheet(DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 20) {
        if (HWND sheet = SheetOfThisProcess())
            return sheet;
        ::Sleep(20);
    }
    return nullptr;
}

// What the driver thread saw of the running wizard.
struct Observed {
    bool sheetFound = false;
    bool mutexHeldByWizard = false;
    bool wizardMode = false;
    bool helpShown = true;
    int pageCount = 0;
};

// Looks at the wizard from another thread, then presses Cancel.
Observed ObserveAndCancel() {
    Observed seen;
    HWND sheet = FindSheet(10000);
    if (sheet == nullptr)
        return seen;
    seen.sheetFound = true;
    {
        UniqueKernelHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, kMutexName));
        seen.mutexHeldByWizard = mutex && ::WaitForSingleObject(mutex.Get(), 0) == WAIT_TIMEOUT;
    }
    // A wizard hides its tab control but keeps one item per page in it.
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    seen.pageCount = static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    seen.wizardMode =
        ::IsWindowVisible(::GetDlgItem(sheet, kNextButton)) && !::IsWindowVisible(tabs);
    seen.helpShown = IsUsable(::GetDlgItem(sheet, IDHELP));
    // Sent from another thread, the press only marks the modal sheet ended: Wine's sheet loop
    // looks at that mark when GetMessage returns, and GetMessage handles a sent message without
    // returning. Usually a message the first page posted while it was activated comes after the
    // press and ends the loop; when the press comes last (one run in a few on a busy machine,
    // seen with the sheet's trace) the loop waits for good. A posted WM_NULL is that message.
    ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ::PostMessageA(sheet, WM_NULL, 0, 0);
    return seen;
}

TEST_F(InstallerAppTest, FirstInstanceRunsTheWizardAndCancelEndsIt) {
    // The wizard runs with five pages, no Help, holding the mutex; Cancel ends InitInstance,
    // which returns FALSE with the mutex handle closed. A second run afterwards works too.
    CInstallerApp app(NoWorker);
    for (int run = 0; run < 2; ++run) {
        Observed seen;
        std::thread driver([&seen] { seen = ObserveAndCancel(); });
        EXPECT_FALSE(app.InitInstance());
        driver.join();
        EXPECT_TRUE(seen.sheetFound) << "run " << run;
        EXPECT_TRUE(seen.mutexHeldByWizard);
        EXPECT_TRUE(seen.wizardMode);
        EXPECT_FALSE(seen.helpShown);
        EXPECT_EQ(seen.pageCount, 5);
        EXPECT_FALSE(app.instanceMutex.IsValid());
    }
}

// Holds the mutex on a thread of its own, or leaves it abandoned by ending that thread.
class MutexHolder {
public:
    explicit MutexHolder(bool abandon) : abandon_(abandon), thread_([this] { Run(); }) {
        while (!ready_)
            ::Sleep(1);
    }
    ~MutexHolder() {
        release_ = true;
        thread_.join();
    }

private:
    void Run() {
        HANDLE mutex = ::CreateMutexA(nullptr, TRUE, kMutexName);
        if (abandon_) {
            // The thread ends owning the mutex; its handle is kept open by a duplicate so the
            // object survives as an abandoned mutex.
            ::DuplicateHandle(::GetCurrentProcess(), mutex, ::GetCurrentProcess(), &kept_, 0, FALSE,
                              DUPLICATE_SAME_ACCESS);
            ::CloseHandle(mutex);
            ready_ = true;
            return;
        }
        ready_ = true;
        while (!release_)
            ::Sleep(5);
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }

public:
    HANDLE kept_ = nullptr;

private:
    bool abandon_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST_F(InstallerAppTest, HeldMutexEndsStartUpSilently) {
    // Another owner of the mutex makes InitInstance return FALSE at once, showing nothing.
    MutexHolder holder(false);
    CInstallerApp app(NoWorker);
    DWORD start = ::GetTickCount();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_LT(::GetTickCount() - start, 2000u);
    EXPECT_FALSE(app.instanceMutex.IsValid());
    EXPECT_EQ(SheetOfThisProcess(), nullptr);
}

TEST_F(InstallerAppTest, AbandonedMutexEndsStartUpSilentlyToo) {
    // WAIT_ABANDONED counts as a failed wait: no wizard.
    MutexHolder holder(true);
    ASSERT_NE(holder.kept_, nullptr);
    CInstallerApp app(NoWorker);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(app.instanceMutex.IsValid());
    ::CloseHandle(holder.kept_);
}

} // namespace
