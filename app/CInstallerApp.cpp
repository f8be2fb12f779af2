#include "app/CInstallerApp.h"

#include "app/CMainWizardWnd.h"
#include "pages/CFinishPage.h"
#include "pages/CInstallStatusPage.h"
#include "pages/CInstalldirectoryPage.h"
#include "pages/CLicencePage.h"
#include "pages/CWelcomePage.h"

#include <commctrl.h>

CInstallerApp::CInstallerApp(CWorkerThread::Procedure installWorker)
    : installWorker_(installWorker) {}

CInstallerApp::~CInstallerApp() = default;

InstallSettings& CInstallerApp::Settings() {
    return static_cast<CInstallerApp*>(GetApplication())->installSettings;
}

const CRunningImage& CInstallerApp::RunningImage() {
    return static_cast<CInstallerApp*>(GetApplication())->runningImage;
}

BOOL CInstallerApp::InitInstance() {
    // Without a namespace prefix the name lives in the session's namespace, where a second
    // installer of the same session finds it. A mutex that cannot be made leaves a null handle,
    // whose wait fails: the same silent end as for a second instance.
    instanceMutex.Reset(::CreateMutexW(nullptr, FALSE, L"Quendo-Installer-Started"));
    if (::WaitForSingleObject(instanceMutex.Get(), 10) != WAIT_OBJECT_0) {
        instanceMutex.Reset();
        return FALSE;
    }

    // Held until the process ends, so that the file that is installed from is the one that
    // runs. Should it fail, the source is the command line's, as the status page finds it.
    runningImage.Open();

    // The pages use only the system's own controls; registering the common controls makes
    // sure that the version-6 classes of the manifest are in place before the sheet exists.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    CMainWizardWnd sheet("インストーラ");
    CWelcomePage welcomePage;
    CLicencePage licencePage;
    CInstalldirectoryPage directoryPage;
    CFinishPage finishPage;
    CInstallStatusPage statusPage(installWorker_);
    CPropertyPage* pages[] = {&welcomePage, &licencePage, &directoryPage, &finishPage, &statusPage};

    for (CPropertyPage* page : pages)
        page->SetPageFlags(page->GetPageFlags() & ~PSP_HASHELP);

    welcomePage.PrepareTexts();
    licencePage.PrepareTexts();
    directoryPage.PrepareTexts();
    finishPage.PrepareTexts();

    for (CPropertyPage* page : pages)
        sheet.AddPage(page);
    sheet.SetHeaderFlags(sheet.GetHeaderFlags() | PSH_WIZARD);
    sheet.DoModal();

    // Closed without a release: the handle was the guard, and the process ends right after.
    instanceMutex.Reset();
    return FALSE;
}
