// Times the status page's log under Wine: notes sent to a live status page (which appends
// each new line to its edit) against setting the whole log text anew for every note, the
// straightforward way, whose cost grows with the log.
//   StatusLogBenchmark [notes...]      (default: 100 250 500)
// Prints one line per count: milliseconds per note for both ways.
#include "app/CInstallerApp.h"
#include "app/CMainWizardWnd.h"
#include "engine/InstallNotify.h"
#include "fileops/OperationNotice.h"
#include "pages/CInstallStatusPage.h"
#include "res/resource.h"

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
        std::printf("%5d notes: page (append) %7.1f ms/note, whole text %7.1f ms/note\n", count,
                    page, whole);
        std::fflush(stdout);
    }
    return 0;
}
