// The installer's entry point.
#include "app/CInstallerApp.h"
#include "pages/InstallWorker.h"

#include <windows.h>

namespace {
CInstallerApp theApp(InstallWorkerProc);

// An installer is typically started from a downloads folder, where anybody can leave a DLL
// named like a system one. Where the system offers it (Windows 8, and 7 and Vista with
// KB2533623) DLLs are looked up in System32 only; elsewhere at least the current directory is
// taken out of the search.
void RestrictDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories == nullptr ||
        !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        ::SetDllDirectoryW(L"");
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearch();
    CApplication* application = GetApplication();
    if (application == nullptr)
        return 0;
    try {
        application->InitInstance();
    } catch (...) {
        // Out of memory while the wizard was built: nothing was installed, and there is no
        // window left to tell it in.
    }
    return 0;
}
