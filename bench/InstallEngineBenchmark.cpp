// Times the install engine alone on an installer's payload: what the wizard's worker does, with
// the notes going to a hidden window that only counts them instead of the status page's log.
// Beside the wizard's own time (bench/install-benchmark.sh) it shows how much of an installation
// is decoding and splitting, and how much is the page showing the notes.
//
// Usage: InstallEngineBenchmark <installer.exe> <destination folder>
// Prints: seconds, notes, peak working set in MiB. Exit code 1 when the installation fails.
#include "bench/BenchClock.h"
#include "engine/CInstallEngine.h"
#include "engine/InstallNotify.h"
#include "engine/ShortcutSpec.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace {

int g_notes = 0;
WPARAM g_end = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INSTALL_NOTIFY) {
        if (wParam == kNotifyOperation)
            ++g_notes;
        else
            g_end = wParam;
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <installer.exe> <destination folder>\n", argv[0]);
        return 2;
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QuendoNoteCounter";
    ::RegisterClassA(&windowClass);
    HWND window = ::CreateWindowA("QuendoNoteCounter", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);

    CInstallEngine engine;
    if (window == nullptr || !engine.SetNotifyWindow(window, WM_INSTALL_NOTIFY) ||
        !engine.SetSourcePath(argv[1]) || !engine.SetDestinationPath(argv[2]) ||
        !engine.SetInstallType(4) || !engine.SetProgramGroup("QuendoBench") ||
        !engine.AddShortcut(kShortcutPrograms, "QuendoBench", "Quendo", "Quendo.exe")) {
        std::fprintf(stderr, "cannot set up the engine\n");
        return 1;
    }
    const double start = Seconds();
    const bool installed = engine.Install();
    const double seconds = Seconds() - start;

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    if (!installed || g_end != kNotifyCompleted) {
        std::fprintf(stderr, "installation failed, code %d\n", engine.GetErrorCode());
        return 1;
    }
    std::printf("%.3f %d %.1f\n", seconds, g_notes,
                static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0));
    return 0;
}
