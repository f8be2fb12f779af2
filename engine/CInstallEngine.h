// The install job: its settings and their checks, the installation run with its rollback, its
// error codes and texts, and the messages by which it reports to the status page.
//
// Every operation returns a success flag; a failure leaves an engine error code (Error, with
// texts from GetErrorMessage) that later successes never clear.
#pragma once

#include "engine/ShortcutSpec.h"
#include "fileops/CFileOperator.h"
#include "record/CUninstallEntry.h"

#include <windows.h>

#include <string>
#include <vector>

class CInstallEngine {
public:
    // The error codes; their texts are in EngineErrorText. 15 and 16 are set by no operation.
    enum Error : WORD {
        kErrorInternal = 1,
        kErrorParameter = 2,
        kErrorNoProgramGroup = 3,
        kErrorNoInstallType = 4,
        kErrorNoSource = 5,
        kErrorNoDestination = 6,
        kErrorMemory = 7,
        kErrorDecode = 8,
        kErrorSplit = 9,
        kErrorCopy = 10,
        kErrorShortcut = 11,
        kErrorRemoveFolder = 12,
        kErrorRemoveFile = 13,
        kErrorRecord = 14,
        // The destination folder, or a folder above it, is one that an account other than the
        // administrators and the installing one can change or move aside (CWriteAccessCheck).
        kErrorUnsafeDestination = 17,
    };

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
    // failure, or are deleted once the run has succeeded. The destination and every folder
    // created on the way to it get a protected DACL like Program Files'; a destination that was
    // there before and that other accounts can change, or move aside, fails the run with 17
    // before anything is written into it.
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

protected:
    // Writes the Apps & features entry (CUninstallEntry::Register); tests make it fail halfway.
    virtual bool WriteEntry(const std::string& rootName, const std::string& name,
                            const CUninstallEntry::Values& values);

private:
    bool Run();
    bool ExtractPayload();
    bool PrepareDestination(WORD creationFailure);
    bool CopySource();
    bool CreateShortcuts();
    bool WriteUninstallRecord();
    bool RegisterUninstallEntry();
    bool WriteUninstallList();
    void Rollback();
    bool RemoveItem(const std::string& path);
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
    std::string entryRoot_;     // "HKLM" or "HKCU" once registered
    bool entryWritten_ = false; // the run has written into the key: a rollback restores it
    CUninstallEntry::Snapshot entrySnapshot_;
    std::string otherInstallation_; // the folder the key named before, when another one
    HWND notifyWindow_ = nullptr;
    UINT notifyMessage_ = 0;
};
