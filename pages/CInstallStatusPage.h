// The last wizard page. Becoming active, it locks the sheet's buttons, finds the installer's
// own executable (the payload travels in it) and starts the install worker; the worker's
// reports (WM_INSTALL_NOTIFY) become the lines of a read-only log, and the end of the
// installation, successful or not, is announced in a message box before Finish ("完了") is
// offered. There is no way back from here.
//
// The worker's notes come sent, or posted through its CNoteRelay. A sent note is shown at once,
// as its sender waits for it anyway; posted notes are kept in the log at once but shown at most
// every kLogInterval milliseconds (longer where updates are slow), so that a run of notes costs
// one update of the edit rather than one each. Before every box the page shows, the edit holds
// the whole log.
#pragma once

#include "app/CInstallerSource.h"
#include "pages/CWizardPage.h"
#include "winlib/CEdit.h"
#include "winlib/CWorkerThread.h"

#include <string>

class CInstallStatusPage : public CWizardPage {
public:
    using StartFunction = bool (*)(CWorkerThread::Procedure procedure, void* parameter,
                                   DWORD* errorCode);

    // worker runs on its own thread with the address of the application's InstallSettings;
    // start starts such a thread (CWorkerThread::Start but in tests).
    explicit CInstallStatusPage(CWorkerThread::Procedure worker,
                                StartFunction start = CWorkerThread::Start);

    // The log as shown: headers "name:" where the operation changes, one line per path, and
    // a closing "インストール終了" or "エラー発生".
    const std::string& GetLog() const { return log_; }
    bool IsInstalling() const { return installing_; }

    // The install source built from the launch context's folder and file name
    // (CInstallerSource::BuildPath, which decides which file is the installer).
    static bool BuildSourcePath(const char* folder, const char* fileName, std::string& path) {
        return CInstallerSource::BuildPath(folder, fileName, path);
    }

    // Code 1: a step (operation name and the path it concerns); 2: completed; anything else:
    // failed.
    void OnInstallNotify(WORD code, const char* operation, const char* text);

    INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The shortest time between two updates of the edit for posted notes. Where an update
    // takes longer than a third of it (a slow or busy machine: Wine's edit spends about 20 ms
    // on one on a quiet machine, over 100 ms on a loaded one), the next waits three times that
    // update's duration, up to kLogIntervalMax, so that drawing the log never takes more than
    // about a quarter of the page's thread.
    static constexpr UINT kLogInterval = 50;
    static constexpr UINT kLogIntervalMax = 1000;
    static UINT NextLogInterval(ULONGLONG lastUpdateMilliseconds);

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnSetActive() override;
    bool OnQueryCancel() override;

private:
    void StartInstallation();
    void AddNote(const char* operation, const char* text);
    void AddPostedNote(LPARAM note);
    // Takes the notes still queued for the page, so that they precede what comes now.
    void TakePostedNotes();
    // Shows the log now unless an update is due within the interval anyway.
    void ShowLogSoon();
    void OnLogTimer();
    void StopLogTimer();
    void ShowLog();
    // ShowLog, and the interval to the next update from how long it took.
    void ShowTimedLog();

    CEdit progressEdit_;
    std::string log_;
    std::size_t shownLength_ = 0; // bytes of the log already in the edit
    std::string lastOperation_;
    CWorkerThread::Procedure worker_;
    StartFunction start_;
    bool installing_ = false;
    bool logTimerRunning_ = false;
    UINT logInterval_ = kLogInterval;
    LONGLONG counterFrequency_ = 0;   // counts per second of QueryPerformanceCounter, once asked
};
