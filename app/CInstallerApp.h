// The installer's application object: the single-instance guard, the wizard, and the settings
// that the pages hand to the install worker.
#pragma once

#include "app/CRunningImage.h"
#include "app/InstallSettings.h"
#include "winlib/CApplication.h"
#include "winlib/CWorkerThread.h"
#include "winlib/UniqueHandle.h"

class CInstallerApp : public CApplication {
public:
    // installWorker: the procedure that the status page runs on its worker thread with the
    // address of installSettings (InstallWorkerProc in the installer).
    explicit CInstallerApp(CWorkerThread::Procedure installWorker);
    ~CInstallerApp() override;

    // Runs the wizard once, unless another installer holds the instance mutex; then ends
    // silently. Always FALSE: the process ends when it returns.
    BOOL InitInstance() override;

    // The current application's settings; a CInstallerApp must exist.
    static InstallSettings& Settings();
    // The running executable's own file, held open from InitInstance on; the same conditions.
    static const CRunningImage& RunningImage();

    InstallSettings installSettings;
    UniqueKernelHandle instanceMutex;
    CRunningImage runningImage;

private:
    CWorkerThread::Procedure installWorker_;
};
