#include "pages/CInstallStatusPage.h"

#include "app/CInstallerApp.h"
#include "app/CInstallerSource.h"
#include "engine/InstallNotify.h"
#include "fileops/OperationNotice.h"
#include "text/TextHelpers.h"
#include "pages/CNoteRelay.h"
#include "res/resource.h"

#include <cstring>
#include <memory>

namespace {
// Posted to the page itself when the installation cannot even start, so that the failure is
// told once the page is on screen rather than from inside its activation. wParam: the reason.
constexpr UINT kStartFailedMessage = WM_APP + 2;
constexpr WPARAM kBadSourcePath = 1;
constexpr WPARAM kNoWorkerThread = 2;

constexpr UINT_PTR kLogTimerId = 1;

// The sheet's IDCANCEL button is the sheet's child, not the page's.
void EnableSheetCancel(HWND sheet, bool enable) {
    ::EnableWindow(::GetDlgItem(sheet, IDCANCEL), enable ? TRUE : FALSE);
}
} // namespace

CInstallStatusPage::CInstallStatusPage(CWorkerThread::Procedure worker, StartFunction start)
    : CWizardPage(IDD_INSTALLSTATUS), worker_(worker), start_(start) {}

void CInstallStatusPage::DoDataExchange(CDataExchange& exchange) {
    exchange.Control(IDC_PROGRESS, progressEdit_);
}

bool CInstallStatusPage::OnSetActive() {
    PostWizardButtons(PSWIZB_DISABLEDFINISH);
    EnableSheetCancel(GetSheet(), false);
    SetFinishText("完了");
    StartInstallation();
    return CWizardPage::OnSetActive();
}

void CInstallStatusPage::StartInstallation() {
    InstallSettings& settings = CInstallerApp::Settings();

    std::string source;
    if (!CInstallerSource::Find(source)) {
        Post(kStartFailedMessage, kBadSourcePath);
        return;
    }
    std::memcpy(settings.sourcePath, source.c_str(), source.size() + 1);
    settings.notifyWindow = GetHwnd();
    settings.notifyMessage = WM_INSTALL_NOTIFY;

    installing_ = true;
    DWORD error = 0;
    if (!start_(worker_, &settings, &error))
        Post(kStartFailedMessage, kNoWorkerThread);
}

bool CInstallStatusPage::OnQueryCancel() {
    // Cancel is disabled, but Escape and the close box still ask: closing the sheet while the
    // worker runs would end the process in the middle of the installation, leaving a
    // half-installed application that nothing rolls back.
    return !installing_;
}

INT_PTR CInstallStatusPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INSTALL_NOTIFY: {
        TakePostedNotes();
        WORD code = LOWORD(wParam);
        if (code == kNotifyOperation) {
            const auto* notice = reinterpret_cast<const OperationNotice*>(lParam);
            const char* operation = notice != nullptr ? notice->operation : nullptr;
            const char* path = notice != nullptr ? notice->path : nullptr;
            OnInstallNotify(code, operation != nullptr ? operation : "",
                            path != nullptr ? path : "");
        } else {
            OnInstallNotify(code, "", "");
        }
        break;
    }
    case CNoteRelay::kQueryMessage:
        // Yes: this page takes posted notes.
        ::SetWindowLongPtrW(GetHwnd(), DWLP_MSGRESULT, CNoteRelay::kPostedNoteMessage);
        return TRUE;
    case CNoteRelay::kPostedNoteMessage:
        AddPostedNote(lParam);
        ShowLogSoon();
        return TRUE;
    case WM_TIMER:
        if (wParam != kLogTimerId)
            break;
        OnLogTimer();
        return TRUE;
    case WM_DESTROY:
        // Notes still queued would be lost with the window, and their records with them.
        TakePostedNotes();
        StopLogTimer();
        break;
    case kStartFailedMessage:
        AppMessageBox(GetHwnd(),
                      wParam == kBadSourcePath ? "コピー元パスが不正です。"
                                               : "インストールシステムエラー",
                      MB_ICONERROR | MB_OK);
        OnInstallNotify(static_cast<WORD>(kNotifyFailed), "", "");
        return TRUE;
    default:
        break;
    }
    return CWizardPage::WindowProc(message, wParam, lParam);
}

