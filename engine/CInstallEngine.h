// The install job: its settings and their checks, the installation run with its rollback, its
// error codes and texts, and the messages by which it reports to the status page.
//
// Every operation returns a success flag; a failure leaves an engine error code (1-16, see
// GetErrorMessage) that later successes never clear.
#pragma once

#include "engine/ShortcutSpec.h"
#include "fileops/CFileOperator.h"

#include <windows.h>

#include <string>
#include <vector>

class CInstallEngine {
public:
    CInstallEngine();
    virtual ~CInstallEngine();
    CInstallEngine(const CInstallEngine&) = delete;
    CInstallEngine& operator=(const CInstallEngine&) = delete;

    // ---- Settings: each checks its argument before it stores a copy ----
    bool SetProgramGroup(const char* group);
    bool SetInstallType(int type);
    bool SetSourcePath(const char* path);
    bool SetDestinationPath(const char* path);
    bool AddShortcut(int kind, const char* group, const char* linkName, const char* target);
    bool SetNotifyWindow(HWND window, UINT message);
    // Registers the installation in Apps & features under name, with the application and its
    // uninstaller given relative to the destination (as shortcut targets are). Without this
    // setting nothing is registered.
    bool SetUninstallEntry(const char* name, const char* application, const char* uninstaller);

    // ---- The run ----
    // Checks the settings (3 group, 4 type, 5 source, 6 destination), brings the source into the
    // destination, writes the shortcuts and the uninstall record, and ends with exactly one
    // closing message: NotifyDone, or NotifyError with the code current at that moment. After a
    // failure the recorded items are removed again. A folder that the run created goes with all
    // it holds; a folder that was there before (the destination, an existing program group)
    // stays, and only the files this run wrote and the folders it created inside it go. Files
    // that the run replaced (an earlier installation's) are set aside first and come back on a
    // failure, or are deleted once the run has succeeded.
    bool Install();

    // ---- Error texts and closing messages ----
    const char* GetErrorMessage();
    void NotifyError();
    void NotifyDone();
    WORD GetErrorCode() const { return errorCode_; }
    // The text last produced by GetErrorMessage, without producing a new one.
    const std::string& GetMessageText() const { return messageText_; }

    // Read access for callers that show or check the job.
    const std::string& GetProgramGroup() const { return programGroup_; }
    int GetInstallType() const { return installType_; }
    const std::string& GetSourcePath() const { return sourcePath_; }
    const std::string& GetDestinationPath() const { return destinationPath_; }
    const std::vector<ShortcutSpec>& GetShortcuts() const { return shortcuts_; }
    const std::vector<std::string>& GetInstalledItems() const { return installedItems_; }

private:
    bool Run();
    bool ExtractPayload();
    bool CopySource();
    bool CreateShortcuts();
    bool WriteUninstallRecord();
    bool RegisterUninstallEntry();
    bool WriteUninstallList();
    bool InInstalledPlace(const std::string& path) const;
    void Rollback();
    bool RemoveItem(const std::string& path);
    bool RemoveRunContent(const std::string& folder);
    const std::string* CreatedByRun(const std::string& folder) const;
    bool Fail(WORD code);

    std::string programGroup_;
    int installType_ = 1;
    std::string sourcePath_;
    std::string destinationPath_;
    std::vector<ShortcutSpec> shortcuts_;
    WORD errorCode_ = 0;
    std::string messageText_;
    CFileOperator fileOperator_;
    std::vector<std::string> installedItems_;
    std::string entryName_;
    std::string entryApplication_;
    std::string entryUninstaller_;
    std::string entryRoot_;       // "HKLM" or "HKCU" once registered
    bool entryCreatedNew_ = false; // the key did not exist before this run
    std::string uninstallKeyRoot_; // the root whose ...\Uninstall key this run made, or ""
    HWND notifyWindow_ = nullptr;
    UINT notifyMessage_ = 0;
};
