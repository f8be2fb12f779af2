#include "pages/InstallWorker.h"

#include "app/InstallSettings.h"
#include "engine/CInstallEngine.h"
#include "engine/EngineErrorText.h"
#include "engine/InstallNotify.h"
#include "pages/CNoteRelay.h"
#include "winlib/CApplication.h"

namespace {

// A job that cannot be set up: the specific cause in a box of the worker's own, then the
// page's failure end through the engine (which has no window to report to when the window
// itself was refused).
unsigned Refuse(CInstallEngine& engine, const InstallSettings& settings, const char* text) {
    // Owned by the sheet, so the box stays in front of the wizard and the wizard waits for it.
    HWND owner =
        settings.notifyWindow != nullptr ? ::GetAncestor(settings.notifyWindow, GA_ROOT) : nullptr;
    AppMessageBox(owner, text, MB_ICONERROR | MB_OK);
    engine.NotifyError();
    return 0;
}

unsigned RunInstallation(const InstallSettings& settings) {
    const char* const kSystemError = "インストールシステムエラー";
    // The notes go to the page through the relay, so that the worker does not wait while the
    // page draws them; the relay lives as long as the engine that sends to it.
    CNoteRelay relay(settings.notifyWindow, settings.notifyMessage);
    CInstallEngine engine;
    if (!engine.SetNotifyWindow(relay.GetWindow(), settings.notifyMessage))
        return Refuse(engine, settings, kSystemError);
    if (!engine.SetSourcePath(settings.sourcePath))
        return Refuse(engine, settings, "コピー元パスが不正です。");
    if (!engine.SetDestinationPath(settings.destinationFolder))
        return Refuse(engine, settings, "コピー先パスが不正です。");
    // Type 4: the source is our own executable, which carries the compressed payload.
    if (!engine.SetInstallType(4))
        return Refuse(engine, settings, kSystemError);
    if (!engine.SetProgramGroup("Quendo"))
        return Refuse(engine, settings, kSystemError);
    if (!engine.SetUninstallEntry("Quendo", "Quendo.exe", "Purgo.exe"))
        return Refuse(engine, settings, kSystemError);

    // The all-users choice moves the program-menu shortcuts as well as the start-up one.
    int menuKind = settings.allUsers ? kShortcutCommonPrograms : kShortcutPrograms;
    if (!engine.AddShortcut(menuKind, "Quendo", "Quendo", "Quendo.exe") ||
        !engine.AddShortcut(menuKind, "Quendo", "アンインストール", "Purgo.exe"))
        return Refuse(engine, settings, kSystemError);
    if (settings.startupShortcut) {
        int startupKind = settings.allUsers ? kShortcutCommonStartup : kShortcutStartup;
        if (!engine.AddShortcut(startupKind, "Quendo", "Quendo", "Quendo.exe"))
            return Refuse(engine, settings, kSystemError);
    }

    // The engine sends its own closing message, success or failure.
    engine.Install();
    return 0;
}
} // namespace

unsigned InstallWorkerProc(void* parameter) {
    const auto& settings = *static_cast<const InstallSettings*>(parameter);
    try {
        return RunInstallation(settings);
    } catch (...) {
        // Out of memory inside the engine, the one thing that can escape it: the page must
        // still learn that the installation is over, or it would wait with every button
        // disabled.
        if (settings.notifyWindow != nullptr)
            ::SendMessageW(settings.notifyWindow, settings.notifyMessage, kNotifyFailed,
                           reinterpret_cast<LPARAM>(EngineErrorText(CInstallEngine::kErrorMemory)));
        return 0;
    }
}
