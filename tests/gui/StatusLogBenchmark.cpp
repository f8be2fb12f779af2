// Times the status page's log under Wine: notes sent to a live status page (which appends
// each new line to its edit) against setting the whole log text anew for every note, the
// straightforward way, whose cost grows with the log; and notes handed over by a worker
// thread through its CNoteRelay, as the installer does.
//   StatusLogBenchmark [notes...]      (default: 100 250 500)
// Prints one line per count: milliseconds per note for the first two ways; for the relay, the
// milliseconds per note the worker spends handing them over and the milliseconds from the
// first note until the edit shows the whole log.
#include "app/CInstallerApp.h"
#include "app/CMainWizardWnd.h"
#include "engine/InstallNotify.h"
#include "fileops/OperationNotice.h"
#include "bench/BenchClock.h"
#include "pages/CInstallStatusPage.h"
#include "pages/CNoteRelay.h"
#include "res/resource.h"
#include "winlib/CWorkerThread.h"
#include "winlib/UniqueHandle.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

unsigned NoWorker(void*) {
    return 0;
}

void Pump() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

std::string PathOf(int index) {
    char path[128];
    std::snprintf(path, sizeof(path), "C:\\Program Files\\Quendo\\data\\folder%03d\\file%05d.dat",
                  index / 50, index);
    return path;
}

// Milliseconds per note for count notes, each followed by the repaint a user would see.
double TimePage(int count) {
    CInstallerApp app(NoWorker);
    CMainWizardWnd sheetObject("StatusLogBenchmark");
    CInstallStatusPage status(NoWorker);
    sheetObject.AddPage(&status);
    sheetObject.SetHeaderFlags(PSH_WIZARD);
    HWND sheet = sheetObject.Create();
    Pump();
    DWORD start = ::GetTickCount();
    for (int index = 0; index < count; ++index) {
        std::string path = PathOf(index);
        OperationNotice notice{"Divide", path.c_str()};
        ::SendMessageA(status.GetHwnd(), WM_INSTALL_NOTIFY, kNotifyOperation,
                       reinterpret_cast<LPARAM>(&notice));
        Pump();
    }
    DWORD elapsed = ::GetTickCount() - start;
    ::DestroyWindow(sheet);
    Pump();
    return static_cast<double>(elapsed) / count;
}

double TimeWholeText(int count) {
    CInstallerApp app(NoWorker);
    CMainWizardWnd sheetObject("StatusLogBenchmark");
    CInstallStatusPage status(NoWorker);
    sheetObject.AddPage(&status);
    sheetObject.SetHeaderFlags(PSH_WIZARD);
    HWND sheet = sheetObject.Create();
    Pump();
    HWND edit = status.GetItem(IDC_PROGRESS);
    std::string log = "Divide:\r\n";
    DWORD start = ::GetTickCount();
    for (int index = 0; index < count; ++index) {
        log += PathOf(index) + "\r\n";
        ::SetWindowTextA(edit, log.c_str());
        Pump();
    }
    DWORD elapsed = ::GetTickCount() - start;
    ::DestroyWindow(sheet);
    Pump();
    return static_cast<double>(elapsed) / count;
}

struct RelayRun {
    HWND page = nullptr;
    int count = 0;
    double start = 0;
    double handedOver = 0;
    HANDLE done = nullptr;
};

unsigned RelayWorker(void* parameter) {
    auto& run = *static_cast<RelayRun*>(parameter);
    CNoteRelay relay(run.page, WM_INSTALL_NOTIFY);
    run.start = Seconds();
    for (int index = 0; index < run.count; ++index) {
        std::string path = PathOf(index);
        OperationNotice notice{"Divide", path.c_str()};
        ::SendMessageA(relay.GetWindow(), WM_INSTALL_NOTIFY, kNotifyOperation,
                       reinterpret_cast<LPARAM>(&notice));
    }
    run.handedOver = Seconds();
    ::SetEvent(run.done);
    return 0;
}

// Milliseconds per note for the worker's hand-over, and milliseconds until the edit shows all.
void TimeRelay(int count, double& handOverPerNote, double& untilShown) {
    CInstallerApp app(NoWorker);
    CMainWizardWnd sheetObject("StatusLogBenchmark");
    CInstallStatusPage status(NoWorker);
    sheetObject.AddPage(&status);
    sheetObject.SetHeaderFlags(PSH_WIZARD);
    HWND sheet = sheetObject.Create();
    Pump();
    HWND edit = status.GetItem(IDC_PROGRESS);
    std::size_t wanted = std::string("Divide:\r\n").size();
    for (int index = 0; index < count; ++index)
        wanted += PathOf(index).size() + 2;

    UniqueKernelHandle done(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    RelayRun run;
    run.page = status.GetHwnd();
    run.count = count;
    run.done = done.Get();
    CWorkerThread::Start(RelayWorker, &run);
    for (;;) {
        bool handedOver = ::WaitForSingleObject(done.Get(), 0) == WAIT_OBJECT_0;
        if (handedOver && static_cast<std::size_t>(::GetWindowTextLengthA(edit)) >= wanted)
            break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Pump();
    }
    double shown = Seconds();
    handOverPerNote = (run.handedOver - run.start) * 1000 / count;
    untilShown = (shown - run.start) * 1000;
    ::DestroyWindow(sheet);
    Pump();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int index = 1; index < argc; ++index)
        counts.push_back(std::atoi(argv[index]));
    if (counts.empty())
        counts = {100, 250, 500};
    for (int count : counts) {
        double page = TimePage(count);
        double whole = TimeWholeText(count);
        double handOver = 0, shown = 0;
        TimeRelay(count, handOver, shown);
        std::printf("%5d notes: page (append) %7.1f ms/note, whole text %7.1f ms/note, "
                    "relay: hand-over %6.3f ms/note, all shown after %7.1f ms\n",
                    count, page, whole, handOver, shown);
        std::fflush(stdout);
    }
    return 0;
}