void CInstallStatusPage::OnInstallNotify(WORD code, const char* operation, const char* text) {
    if (code == kNotifyOperation) {
        AddNote(operation, text);
        ShowLog();
        return;
    }

    installing_ = false;
    StopLogTimer();
    if (code == kNotifyCompleted) {
        log_ += "インストール終了\r\n";
        ShowLog();
        AppMessageBox(GetHwnd(), "インストールが完了しました。", MB_ICONINFORMATION | MB_OK);
    } else {
        log_ += "エラー発生\r\n";
        ShowLog();
        AppMessageBox(GetHwnd(), "インストールに失敗しました。", MB_ICONERROR | MB_OK);
    }
    PostWizardButtons(PSWIZB_FINISH);
}

void CInstallStatusPage::AddNote(const char* operation, const char* text) {
    if (lastOperation_ != operation) {
        log_ += operation;
        log_ += ":\r\n";
        lastOperation_ = operation;
    }
    log_ += text;
    log_ += "\r\n";
}

void CInstallStatusPage::AddPostedNote(LPARAM note) {
    std::unique_ptr<CNoteRelay::PostedNote> posted(
        reinterpret_cast<CNoteRelay::PostedNote*>(note));
    if (posted)
        AddNote(posted->operation.c_str(), posted->path.c_str());
}

void CInstallStatusPage::TakePostedNotes() {
    // Posted notes wait in the queue behind any sent message, however early they were posted.
    MSG message;
    while (::PeekMessageW(&message, GetHwnd(), CNoteRelay::kPostedNoteMessage,
                          CNoteRelay::kPostedNoteMessage, PM_REMOVE))
        AddPostedNote(message.lParam);
}

UINT CInstallStatusPage::NextLogInterval(ULONGLONG lastUpdateMilliseconds) {
    if (lastUpdateMilliseconds > kLogIntervalMax / 3)
        return kLogIntervalMax;
    UINT interval = static_cast<UINT>(lastUpdateMilliseconds) * 3;
    return interval > kLogInterval ? interval : kLogInterval;
}

void CInstallStatusPage::ShowLogSoon() {
    // The first note after a quiet spell is shown at once; the notes that follow it within the
    // interval wait for the timer, which stops once a tick finds nothing new.
    if (logTimerRunning_)
        return;
    ShowTimedLog();
    logTimerRunning_ = ::SetTimer(GetHwnd(), kLogTimerId, logInterval_, nullptr) != 0;
}

void CInstallStatusPage::OnLogTimer() {
    if (shownLength_ >= log_.size()) {
        StopLogTimer();
        return;
    }
    UINT interval = logInterval_;
    ShowTimedLog();
    // Setting a running timer again replaces its interval.
    if (logInterval_ != interval)
        logTimerRunning_ = ::SetTimer(GetHwnd(), kLogTimerId, logInterval_, nullptr) != 0;
}

void CInstallStatusPage::ShowTimedLog() {
    if (counterFrequency_ == 0) {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        counterFrequency_ = frequency.QuadPart;
    }
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    ShowLog();
    ::QueryPerformanceCounter(&end);
    logInterval_ = NextLogInterval(
        static_cast<ULONGLONG>(end.QuadPart - start.QuadPart) * 1000 / counterFrequency_);
}

void CInstallStatusPage::StopLogTimer() {
    if (logTimerRunning_)
        ::KillTimer(GetHwnd(), kLogTimerId);
    logTimerRunning_ = false;
}

void CInstallStatusPage::ShowLog() {
    // The edit always shows the whole log from its first line; only what it lacks is added.
    if (shownLength_ < log_.size())
        progressEdit_.AppendKeepingView(log_.c_str() + shownLength_);
    shownLength_ = log_.size();
}
