// The installer's entry point.
#include "app/CInstallerApp.h"
#include "fileops/CSystemLibrary.h"
#include "fileops/PlatformPaths.h"
#include "pages/InstallWorker.h"

#include <windows.h>

namespace {
CInstallerApp theApp(InstallWorkerProc);
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // An installer is typically started from a downloads folder, where anybody can leave a DLL
    // named like a system one: before anything can load a DLL, the search is the system
    // folder's alone.
    CSystemLibrary::RestrictSearch();
    // Elevated, it must not follow a junction that the user's unelevated processes made.
    RefuseUntrustedRedirection();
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
